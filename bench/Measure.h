#pragma once
// The two measuring helpers the drawing benchmarks share: the wall time of one piece of work,
// and the median of repeated runs (robust to the odd slow run on a busy machine).

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace tarnwell::bench {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace tarnwell::bench
