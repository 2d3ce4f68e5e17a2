// The onboarding flow in the window: the connect step before the first scan, while it runs, with
// no agent found, with both found, while connecting, after a failed connection, with invalid
// saved data and with one agent connected; the boundaries step; the check step before the
// self-test, after it passed and after it failed. Wide and narrow.
#include "Gallery.h"
#include "ui/DashboardPages.h"
#include "ui/shell/DashboardView.h"

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::AgentID;
using tarnwell::uimodel::AgentInfo;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::IntegrationInfo;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;

// A first run: nothing connected yet, the setup not finished.
DashboardModel firstRun()
{
    // The base model is kept for its clock and schedule, while setup, activity and integration are
    // reset. The other states in this file start from this one, directly or through scanned().
    DashboardModel model = testing::baseModel();
    model.setup = {};
    model.activity = {};
    model.integration = IntegrationInfo{};
    return model;
}

// The state after a finished scan, with an entry for each agent asked for. An agent that was not
// found has no entry at all, rather than one with detected set to false.
DashboardModel scanned(bool claude, bool codex)
{
    DashboardModel model = firstRun();
    model.integration.stateValid = true;
    std::map<AgentID, AgentInfo> agents;
    if (claude) {
        AgentInfo info;
        info.detected = true;
        info.version = "2.1.4 (Claude Code)";
        info.executable = "/home/sam/.local/bin/claude";
        agents[AgentID::claude] = info;
    }
    if (codex) {
        AgentInfo info;
        info.detected = true;
        info.version = "0.58.0";
        info.executable = "/usr/local/bin/codex";
        agents[AgentID::codex] = info;
    }
    // Assigned even when empty, so scanned(false, false) yields a scan that ran and found nothing,
    // which differs from firstRun(), where no scan result is filled in.
    model.integration.agents = agents;
    return model;
}

DashboardModel beforeScan()
{
    return firstRun();
}

DashboardModel scanning()
{
    DashboardModel model = firstRun();
    // The same flag marks scanning and connecting. Here no agents have been filled in;
    // connecting() sets it on top of a scan result.
    model.integration.busy = true;
    return model;
}

DashboardModel noneFound()
{
    return scanned(false, false);
}

DashboardModel bothFound()
{
    return scanned(true, true);
}

DashboardModel connecting()
{
    DashboardModel model = scanned(true, true);
    model.integration.busy = true;
    return model;
}

// A half-finished connection: Claude Code's hooks went in and Codex's failed, so the page has a
// general error, an error for one agent and a success to show together.
DashboardModel connectFailed()
{
    DashboardModel model = scanned(true, true);
    model.integration.error =
        "Codex’s hooks.json could not be written: Permission denied (~/.codex/hooks.json).";
    model.integration.connectionErrors[AgentID::codex] = "Permission denied";
    // The dereference needs the map that scanned() assigned. Since claude was passed as true, the
    // lookup finds the scanned entry and keeps its version and path.
    AgentInfo& claude = (*model.integration.agents)[AgentID::claude];
    claude.installed = true;
    // Counted back from the model's own clock rather than the real time, so the picture is the
    // same on every run.
    claude.configuredAt = model.now - 5;
    model.integration.runtimeScriptExists = true;
    return model;
}

DashboardModel invalidData()
{
    DashboardModel model = scanned(true, false);
    // Must follow scanned(), which sets this to true.
    model.integration.stateValid = false;
    model.integration.reason = "The saved schedule can’t be read, so every request is blocked. Review your "
                               "schedule to repair it.";
    return model;
}

// Claude Code is connected and Codex is only detected. Both self-test results and the overnight
// schedule build on this model, and it also serves steps 1, 2 and 3 directly.
DashboardModel oneConnected()
{
    DashboardModel model = scanned(true, true);
    AgentInfo& claude = (*model.integration.agents)[AgentID::claude];
    claude.installed = true;
    claude.configuredAt = model.now - 60;
    model.integration.runtimeScriptExists = true;
    return model;
}

DashboardModel testPassed()
{
    DashboardModel model = oneConnected();
    // The self-test result is the only difference from oneConnected(), so the check step's
    // pictures differ by that alone.
    model.integration.selfTest = IntegrationInfo::SelfTest{true};
    return model;
}

DashboardModel testFailed()
{
    DashboardModel model = oneConnected();
    model.integration.selfTest = IntegrationInfo::SelfTest{false};
    return model;
}

DashboardModel overnightSchedule()
{
    DashboardModel model = oneConnected();
    // The end is earlier on the clock than the start, so the shift crosses midnight: 21:00 to
    // 05:00 is eight hours.
    model.schedule.start = "21:00";
    model.schedule.end = "05:00";
    model.schedule.days = {0, 6};
    return model;
}

void onboardingScenes()
{
    struct State
    {
        const char* name;
        int step;
        // A function rather than a finished model, so each build gets a fresh one and registration
        // stays cheap.
        DashboardModel (*make)();
    };
    // Names become file names and must be unique. The step is separate from the model, which lets
    // oneConnected appear under three of them.
    const State states[] = {
        {"onboarding-connect-before-scan", 1, beforeScan},
        {"onboarding-connect-scanning", 1, scanning},
        {"onboarding-connect-none-found", 1, noneFound},
        {"onboarding-connect-found", 1, bothFound},
        {"onboarding-connect-connecting", 1, connecting},
        {"onboarding-connect-error", 1, connectFailed},
        {"onboarding-connect-invalid-data", 1, invalidData},
        {"onboarding-connect-one-connected", 1, oneConnected},
        {"onboarding-boundaries", 2, oneConnected},
        {"onboarding-boundaries-overnight", 2, overnightSchedule},
        {"onboarding-check", 3, oneConnected},
        {"onboarding-check-passed", 3, testPassed},
        {"onboarding-check-failed", 3, testFailed},
    };
    for (const State& state : states) {
        // Step and function pointer are copied, since the states array is gone by the time the
        // scene is built.
        gallery::addScene({state.name, gallery::windowSizes,
                           [step = state.step, make = state.make](Stage& stage, const Size&) -> QWidget* {
                               // The step is set after the replay, so it is the value that stands
                               // when the view is created. Stage::shell is not used here because
                               // it would navigate to a dashboard section.
                               stage.ui->replaySetup();
                               stage.ui->setOnboardingStep(step);
                               auto* view = new tarnwell::ui::DashboardView(stage.context(),
                                                                            tarnwell::ui::dashboardPages());
                               view->setModel(make(), stage.actions());
                               return view;
                           }});
    }
}

} // namespace

// Runs the registration during static initialisation, before a QApplication exists, so widgets may
// be created only inside the scene callbacks.
TW_GALLERY_SCENES(onboardingScenes)
