// The Agents page in every agent tone and card state, busy, with the migration note, engine
// errors and invalid saved data, before the first scan, with the disclosures open; and a board
// of its shared pieces (scan button, notice, self-test card) in each of their states.
#include "Gallery.h"
#include "ui/pages/SetupCheck.h"
#include "ui/widgets/Disclosure.h"
#include "ui/widgets/Notice.h"
#include "ui/widgets/ScanButton.h"

#include <QHBoxLayout>

namespace {

using tarnwell::gallery::Board;
using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::AgentID;
using tarnwell::uimodel::AgentInfo;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::DashboardSection;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;
namespace ui = tarnwell::ui;
namespace uimodel = tarnwell::uimodel;

constexpr int boardWidth = 836;

QWidget* notice(const char* text)
{
    auto* banner = new ui::Notice(QString::fromUtf8(text), "exclamationmark.triangle.fill");
    banner->setFixedWidth(boardWidth);
    return banner;
}

QWidget* scanButton(Stage& stage, bool busy)
{
    uimodel::IntegrationInfo integration;
    integration.busy = busy;
    auto* button = new ui::ScanButton;
    button->setModel(integration, stage.actions());
    return button;
}

QWidget* setupCheck(Stage& stage, std::optional<bool> passed, bool busy, bool runtime)
{
    DashboardModel model = testing::baseModel();
    if (passed) {
        model.integration.selfTest = uimodel::IntegrationInfo::SelfTest{*passed};
    }
    model.integration.busy = busy;
    model.integration.runtimeScriptExists = runtime;
    auto* check = new ui::SetupCheck;
    check->setModel(model, stage.actions());
    check->setFixedWidth(boardWidth);
    return check;
}

QWidget* componentsBoard(Stage& stage, const Size&)
{
    auto* board = new Board(QStringLiteral("Agents page components"), 900);
    board->addRow(QStringLiteral("Scan button: idle, while a command runs"),
                  {scanButton(stage, false), scanButton(stage, true)});
    board->addRow(QStringLiteral("Notice: short, long, with markup from the engine"),
                  notice("The last engine command failed without a message. Choose Scan again to retry."));
    board->addRow(QString(),
                  notice("Saved schedule is invalid: working hours. Requests are blocked until the "
                         "schedule is repaired; open Schedule and save a valid one, or reset "
                         "today’s activity if the activity file is damaged. Nothing else was "
                         "changed."));
    board->addRow(QString(), notice("<b>x</b> & <i>friends</i> Choose Scan again to retry."));
    board->addRow(QStringLiteral("Self-test: never run, passed, failed"),
                  setupCheck(stage, std::nullopt, false, true));
    board->addRow(QString(), setupCheck(stage, true, false, true));
    board->addRow(QString(), setupCheck(stage, false, false, true));
    board->addRow(QStringLiteral("Self-test: busy, no engine copy yet"), setupCheck(stage, true, true, true));
    board->addRow(QString(), setupCheck(stage, std::nullopt, false, false));
    return board;
}

AgentInfo& agentInfo(DashboardModel& model, AgentID agent)
{
    return (*model.integration.agents)[agent];
}

// Both hook events arrived after the hooks were configured.
void protect(DashboardModel& model, AgentID agent)
{
    AgentInfo& info = agentInfo(model, agent);
    info.detected = true;
    info.installed = true;
    info.configuredAt = model.now - 7200;
    info.lastCheckAt = model.now - 90;
    info.lastAllowedAt = model.now - 90;
    info.receivedEvents = {{"UserPromptSubmit", model.now - 120}, {"PreToolUse", model.now - 90}};
}

// Connected, no hook event yet.
void await(DashboardModel& model, AgentID agent)
{
    AgentInfo& info = agentInfo(model, agent);
    info.detected = true;
    info.installed = true;
    info.configuredAt = model.now - 60;
    info.lastCheckAt = 0;
    info.lastAllowedAt = 0;
    info.receivedEvents.clear();
}

DashboardModel neverScanned()
{
    DashboardModel model = testing::baseModel();
    model.integration = {};
    model.activity.agentEvents.clear();
    model.activity.agentAllowedEvents.clear();
    return model;
}

// A scene of the whole window on the Agents page. Snapshots are built when the scene is drawn,
// after the gallery has set its time zone.
void addPage(const std::string& state, const std::function<DashboardModel()>& make,
             std::vector<Size> sizes = gallery::windowSizes, bool open = false)
{
    gallery::addScene({"agents-" + state, std::move(sizes), [make, open](Stage& stage, const Size&) {
                           auto* view = stage.shell(DashboardSection::agents, make());
                           if (open) {
                               for (auto* disclosure : view->findChildren<ui::Disclosure*>()) {
                                   disclosure->setExpanded(true);
                               }
                           }
                           return view;
                       }});
}

void agentsScenes()
{
    // Claude Code protected, Codex found and ready to connect: the everyday page.
    addPage("ready", testing::baseModel);

    addPage("protected", [] {
        DashboardModel model = testing::baseModel();
        protect(model, AgentID::codex);
        model.integration.selfTest = uimodel::IntegrationInfo::SelfTest{true};
        return model;
    });

    // Both connected and waiting for their first checks; the engine updated Codex's hooks.
    addPage("waiting-migration", [] {
        DashboardModel model = testing::baseModel();
        await(model, AgentID::claude);
        await(model, AgentID::codex);
        model.migrationNotices[AgentID::codex] = "updated";
        return model;
    });

    // Problems: a failed connection; changed hooks with a launcher warning; a failed self-test.
    addPage("problem", [] {
        DashboardModel model = testing::baseModel();
        model.integration.connectionErrors[AgentID::claude] =
            "Claude Code’s settings.json is not valid JSON (line 4).";
        await(model, AgentID::codex);
        agentInfo(model, AgentID::codex).hooksChanged = true;
        agentInfo(model, AgentID::codex).launcherWarning =
            "Your shell starts codex through an alias that skips the guarded launcher.";
        model.integration.selfTest = uimodel::IntegrationInfo::SelfTest{false};
        return model;
    });

    // Problems needing repair: the engine copy is gone; Codex has hooks turned off.
    addPage("problem-repair",
            [] {
                DashboardModel model = testing::baseModel();
                agentInfo(model, AgentID::claude).runtimeMissing = true;
                await(model, AgentID::codex);
                agentInfo(model, AgentID::codex).hooksEnabled = false;
                model.integration.runtimeScriptExists = false;
                return model;
            },
            {gallery::wide});

    // Neither agent installed on this computer.
    addPage("absent",
            [] {
                DashboardModel model = testing::baseModel();
                model.integration.agents = std::map<AgentID, AgentInfo>{};
                model.integration.runtimeScriptExists = false;
                return model;
            },
            {gallery::wide});

    // Before the first scan answered, and while it runs; busy with agents connected.
    addPage("never-scanned", neverScanned, {gallery::wide});
    addPage("busy", [] {
        DashboardModel model = neverScanned();
        model.integration.busy = true;
        return model;
    });
    addPage("busy-connected",
            [] {
                DashboardModel model = testing::baseModel();
                model.integration.busy = true;
                return model;
            },
            {gallery::wide});

    // Engine failures and invalid saved data: both notices, markup shown as typed; an empty error.
    addPage("errors", [] {
        DashboardModel model = testing::baseModel();
        model.integration.stateValid = false;
        model.integration.reason = "Saved schedule is invalid: working hours. Requests are blocked until it "
                                   "is repaired.";
        model.integration.error = "Couldn’t read <b>settings.json</b> & its backup.";
        return model;
    });
    addPage("error-empty",
            [] {
                DashboardModel model = testing::baseModel();
                model.integration.error = "";
                return model;
            },
            {gallery::wide});

    // Details and the launcher open, with a long executable path and a data folder with a space.
    addPage(
        "details-open",
        [] {
            DashboardModel model = testing::baseModel();
            protect(model, AgentID::codex);
            agentInfo(model, AgentID::codex).executable =
                "/home/sam/.local/share/npm-global/lib/node_modules/@openai/codex/vendor/"
                "x86_64-unknown-linux-musl/codex/codex";
            model.platform.dataPath = "~/Work files/tarnwell";
            return model;
        },
        {Size{"", 1120, 1300}, Size{"narrow", 760, 1500}}, true);

    gallery::addScene({"components-agents", gallery::naturalSize, componentsBoard});
}

} // namespace

TW_GALLERY_SCENES(agentsScenes)
