/*
 * Rolls a stored activity over in two steps: activityDay picks the day it belongs to, and onDay
 * produces the activity for that day. A new day is built as a fresh object, so a key survives only
 * if it is reset, filed or listed here. Dates are compared and sorted as text, which relies on day
 * keys sorting in date order.
 */
#include "core/ActivityDay.h"

#include "core/ActivityFields.h"
#include "core/AgentNames.h"
#include "core/Calendar.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tarnwell::core::activity {

namespace {

// The keys a roll-over carries into the new day, in this order; everything else of the old day goes
// to the histories or is dropped.
constexpr std::array<std::string_view, 7> keptAcrossDays{"lastBreak",    "pendingBreak", agentKeys[0],
                                                         agentKeys[1],   "agentEvents",  "agentAllowedEvents",
                                                         "overtimeUntil"};

// The keys in ascending byte order, the latest 60 kept: with day keys, the 60 latest days in order.
JSONObject lastSixty(const JSONObject& object)
{
    // Sorts pointers rather than members, so no value is copied until it is known to be kept.
    std::vector<const JSONObject::Member*> members;
    members.reserve(object.size());
    for (const auto& member : object) {
        members.push_back(&member);
    }
    std::sort(members.begin(), members.end(),
              [](const JSONObject::Member* a, const JSONObject::Member* b) { return a->first < b->first; });
    constexpr std::size_t keep = 60;
    // With 61 members this is 1 and the earliest is left out; with 60 or fewer it is 0. Without
    // the size test the unsigned subtraction would wrap around.
    const std::size_t first = members.size() > keep ? members.size() - keep : 0;
    JSONObject result;
    for (std::size_t i = first; i < members.size(); ++i) {
        result.set(members[i]->first, members[i]->second);
    }
    return result;
}

// A missing key reads as 0, while a present value is copied whatever its type.
JSONValue storedOrZero(const JSONObject& object, std::string_view key)
{
    const JSONValue* value = object.get(key);
    return value != nullptr ? *value : JSONValue(0);
}

// Returns nullptr both for a missing "date" and for one that is not a string, so callers treat the
// two alike.
const std::string* storedDate(const JSONObject& activity)
{
    const JSONValue* date = activity.get("date");
    return date != nullptr ? date->stringValue() : nullptr;
}

} // namespace

std::string activityDay(const JSONObject& activity, std::string_view today)
{
    const std::string* date = storedDate(activity);
    if (date == nullptr || *date <= today) {
        return std::string(today);
    }
    // If `today` is not a valid day key there is no next day to compute, and the stored date is
    // not kept.
    const std::optional<CivilDate> todayDate = CivilDate::fromDayKey(today);
    // When today is 31 March, a stored 1 April stays, but a stored 2 April gives way to today.
    if (todayDate && *date <= todayDate->addingDays(1).dayKey()) {
        return *date;
    }
    return std::string(today);
}

JSONObject onDay(JSONObject activity, const std::string& day)
{
    const std::string* oldDay = storedDate(activity);
    // Any other date starts a new day, even one later than `day`; it is then filed into the
    // histories under its own date.
    if (oldDay != nullptr && *oldDay == day) {
        return activity;
    }
    const JSONObject* oldHistory = activity.object("history");
    const JSONObject* oldDayHistory = activity.object("dayHistory");
    JSONObject history = oldHistory != nullptr ? *oldHistory : JSONObject{};
    JSONObject dayHistory = oldDayHistory != nullptr ? *oldDayHistory : JSONObject{};
    // Without a usable date there is nothing to file the old counts under, so they are left out of
    // both histories.
    if (oldDay != nullptr) {
        history.set(*oldDay, storedOrZero(activity, "minutes"));
        JSONObject summary;
        // Missing counts are filed as 0, so a summary written here holds all the keys that the
        // fault check later looks at.
        for (std::string_view key : daySummaryKeys) {
            summary.set(key, storedOrZero(activity, key));
        }
        dayHistory.set(*oldDay, JSONValue(std::move(summary)));
    }

    JSONObject fresh;
    fresh.set("date", JSONValue(day));
    // The overtime counts restart here while "overtimeUntil" is carried over below, so a day
    // change does not cut its end time short.
    for (std::string_view key : {"minutes", "sessionMinutes", "breaks", "violations", "longest",
                                 "overtimePasses", "overtimeMinutes"}) {
        fresh.set(key, JSONValue(0));
    }
    // Trimmed only after the old day was filed, so that day counts towards the 60: a history that
    // already held 60 earlier days loses its earliest.
    fresh.set("history", JSONValue(lastSixty(history)));
    fresh.set("dayHistory", JSONValue(lastSixty(dayHistory)));
    for (std::string_view key : keptAcrossDays) {
        // A key the old day lacked stays absent instead of becoming 0.
        if (const JSONValue* kept = activity.get(key)) {
            fresh.set(key, *kept);
        }
    }
    return fresh;
}

} // namespace tarnwell::core::activity
