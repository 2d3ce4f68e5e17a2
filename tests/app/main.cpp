// The application's tests run under a QApplication on the offscreen platform (no tray there), with the
// home and configuration folders in a scratch folder so nothing lands in the real ones.
#include "ui/theme/Motion.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // No session bus: notifications and the file manager are simply absent.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("TARNWELL_HOME");
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8().constData(), 1);
    setenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8().constData(), 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication application(argc, argv);
    tarnwell::ui::Motion::setEnabled(false);
    return RUN_ALL_TESTS();
}
