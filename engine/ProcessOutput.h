#pragma once
// The result of one finished child process.

#include <cstdint>
#include <string>

namespace tarnwell::engine {

struct ProcessOutput
{
    // The exit code, or the number of the signal when a signal ended the child.
    std::int32_t status = 0;
    // Everything the child wrote to its standard output (at most ProcessRunner::outputLimit bytes),
    // as UTF-8 with every invalid byte sequence replaced by U+FFFD.
    std::string stdout;

    friend bool operator==(const ProcessOutput&, const ProcessOutput&) = default;
};

} // namespace tarnwell::engine
