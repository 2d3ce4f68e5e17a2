// The badges sheet over the dashboard: nothing earned yet, a few pins, and all eight, at the wide
// and the narrow window size.
#include "Gallery.h"
#include "ui/shell/DashboardView.h"

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::DashboardSheet;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;

// Clears the activity fields that the other two states then fill in, so nothing from the base
// model's values for them leaks into someEarned or allEarned.
DashboardModel nothingEarned()
{
    DashboardModel model = testing::baseModel();
    model.activity.minutes = 0;
    model.activity.violations = 0;
    model.activity.breaks = 0;
    model.activity.dayHistory.clear();
    model.activity.firstAllowed.reset();
    return model;
}

DashboardModel someEarned()
{
    DashboardModel model = nothingEarned();
    model.activity.minutes = 95;
    model.activity.breaks = 1;
    return model;
}

DashboardModel allEarned()
{
    // Builds on someEarned, so the 95 minutes carry over, while the single break is raised to 3.
    DashboardModel model = someEarned();
    model.activity.breaks = 3;
    model.activity.firstAllowed = testing::at(2026, 3, 4, 8, 0);
    // Six weekdays leading up to the first allowed day, Wednesday 4 March; the gap between 27
    // February and 2 March is a weekend.
    for (const char* day :
         {"2026-02-24", "2026-02-25", "2026-02-26", "2026-02-27", "2026-03-02", "2026-03-03"}) {
        model.activity.dayHistory[day] = {120, 0, 0, 60, 0};
    }
    return model;
}

void badgesScenes()
{
    // The table holds functions, not models, so each model is built when its scene is drawn.
    const std::pair<const char*, DashboardModel (*)()> states[] = {
        {"sheet-badges-none", nothingEarned},
        {"sheet-badges-some", someEarned},
        {"sheet-badges-all", allEarned},
    };
    for (const auto& [name, make] : states) {
        // The function pointer is captured by value, because the scene is kept after this local
        // table is gone.
        gallery::addScene({name, gallery::sheetSizes, [make = make](Stage& stage, const Size&) {
                               auto* view = stage.shell(DashboardSection::home, make());
                               stage.ui->setSheet(DashboardSheet::badges);
                               return view;
                           }});
    }
}

} // namespace

TW_GALLERY_SCENES(badgesScenes)
