// The window shell: the sidebar full and as a rail, each status, the warning mark, a toast and
// a sheet, at the wide and the narrow window size.
#include "Gallery.h"
#include "ui/DashboardView.h"

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::DashboardSheet;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;

void shellScenes()
{
    gallery::addScene({"shell-sidebar", gallery::windowSizes, [](Stage& stage, const Size&) {
                           return stage.shell(DashboardSection::agents,
                                              testing::modelFor(StatusKind::working));
                       }});
    gallery::addScene({"shell-rail", gallery::windowSizes, [](Stage& stage, const Size&) {
                           stage.ui->setSidebarCollapsed(true);
                           return stage.shell(DashboardSection::schedule,
                                              testing::modelFor(StatusKind::working));
                       }});
    for (StatusKind kind : testing::allStatusKinds) {
        gallery::addScene(
            {"shell-" + gallery::kindName(kind), {gallery::wide}, [kind](Stage& stage, const Size&) {
                 return stage.shell(DashboardSection::report, testing::modelFor(kind));
             }});
    }
    gallery::addScene({"shell-attention-rail", {gallery::narrow}, [](Stage& stage, const Size&) {
                           stage.ui->setSidebarCollapsed(true);
                           auto model = testing::modelFor(StatusKind::attention);
                           model.activityWarning = "Today’s activity couldn’t be read.";
                           return stage.shell(DashboardSection::settings, model);
                       }});
    gallery::addScene({"shell-toast", gallery::windowSizes, [](Stage& stage, const Size&) {
                           auto* view =
                               stage.shell(DashboardSection::report, testing::modelFor(StatusKind::working));
                           stage.ui->show("Break reminder snoozed for 5 minutes.");
                           return view;
                       }});
    gallery::addScene({"shell-sheet", gallery::windowSizes, [](Stage& stage, const Size&) {
                           auto* view =
                               stage.shell(DashboardSection::report, testing::modelFor(StatusKind::working));
                           stage.ui->setSheet(DashboardSheet::certificate);
                           return view;
                       }});
    gallery::addScene({"shell-onboarding", {gallery::wide}, [](Stage& stage, const Size&) {
                           stage.ui->replaySetup();
                           return stage.shell(DashboardSection::home, testing::modelFor(StatusKind::working));
                       }});
}

} // namespace

TW_GALLERY_SCENES(shellScenes)
