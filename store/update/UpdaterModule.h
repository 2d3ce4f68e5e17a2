#pragma once
// The signed-feed updater (FeedUpdateBackend) is built as a module of its own, tarnwell-updater.so
// beside tarnwell-app (Contents/bin in an installed copy, app/ in the build tree), and loaded only
// when updating is on: the network, crypto and compression libraries it needs are then loaded by
// no other start, and by that one only when the updater is made.

#include "store/update/FeedUpdateBackend.h"

#include <memory>
#include <string>

namespace tarnwell::store::UpdaterModule {

// The module's file name, and the C function it exports: it makes a FeedUpdateBackend with its
// default options, tied to the application's aboutToQuit, and hands over its ownership.
inline constexpr const char* fileName = "tarnwell-updater.so";
inline constexpr const char* entryPoint = "tarnwellCreateUpdater1";
using Create = UpdateBackend* (*)(const FeedUpdateBackend::Services* services);

// Loads the module from `folder` (once; it stays loaded) and makes the backend. Null, with a
// warning, when the module is missing or does not load.
[[nodiscard]] std::unique_ptr<UpdateBackend> create(const std::string& folder,
                                                    const FeedUpdateBackend::Services& services);

} // namespace tarnwell::store::UpdaterModule
