// The window shell: the sidebar full and as a rail, each status, the warning mark, a toast, a
// sheet and the onboarding flow, and the keyboard focus on a sidebar row and on a button, at the
// wide and the narrow window size.
#include "Gallery.h"
#include "ui/shell/DashboardView.h"
#include "ui/shell/Sidebar.h"
#include "ui/shell/SidebarItem.h"
#include "ui/widgets/QuorinButton.h"

#include <QApplication>
#include <QTimer>

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::DashboardSheet;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;

// Gives the widget the focus as Tab does, once its window is on screen.
void focusLater(QWidget* widget)
{
    QTimer::singleShot(0, widget, [widget] {
        // The gallery's windows are never on a screen, so nothing makes them active by itself.
        QApplication::setActiveWindow(widget->window());
        widget->setFocus(Qt::TabFocusReason);
    });
}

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
                           auto* view =
                               stage.shell(DashboardSection::home, testing::modelFor(StatusKind::working));
                           // After the page: choosing a page closes the onboarding flow.
                           stage.ui->replaySetup();
                           return view;
                       }});
    // Keyboard focus as Tab leaves it: on the selected sidebar row, and on a button of the page.
    gallery::addScene({"shell-focus-row", gallery::windowSizes, [](Stage& stage, const Size&) {
                           auto* view =
                               stage.shell(DashboardSection::home, testing::modelFor(StatusKind::working));
                           focusLater(view->sidebar()->item(DashboardSection::home));
                           return view;
                       }});
    gallery::addScene({"shell-focus-button", gallery::windowSizes, [](Stage& stage, const Size&) {
                           auto* view =
                               stage.shell(DashboardSection::home, testing::modelFor(StatusKind::working));
                           for (auto* button : view->page()->findChildren<tarnwell::ui::QuorinButton*>()) {
                               if (button->label() == QStringLiteral("Pause all agents")) {
                                   focusLater(button);
                               }
                           }
                           return view;
                       }});
}

} // namespace

TW_GALLERY_SCENES(shellScenes)
