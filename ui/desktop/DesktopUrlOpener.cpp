/*
 * Parses the address strictly and hands it to the desktop, returning false for a malformed
 * address, a refused scheme or a failed hand-over.
 */
#include "ui/desktop/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace tarnwell::ui {

bool DesktopUrlOpener::open(const std::string& url)
{
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid()) {
        return false;
    }
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("file")) {
        return false;
    }
    return QDesktopServices::openUrl(address);
}

} // namespace tarnwell::ui
