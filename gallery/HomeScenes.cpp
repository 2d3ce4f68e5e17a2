// The Home page: the status panel in each status kind, with and without a change made outside
// Tarnwell, with no agent protected, with pins earned, with the limit and breaks off, and after an
// engine update left an agent waiting for its first checks; wide and narrow windows tall enough
// to show the cards. A board shows the tone labels and pins on their own.
#include "Gallery.h"
#include "ui-model/Badge.h"
#include "ui/PinView.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>

namespace {

using tarnwell::gallery::Board;
using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::AgentID;
using tarnwell::uimodel::AgentTone;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;
namespace ui = tarnwell::ui;

// The whole page in view: the window is as tall as the page at that width.
const Size wideHome{"", 1120, 1080};
const Size narrowHome{"narrow", 760, 1320};
const std::vector<Size> homeSizes{wideHome, narrowHome};

DashboardModel withChange(DashboardModel model)
{
    model.outsideChanges = {{model.now - 420, "Working hours changed to 8:00 AM – 6:00 PM in state.json."},
                            {model.now - 9000, "Claude Code’s hooks were edited outside Tarnwell."}};
    return model;
}

// Badges: a clean record with a break taken earns a few.
DashboardModel withPins(DashboardModel model)
{
    model.activity.violations = 0;
    model.activity.breaks = 1;
    return model;
}

// Nobody protected: Claude Code waiting for its first checks after an engine update rewrote its
// hooks, Codex not found.
DashboardModel withNobodyProtected(DashboardModel model)
{
    auto& agents = *model.integration.agents;
    agents[AgentID::claude].receivedEvents.clear();
    agents[AgentID::claude].configuredAt = model.now - 60;
    agents.erase(AgentID::codex);
    model.migrationNotices[AgentID::claude] = "hooks updated";
    return model;
}

QWidget* toneBoard()
{
    auto* board = new Board(QStringLiteral("Tone labels and pins"), 900);
    const std::pair<AgentTone, const char*> tones[] = {{AgentTone::protected_, "Protected"},
                                                       {AgentTone::waiting, "Restart Claude Code"},
                                                       {AgentTone::ready, "Ready to connect"},
                                                       {AgentTone::problem, "Hooks changed"},
                                                       {AgentTone::absent, "Not found"}};
    std::vector<QWidget*> labels;
    for (const auto& [tone, text] : tones) {
        labels.push_back(new ui::ToneLabel(QString::fromUtf8(text), tone));
    }
    board->addRow(QStringLiteral("Tones"), labels);
    auto* narrow = new ui::ToneLabel(QStringLiteral("Review hooks in Codex"), AgentTone::waiting);
    narrow->setFixedWidth(90);
    board->addRow(QStringLiteral("Narrow (the symbol stays)"), narrow);

    std::vector<QWidget*> small;
    std::vector<QWidget*> large;
    for (int id = 0; id < 8; ++id) {
        const auto& [name, criteria] = tarnwell::uimodel::Badge::catalog[static_cast<std::size_t>(id)];
        const tarnwell::uimodel::Badge badge{id, std::string(name), std::string(criteria), id % 3 != 1};
        auto* pin = new ui::PinView(badge, 58, false);
        pin->setFixedWidth(92);
        small.push_back(pin);
        if (id < 4) {
            auto* withCriteria = new ui::PinView(badge, 80, true);
            withCriteria->setFixedWidth(190);
            large.push_back(withCriteria);
        }
    }
    board->addRow(QStringLiteral("Pins at 58, earned and not yet earned"), small);
    board->addRow(QStringLiteral("Pins at 80 with criteria"), large);
    return board;
}

void homeScenes()
{
    for (StatusKind kind : testing::allStatusKinds) {
        gallery::addScene({"home-" + gallery::kindName(kind), homeSizes, [kind](Stage& stage, const Size&) {
                               return stage.shell(DashboardSection::home, testing::modelFor(kind));
                           }});
    }
    gallery::addScene({"home-changed", homeSizes, [](Stage& stage, const Size&) {
                           return stage.shell(DashboardSection::home,
                                              withChange(testing::modelFor(StatusKind::working)));
                       }});
    gallery::addScene({"home-strike-changed", {wideHome}, [](Stage& stage, const Size&) {
                           return stage.shell(DashboardSection::home,
                                              withChange(testing::modelFor(StatusKind::paused)));
                       }});
    gallery::addScene({"home-migrated", homeSizes, [](Stage& stage, const Size&) {
                           return stage.shell(DashboardSection::home,
                                              withNobodyProtected(testing::modelFor(StatusKind::working)));
                       }});
    gallery::addScene({"home-pins", {wideHome}, [](Stage& stage, const Size&) {
                           return stage.shell(DashboardSection::home,
                                              withPins(testing::modelFor(StatusKind::working)));
                       }});
    gallery::addScene({"home-nolimit", homeSizes, [](Stage& stage, const Size&) {
                           DashboardModel model = testing::modelFor(StatusKind::working);
                           model.schedule.limitEnabled = false;
                           model.schedule.breaksEnabled = false;
                           return stage.shell(DashboardSection::home, model);
                       }});
    gallery::addScene({"home-attention-activity", {wideHome}, [](Stage& stage, const Size&) {
                           DashboardModel model = testing::modelFor(StatusKind::working);
                           model.activityWarning = "Today’s activity couldn’t be read.";
                           return stage.shell(DashboardSection::home, withChange(model));
                       }});
    gallery::addScene({"home-rail", {narrowHome}, [](Stage& stage, const Size&) {
                           stage.ui->setSidebarCollapsed(true);
                           return stage.shell(DashboardSection::home, testing::modelFor(StatusKind::onBreak));
                       }});
    gallery::addScene(
        {"components-tones-pins", gallery::naturalSize, [](Stage&, const Size&) { return toneBoard(); }});
}

} // namespace

TW_GALLERY_SCENES(homeScenes)
