// "overtime <minutes>": starts an overtime pass, or ends the running one with 0. Only the
// application asks for overtime, and it says so with TARNWELL_UI_GRANT=1. That is a speed bump
// against an agent granting itself overtime, not access control: any process can set it.

#include "cli/CurrentEngine.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "core/Result.h"
#include "engine/Engine.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace tarnwell::cli {

namespace {

constexpr std::int64_t maxMinutes = 1440;

// Whole minutes from 0 to 1440, plain ASCII digits only; the one command-line argument.
core::Result<std::int64_t> parseMinutes(const Arguments& arguments)
{
    const auto refused = [] {
        return core::failure(0, "Overtime minutes must be a whole number from 0 to 1440.");
    };
    if (arguments.size() != 1) {
        return refused();
    }
    const std::string_view text = arguments[0];
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return refused();
    }
    std::int64_t minutes = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), minutes);
    if (result.ec != std::errc() || minutes > maxMinutes) {
        return refused();
    }
    return minutes;
}

} // namespace

int runOvertime(const Arguments& arguments)
{
    const char* grant = std::getenv("TARNWELL_UI_GRANT");
    if (grant == nullptr || std::string_view(grant) != "1") {
        printError("Overtime passes are granted from the Tarnwell app.");
        return exitFailure;
    }
    const auto minutes = parseMinutes(arguments);
    if (!minutes) {
        printError(minutes.error().message);
        return exitFailure;
    }
    // A refusal (a pass already running, the day's passes used up) throws; main prints its text
    // and exits non-zero.
    (void)currentEngine().grantOvertime(*minutes);
    return exitSuccess;
}

} // namespace tarnwell::cli
