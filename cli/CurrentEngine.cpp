#include "cli/CurrentEngine.h"

namespace tarnwell::engine {

core::TarnwellEngine currentEngine()
{
    core::TarnwellEngine engine(core::EngineContext::current(core::EngineContext::runningExecutable()));
    // Every command works on the data folder; without one, none may fall back to another folder,
    // and none may use one that someone else can change (a hook then blocks with the reason).
    engine.checkDataFolder();
    return engine;
}

} // namespace tarnwell::engine
