/*
 * Reads the standard library's two clocks; wall time comes back as fractional seconds since 1970,
 * so 1500 ms reads 1.5.
 */
#include "store/desktop/SystemClock.h"

namespace tarnwell::store {

double SystemClock::now() const
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

std::chrono::steady_clock::time_point SystemClock::monotonicNow() const
{
    return std::chrono::steady_clock::now();
}

} // namespace tarnwell::store
