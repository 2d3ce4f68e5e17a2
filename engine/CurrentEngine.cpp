#include "engine/CurrentEngine.h"

namespace tarnwell::engine {

core::TarnwellEngine currentEngine()
{
    core::TarnwellEngine engine(core::EngineContext::current(core::EngineContext::runningExecutable()));
    // Every command works on the data folder; without one, none may fall back to another folder.
    (void)engine.dataFolder();
    return engine;
}

} // namespace tarnwell::engine
