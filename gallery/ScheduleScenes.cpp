// The Schedule page: the default schedule, an overnight shift with values outside the presets,
// everything switched off, no working day chosen, and saved settings that could not be read (the
// page shows the defaults while the status asks for attention), at the wide and the narrow size.
#include "Gallery.h"
#include "ui/DashboardView.h"

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;

DashboardModel defaults()
{
    return testing::modelFor(StatusKind::working);
}

DashboardModel overnight()
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    model.schedule.start = "22:00";
    model.schedule.end = "06:30";
    model.schedule.days = {0, 1, 2, 3, 4, 5, 6};
    model.schedule.dailyLimit = 90;
    model.schedule.breakEvery = 45;
    model.schedule.breakLength = 7;
    return model;
}

DashboardModel allOff()
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    model.schedule.workingEnabled = false;
    model.schedule.limitEnabled = false;
    model.schedule.breaksEnabled = false;
    return model;
}

DashboardModel noDays()
{
    DashboardModel model = testing::modelFor(StatusKind::offShift);
    model.schedule.days.clear();
    return model;
}

DashboardModel unreadable()
{
    DashboardModel model = testing::modelFor(StatusKind::attention);
    model.settingsWarning = "Your saved settings could not be read. They have been preserved. Review your "
                            "schedule and save a setting to replace them safely.";
    return model;
}

void scheduleScenes()
{
    const std::pair<const char*, DashboardModel (*)()> states[] = {
        {"schedule-default", defaults}, {"schedule-overnight", overnight},   {"schedule-all-off", allOff},
        {"schedule-no-days", noDays},   {"schedule-unreadable", unreadable},
    };
    for (const auto& [name, make] : states) {
        gallery::addScene({name, gallery::windowSizes, [make = make](Stage& stage, const Size&) {
                               return stage.shell(DashboardSection::schedule, make());
                           }});
    }
}

} // namespace

TW_GALLERY_SCENES(scheduleScenes)
