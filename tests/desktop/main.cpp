// The desktop tests: the application started as its own process on an X display and a private
// session bus, looked at as a tray host, a screen reader and the X server see it. They run only
// on a private desktop: CTest starts them through run-desktop.sh (Xvfb and dbus-run-session), and
// this program refuses to run otherwise.

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const char* marker = std::getenv("TW_PRIVATE_DESKTOP");
    if (marker == nullptr || std::strcmp(marker, "1") != 0 || std::getenv("DISPLAY") == nullptr) {
        std::fputs("These tests start the application on a private X display and session bus; run them "
                   "through ctest.\n",
                   stderr);
        return 1;
    }
    // Nothing of this process lands in the real home folder (font caches and the like).
    QTemporaryDir home;
    setenv("HOME", home.path().toUtf8().constData(), 1);
    setenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toUtf8().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
