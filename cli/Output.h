#pragma once
// Writing to the standard streams without <iostream>: one write loop per text, no static
// initialisers on the hook path.

#include <string_view>

namespace tarnwell::cli {

// Writes all of `text` to standard output / standard error; failures (a closed stream) are
// ignored, since the exit status is what callers rely on.
void writeOut(std::string_view text);
void writeErr(std::string_view text);
// `text` and a line feed, on standard error.
void printError(std::string_view text);

} // namespace tarnwell::cli
