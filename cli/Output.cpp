/*
 * Passes text to the standard descriptors through one shared write helper and discards its result,
 * so callers cannot tell a failed write from a complete one.
 */
#include "cli/Output.h"

#include "core/FileUtil.h"

#include <string>
#include <unistd.h>

namespace tarnwell::cli {

void writeOut(std::string_view text)
{
    (void)core::FileUtil::writeAll(STDOUT_FILENO, text);
}

void writeErr(std::string_view text)
{
    (void)core::FileUtil::writeAll(STDERR_FILENO, text);
}

void printError(std::string_view text)
{
    // Joined with the line feed first, so that message and line end go out in a single writeErr
    // call.
    std::string line(text);
    line.push_back('\n');
    writeErr(line);
}

} // namespace tarnwell::cli
