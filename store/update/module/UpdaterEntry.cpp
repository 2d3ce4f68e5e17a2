// The one symbol tarnwell-updater.so exports (UpdaterModule): everything else in it is hidden, so
// its copies of the few files it shares with the application never meet the application's.

#include "store/update/FeedUpdateBackend.h"
#include "store/update/UpdaterModule.h"

#include <QCoreApplication>

extern "C" __attribute__((visibility("default"))) tarnwell::store::UpdateBackend*
tarnwellCreateUpdater1(const tarnwell::store::FeedUpdateBackend::Services* services)
{
    using tarnwell::store::FeedUpdateBackend;
    static_assert(std::is_same_v<decltype(&tarnwellCreateUpdater1), tarnwell::store::UpdaterModule::Create>);
    auto* backend = new FeedUpdateBackend(*services, FeedUpdateBackend::defaultOptions());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, backend,
                     &FeedUpdateBackend::applicationWillQuit);
    return backend;
}
