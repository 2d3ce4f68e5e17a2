/*
 * Loads the updater's shared object, looks up its exported factory and gives the caller ownership
 * of the backend it makes; a failed load or lookup logs a warning and returns null.
 */
#include "store/update/UpdaterModule.h"

#include <QtGlobal>
#include <dlfcn.h>

namespace tarnwell::store::UpdaterModule {

std::unique_ptr<UpdateBackend> create(const std::string& folder, const FeedUpdateBackend::Services& services)
{
    const std::string path = folder + "/" + fileName;
    // Never closed: the backend's code lives in it.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        qWarning("Tarnwell: updates are off: %s", ::dlerror());
        return nullptr;
    }
    // The cast trusts the symbol's type; UpdaterEntry.cpp asserts at compile time that it matches.
    const auto make = reinterpret_cast<Create>(::dlsym(module, entryPoint));
    if (make == nullptr) {
        qWarning("Tarnwell: updates are off: %s has no %s", path.c_str(), entryPoint);
        return nullptr;
    }
    return std::unique_ptr<UpdateBackend>(make(&services));
}

} // namespace tarnwell::store::UpdaterModule
