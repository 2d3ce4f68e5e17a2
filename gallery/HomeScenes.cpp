// The Home page: the status panel in each status kind, with and without a change made outside
// Tarnwell, with no agent protected, with pins earned, with the limit and breaks off, with the
// budget nearly used, with the overtime menu open, and after an engine update left an agent
// waiting for its first checks; wide and narrow windows tall enough to show the cards, and the
// widest page column, where the three cards stand in one row. A board shows the tone labels and
// pins on their own.
#include "Gallery.h"
#include "ui-model/Badge.h"
#include "ui/pages/HomeView.h"
#include "ui/pages/StatusActions.h"
#include "ui/pages/StatusPanel.h"
#include "ui/widgets/PinView.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/ToneLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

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
// Wide enough for the page column's full 1040, where the cards fit in one row.
const Size widestHome{"widest", 1440, 900};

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

// Draws a menu open under its button, as a click shows it: a pop-up is a window of its own and
// never part of the window's picture. Covers the window, lets clicks through, and follows its size.
class OpenMenu final : public QWidget
{
public:
    OpenMenu(QWidget* window, QWidget* button, QMenu* menu) : QWidget(window), m_button(button), m_menu(menu)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent* /*event*/) override
    {
        // What the menu does as it opens (its look, its width), then its size.
        Q_EMIT m_menu->aboutToShow();
        m_menu->ensurePolished();
        m_menu->resize(m_menu->sizeHint());
        QPainter painter(this);
        const QPoint at = m_button->mapTo(parentWidget(), QPoint(0, m_button->height() + 4));
        // A soft shadow as the desktop would draw under a pop-up.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (int spread = 6; spread > 0; spread -= 2) {
            painter.setBrush(QColor(0, 0, 0, 10));
            painter.drawRoundedRect(
                QRect(at, m_menu->size()).adjusted(-spread / 2, -spread / 4, spread / 2, spread), 4, 4);
        }
        m_menu->render(&painter, at);
    }

private:
    QWidget* m_button;
    QMenu* m_menu;
};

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
    // Past 90 % of the budget the bar turns red while the agents still work.
    gallery::addScene({"home-nearlimit", homeSizes, [](Stage& stage, const Size&) {
                           DashboardModel model = testing::modelFor(StatusKind::working);
                           model.activity.minutes = 222;
                           return stage.shell(DashboardSection::home, model);
                       }});
    gallery::addScene(
        {"home-overtime-menu", homeSizes, [](Stage& stage, const Size&) {
             ui::DashboardView* window =
                 stage.shell(DashboardSection::home, testing::modelFor(StatusKind::limit));
             auto* home = qobject_cast<ui::HomeView*>(window->page());
             ui::StatusActions* actions = home->statusPanel()->statusActions();
             QMenu* menu = actions->overtimeMenu();
             menu->setActiveAction(menu->actions().value(1));
             new OpenMenu(window, actions->button(tarnwell::uimodel::StatusAction::Kind::overtimeMenu), menu);
             return window;
         }});
    gallery::addScene({"home-cards-row", {widestHome}, [](Stage& stage, const Size&) {
                           return stage.shell(DashboardSection::home,
                                              withChange(withPins(testing::modelFor(StatusKind::working))));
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
