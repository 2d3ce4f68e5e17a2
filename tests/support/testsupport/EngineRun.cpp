#include "testsupport/EngineRun.h"

#include <string>

namespace tarnwell::testing {

EngineRun runEngine(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment, const std::string& input,
                    RunLimits limits)
{
    std::vector<std::string> words;
    if (limits.fileSizeBytes >= 0) {
        // prlimit(1) sets the limit on itself and execs the engine in its place: the same process,
        // arguments and environment, started under the limit (which a child cannot be given from
        // outside before it runs).
        words = {"/usr/bin/prlimit", "--fsize=" + std::to_string(limits.fileSizeBytes), "--"};
    }
    words.emplace_back(TW_ENGINE_BINARY);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return testing::runProgram(words, core::ChildEnvironment(environment.begin(), environment.end()), input);
}

} // namespace tarnwell::testing
