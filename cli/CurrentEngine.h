#pragma once
// The engine of this process: its context comes from the process environment (TARNWELL_HOME,
// HOME, TARNWELL_BUNDLED_ENGINE) and the running executable.

#include "engine/Engine.h"

namespace tarnwell::cli {

// Throws EngineError when there is no data folder (TarnwellEngine::dataFolder).
[[nodiscard]] engine::TarnwellEngine currentEngine();

} // namespace tarnwell::cli
