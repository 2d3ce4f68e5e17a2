/*
 * Maps a status kind to what a view shows for it: an accent token, a short line of text, and the
 * fill and stroke of its panel. The accent is returned as a token, still to be resolved by Brand,
 * while the panel colours are kept here as light and dark pairs and resolved through
 * Brand::dynamic. The kinds are grouped in the same pairs for accent and panel, so a new kind
 * needs a case in each switch.
 */
#include "ui/theme/StatusStyle.h"

#include "ui-model/Format.h"

#include <cmath>
#include <cstdint>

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
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about a kind left out.
    return BrandColor::muted;
}

std::string shortDetail(StatusKind kind, const uimodel::DashboardModel& model)
{
    // Times are formatted relative to the model's own now, locale and calendar, so the same model
    // gives the same text.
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
        // The next shift is optional: without one there is no time to name, and the text below is
        // used.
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
            // Work past the limit counts as nothing left: a limit of 480 with 500 used gives -20,
            // shown as 0.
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

namespace {

struct PanelColors
{
    std::uint32_t fillLight;
    std::uint32_t fillDark;
    std::uint32_t strokeLight;
    std::uint32_t strokeDark;
};

// The last return repeats the offShift and limit colours, so an unknown value gets the neutral
// panel.
PanelColors panelColors(StatusKind kind)
{
    switch (kind) {
    case StatusKind::attention:
    case StatusKind::paused:
        return {0x2A231E, 0x120F0D, 0x71604D, 0x8B3A2C};
    case StatusKind::onBreak:
    case StatusKind::breakDue:
        return {0xF3DFB4, 0x33291B, 0xD8B97E, 0x5C4628};
    case StatusKind::overtime:
    case StatusKind::working:
        return {0xE6E9D5, 0x232A22, 0xC5CFAE, 0x3B4A37};
    case StatusKind::offShift:
    case StatusKind::limit:
        return {0xEBE3D1, 0x2B2620, 0xD2C4A8, 0x463C31};
    }
    return {0xEBE3D1, 0x2B2620, 0xD2C4A8, 0x463C31};
}

} // namespace

// Goes by kind, not by appearance: these two have a dark fill even in light mode (0x2A231E). It
// must change together with panelColors.
bool panelIsDark(StatusKind kind)
{
    return kind == StatusKind::attention || kind == StatusKind::paused;
}

QColor panelFill(StatusKind kind, AppearanceMode mode)
{
    const PanelColors colors = panelColors(kind);
    return Brand::dynamic(colors.fillLight, colors.fillDark, mode);
}

QColor panelFill(StatusKind kind)
{
    return panelFill(kind, Appearance::instance().mode());
}

QColor panelStroke(StatusKind kind, AppearanceMode mode)
{
    const PanelColors colors = panelColors(kind);
    return Brand::dynamic(colors.strokeLight, colors.strokeDark, mode);
}

QColor panelStroke(StatusKind kind)
{
    return panelStroke(kind, Appearance::instance().mode());
}

} // namespace tarnwell::ui
