// Overtime passes and setting an unreadable activity file aside: the two changes to
// "activity.json" that the user asks for rather than an agent.

#include "core/ActivityValues.h"
#include "engine/Engine.h"

#include <cerrno>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace tarnwell::engine {

using core::JSONObject;
using core::JSONValue;

JSONObject TarnwellEngine::grantOvertime(std::int64_t minutes, std::optional<Moment> now) const
{
    return withActivityLock([&]() -> JSONObject {
        // As in check(): the time is taken under the lock, so it never precedes what another
        // process wrote before us.
        auto today = loadToday(now);
        JSONObject& activity = today.activity;
        const double t = epochSeconds(today.moment);

        if (minutes < 1) {
            // Ends the running pass; it still counts among the day's passes.
            activity.set("overtimeUntil", JSONValue(0));
        } else {
            if (activity.number("overtimeUntil", 0) > t) {
                throw OvertimeRefused{"An overtime pass is already active. It can’t be extended."};
            }
            const JSONValue* passes = activity.get("overtimePasses");
            if (passes != nullptr && passes->isNumber() && *passes->doubleValue() >= maxOvertimePasses) {
                throw OvertimeRefused{"You’ve used today’s " + std::to_string(maxOvertimePasses) +
                                      " overtime passes."};
            }
            // A pass that would end beyond the numbers the activity file may hold would make every
            // later check fail its validation, so it is refused before anything is written. Worked
            // out in floating point, where no product or sum can overflow.
            const double until = t + 60.0 * static_cast<double>(minutes);
            const double granted = activity.number("overtimeMinutes", 0) + static_cast<double>(minutes);
            if (!(until <= core::activity::maxStoredNumber) ||
                !(granted <= core::activity::maxStoredNumber)) {
                throw EngineError::value("Invalid overtime minutes");
            }
            // The grown count is taken before any set(): a new key can move the object's members
            // and leave `passes` pointing at freed memory.
            JSONValue grownPasses = core::activity::grown(passes, 1);
            activity.set("overtimeUntil", JSONValue::number(until));
            activity.set("overtimePasses", std::move(grownPasses));
            activity.set("overtimeMinutes", core::activity::grown(activity.get("overtimeMinutes"), minutes));
        }
        atomicJSON(activityFile(), JSONValue(activity), 0600);
        return activity;
    });
}

void TarnwellEngine::resetActivity() const
{
    withActivityLock([&]() {
        const auto activityPath = activityFile();
        struct stat info
        {
        };
        if (::stat(activityPath.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
            return; // nothing to reset
        }
        bool readable = false;
        try {
            validateActivity(readObject(activityPath, JSONObject{}));
            readable = true;
        } catch (const EngineError&) {
            // An unreadable file is what this operation is for: it is set aside below.
        }
        if (readable) {
            throw EngineError::value("Activity is readable, so it was not reset.");
        }
        (void)setAsideActivity();
    });
}

} // namespace tarnwell::engine
