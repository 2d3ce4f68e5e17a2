#pragma once
// The real clocks: wall time for stamps and the schedule, the monotonic clock for intervals.

#include "store/Platform.h"

namespace tarnwell::store {

class SystemClock final : public Clock
{
public:
    [[nodiscard]] double now() const override;
    [[nodiscard]] std::chrono::steady_clock::time_point monotonicNow() const override;
};

} // namespace tarnwell::store
