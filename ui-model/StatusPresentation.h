#pragma once
// The status card: what the agents may do right now and what the user can do about it, computed
// from one dashboard snapshot. Pure: it reads the snapshot's schedule, activity, warnings, now,
// calendar and locale, keeps nothing and never fails.

#include "core/Calendar.h"
#include "core/QuorinSchedule.h"
#include "ui-model/Models.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::uimodel {

// The kinds of the status card; the views give each its colours and chip text.
enum class StatusKind
{
    attention,
    paused,
    onBreak,
    overtime,
    offShift,
    limit,
    breakDue,
    working
};

// The case name: "attention", "paused", "onBreak", ...
[[nodiscard]] std::string_view rawValue(StatusKind kind);
// Exact, case-sensitive: "OnBreak" gives no value.
[[nodiscard]] std::optional<StatusKind> statusKindFromRaw(std::string_view raw);

// A button the status card offers. Only startBreak carries a value (its minutes); two actions are
// equal when their kinds are, and for startBreak also their minutes.
class StatusAction
{
public:
    enum class Kind
    {
        startBreak,
        resume,
        pause,
        endBreak,
        snooze,
        overtimeMenu,
        endOvertime,
        resetActivity,
        revealData,
        editSchedule
    };

    // Any action but a break of some minutes; Kind::startBreak alone means a 0-minute break.
    StatusAction(Kind kind) : m_kind(kind) {} // NOLINT(google-explicit-constructor): reads as the case
    [[nodiscard]] static StatusAction startBreak(std::int64_t minutes);

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The break's minutes; 0 for every other kind.
    [[nodiscard]] std::int64_t minutes() const { return m_minutes; }

    // "Start 10-min break", "Resume agents", "Pause all agents", "End break early", "Snooze 5 min",
    // "Overtime pass", "End overtime now", "Reset today’s activity", "Open data folder",
    // "Review schedule".
    [[nodiscard]] std::string title() const;
    // The symbol image name ("cup.and.saucer.fill", "play.fill", ...).
    [[nodiscard]] std::string_view symbol() const;

    friend bool operator==(const StatusAction&, const StatusAction&) = default;

private:
    Kind m_kind;
    std::int64_t m_minutes = 0;
};

struct StatusPresentation
{
    StatusKind kind = StatusKind::attention;
    std::string art;                 // art image name, "quorin-working" ...
    std::string title;               // the card's heading
    std::string detail;              // the card's explanation
    std::optional<double> breakEnds; // seconds since 1970; only on a coffee break
    std::optional<StatusAction> primary;
    std::vector<StatusAction> secondary; // in display order

    // The card for the snapshot.
    explicit StatusPresentation(const DashboardModel& model);

    friend bool operator==(const StatusPresentation&, const StatusPresentation&) = default;

    // The overtime pass lengths offered, in minutes, in menu order.
    static constexpr std::array<int, 3> overtimeChoices{15, 30, 60};

    // The end of the current or next shift: the schedule's end time on now's day (a time inside a
    // clock change's gap moves to the next existing time, a repeated one takes the first), or on
    // the next calendar day when that is not after now.
    [[nodiscard]] static double shiftEnd(const core::QuorinSchedule& schedule, double now,
                                         const core::Calendar& calendar);
};

} // namespace tarnwell::uimodel

template <> struct std::hash<tarnwell::uimodel::StatusAction>
{
    std::size_t operator()(const tarnwell::uimodel::StatusAction& action) const noexcept
    {
        const std::size_t kind = std::hash<int>{}(static_cast<int>(action.kind()));
        return kind ^ (std::hash<std::int64_t>{}(action.minutes()) * 31);
    }
};
