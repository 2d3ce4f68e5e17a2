// The Report page: an empty week, a typical week with a day over the limit and outside changes,
// the limit turned off, and a week of absurd figures from a hand-edited file (huge, infinite and
// NaN minutes, more than eight changes with long summaries), at the wide and the narrow size.
#include "Gallery.h"
#include "ui/shell/DashboardView.h"

#include <limits>

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::OutsideChange;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;

DashboardModel emptyWeek()
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    // Seven explicit zeros, one for each day, rather than an empty vector.
    model.activity.week = std::vector<double>(7, 0.0);
    model.activity.weekTotals = {};
    return model;
}

DashboardModel typicalWeek()
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    // The days add up to the first total below: 185 + 312 + 95 = 592 minutes. Change both
    // together.
    model.activity.week = {185, 312, 95, 0, 0, 0, 0};
    model.activity.weekTotals = {592, 5, 7, 142, 1};
    // Newest first, in seconds before the model's clock: one hour, one day and two hours, then two
    // days.
    model.outsideChanges = {
        {model.now - 3600, "Codex hooks were edited outside Tarnwell."},
        {model.now - 86400 - 7200, "Working hours changed to 09:00–22:00 in state.json."},
        {model.now - 2 * 86400, "Claude Code’s Tarnwell hook was removed from settings.json."},
    };
    return model;
}

DashboardModel limitOff()
{
    DashboardModel model = typicalWeek();
    // The minutes stay those of the typical week, so the two pictures differ by the limit and the
    // cleared changes.
    model.schedule.limitEnabled = false;
    model.outsideChanges.clear();
    return model;
}

DashboardModel absurdWeek()
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    // Each value strains the arithmetic differently: 1e300 is finite but fits no integer type, NaN
    // fails every ordered comparison, infinity spoils any sum or scale, and -40 is below zero.
    // 1440 is a full day, and 12 is an ordinary value beside them.
    model.activity.week = {1e300, std::numeric_limits<double>::quiet_NaN(),
                           500,   std::numeric_limits<double>::infinity(),
                           -40,   1440,
                           12};
    // Given independently, as the days above would sum to NaN.
    model.activity.weekTotals = {1e300, 2.9, 1e30, 99999, 12345678};
    // Twelve changes, from one to twelve hours old. Those at 0, 3, 6 and 9 get the long text, the
    // other eight the short one.
    for (int i = 0; i < 12; ++i) {
        model.outsideChanges.push_back(OutsideChange{
            model.now - 3600.0 * (i + 1),
            i % 3 == 0
                ? "The schedule in state.json was replaced by a much longer text than anyone would write by "
                  "hand, with <b>markup</b> & ampersands that must show as they stand."
                : "Codex hooks were edited outside Tarnwell."});
    }
    return model;
}

void reportScenes()
{
    const std::pair<const char*, DashboardModel (*)()> states[] = {
        {"report-empty", emptyWeek},
        {"report-typical", typicalWeek},
        {"report-nolimit", limitOff},
        {"report-huge", absurdWeek},
    };
    for (const auto& [name, make] : states) {
        // The model is made when the scene is built, so each size gets its own copy.
        gallery::addScene({name, gallery::windowSizes, [make = make](Stage& stage, const Size&) {
                               return stage.shell(DashboardSection::report, make());
                           }});
    }
}

} // namespace

TW_GALLERY_SCENES(reportScenes)
