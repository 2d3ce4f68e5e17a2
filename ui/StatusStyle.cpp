/*
 * Turns a status kind into what is shown for it: one switch picks a colour, the other a line of
 * text filled in from the snapshot. Both are plain functions without state, and the caller
 * supplies the kind.
 */
#include "ui/StatusStyle.h"

#include "ui-model/Format.h"

#include <cmath>

namespace tarnwell::ui {

using uimodel::StatusKind;

BrandColor statusColor(StatusKind kind)
{
    switch (kind) {
    case StatusKind::attention:
    case StatusKind::paused:
        return BrandColor::red;
    case StatusKind::onBreak:
    case StatusKind::breakDue:
        return BrandColor::amber;
    case StatusKind::overtime:
    case StatusKind::working:
        return BrandColor::green;
    case StatusKind::offShift:
    case StatusKind::limit:
        return BrandColor::muted;
    }
    // Reached for a value outside the cases above. The switch has no default label, so a compiler
    // can warn when a new kind is not handled.
    return BrandColor::muted;
}

std::string shortDetail(StatusKind kind, const uimodel::DashboardModel& model)
{
    const auto clock = [&model](double moment) {
        return uimodel::Format::clock(moment, model.now, model.locale, model.calendar);
    };
    switch (kind) {
    case StatusKind::attention:
        return "Open Home to repair";
    case StatusKind::paused:
        return "Resume when you’re ready";
    case StatusKind::onBreak:
        return "Back at " + clock(model.schedule.breakUntil);
    case StatusKind::overtime:
        return "Until " + clock(model.activity.overtimeUntil);
    case StatusKind::offShift:
        // An empty result means there is no next shift to name, so the text below is used instead.
        if (const auto next = model.schedule.nextShift(model.now, model.calendar)) {
            return "Back " + clock(*next);
        }
        return "No working days";
    case StatusKind::limit:
        return "Budget used for today";
    case StatusKind::breakDue:
        return "Start a break or snooze";
    case StatusKind::working:
        if (model.schedule.limitEnabled) {
            // In minutes: a limit of 240 with 195 used leaves 45, while 250 used gives -10, which
            // is shown as 0.
            double left = model.schedule.dailyLimit - model.activity.minutes;
            // A limit or count that is not a number leaves nothing to show but 0.
            if (!(left > 0)) {
                left = 0;
            }
            return uimodel::Format::minutes(left) + " left today";
        }
        return "Agents may work";
    }
    return {};
}

} // namespace tarnwell::ui
