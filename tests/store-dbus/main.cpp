// The D-Bus adapters' tests. They register stand-in desktop services on the session bus, so they
// must only ever run on a private bus: CTest starts them under dbus-run-session with a bus
// configuration that activates no installed service, and this program refuses to run otherwise.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    const char* marker = std::getenv("TW_PRIVATE_BUS");
    if (!listing && (marker == nullptr || std::strcmp(marker, "1") != 0)) {
        std::fputs("These tests register stand-in desktop services and run only on a private bus; "
                   "run them through ctest.\n",
                   stderr);
        return 1;
    }
    return RUN_ALL_TESTS();
}
