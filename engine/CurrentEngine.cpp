#include "engine/CurrentEngine.h"

namespace tarnwell::engine {

core::TarnwellEngine currentEngine()
{
    return core::TarnwellEngine(core::EngineContext::current(core::EngineContext::runningExecutable()));
}

} // namespace tarnwell::engine
