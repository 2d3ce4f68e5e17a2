// The desktop application's entry point: the application's identity, then the application
// itself (TarnwellApp), which may end at once when another instance already runs.

#include "app/TarnwellApp.h"
#include "ui/theme/QuorinResources.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The font configuration is read while the connection to the display is made.
    tarnwell::ui::QuorinResources::prepareFonts();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarnwell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarnwell"));
    QApplication::setApplicationVersion(QStringLiteral(TW_VERSION));
    // Ties the windows and notifications to the launcher entry tarnwell.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnwell"));

    tarnwell::app::TarnwellApp app(application);
    if (const std::optional<int> status = app.start()) {
        return *status;
    }
    return QApplication::exec();
}
