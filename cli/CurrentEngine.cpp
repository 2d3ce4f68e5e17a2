#include "cli/CurrentEngine.h"

namespace tarnwell::cli {

engine::TarnwellEngine currentEngine()
{
    engine::TarnwellEngine engine(engine::EngineContext::current(engine::EngineContext::runningExecutable()));
    // Every command works on the data folder; without one, none may fall back to another folder,
    // and none may use one that someone else can change (a hook then blocks with the reason).
    engine.checkDataFolder();
    return engine;
}

} // namespace tarnwell::cli
