// A second application process for the single-instance tests: claims the guard for a data folder
// in a runtime folder, prints its role, and as the primary instance prints "show" for every
// later instance that asks, until it is killed.
//
// Usage: single_instance_probe <data folder> <runtime folder>

#include "store/desktop/SingleInstance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fputs("usage: single_instance_probe <data folder> <runtime folder>\n", stderr);
        return 2;
    }
    tarnwell::store::SingleInstance guard(argv[1], std::string(argv[2]));
    const auto role = guard.start();
    switch (role) {
    case tarnwell::store::SingleInstance::Role::primary:
        std::puts("primary");
        break;
    case tarnwell::store::SingleInstance::Role::secondary:
        std::puts("secondary");
        return 0;
    case tarnwell::store::SingleInstance::Role::unguarded:
        std::puts("unguarded");
        return 0;
    }
    std::fflush(stdout);
    QObject::connect(&guard, &tarnwell::store::SingleInstance::showRequested, [] {
        std::puts("show");
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}
