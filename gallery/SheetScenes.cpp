// The coffee-break sheet before a break (the reminder) and during one (the countdown), and the
// strike sheet, over the dashboard at the wide and the narrow size.
#include "Gallery.h"
#include "ui/shell/DashboardView.h"

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::DashboardSheet;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;

void sheetScenes()
{
    gallery::addScene({"sheet-coffee-break-due", gallery::sheetSizes, [](Stage& stage, const Size&) {
                           auto* view =
                               stage.shell(DashboardSection::home, testing::modelFor(StatusKind::breakDue));
                           stage.ui->setSheet(DashboardSheet::coffeeBreak);
                           return view;
                       }});
    gallery::addScene({"sheet-coffee-break-running", gallery::sheetSizes, [](Stage& stage, const Size&) {
                           DashboardModel model = testing::modelFor(StatusKind::onBreak);
                           // 12 minutes and a bit left on the page clock.
                           model.schedule.breakUntil = stage.clock + 12 * 60 + 7.4;
                           auto* view = stage.shell(DashboardSection::home, model);
                           stage.ui->setSheet(DashboardSheet::coffeeBreak);
                           return view;
                       }});
    gallery::addScene({"sheet-strike", gallery::sheetSizes, [](Stage& stage, const Size&) {
                           auto* view =
                               stage.shell(DashboardSection::home, testing::modelFor(StatusKind::paused));
                           stage.ui->setSheet(DashboardSheet::strike);
                           return view;
                       }});
}

} // namespace

TW_GALLERY_SCENES(sheetScenes)
