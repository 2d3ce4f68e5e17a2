// The Settings page: a development build, an installed copy with automatic updates on and off, an
// update waiting to be installed, launch at login on, off, unavailable and failed, notifications on
// and off, and an unreadable activity file with the policy engine missing. The windows are as tall
// as the page, so every card shows.
#include "Gallery.h"
#include "ui/shell/DashboardView.h"

namespace {

using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::DashboardModel;
using tarnwell::uimodel::DashboardSection;
using tarnwell::uimodel::PlatformInfo;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;

const std::vector<Size> pageSizes{{"", 1120, 1420}, {"narrow", 760, 1640}};

// A development build run from the source tree: no updater, no login item.
DashboardModel development()
{
    return testing::modelFor(StatusKind::working);
}

// An installed copy with its updater running.
DashboardModel installed()
{
    DashboardModel model = testing::modelFor(StatusKind::working);
    PlatformInfo& platform = model.platform;
    platform.appVersion = "1.4.2";
    platform.dataPath = "~/.local/share/tarnwell";
    platform.loginStatus = PlatformInfo::LoginStatus::enabled;
    platform.updates.enabled = true;
    platform.updates.canCheck = true;
    platform.updates.automaticChecks = true;
    platform.updates.automaticDownloads = true;
    platform.updates.lastChecked = model.now - 2 * 3600;
    platform.updates.releaseNotes = "https://tarnwell.example/releases/Tarnwell-1.4.2.html";
    model.schedule.notifications = true;
    return model;
}

DashboardModel updatesOff()
{
    DashboardModel model = installed();
    model.platform.loginStatus = PlatformInfo::LoginStatus::disabled;
    model.platform.updates.automaticChecks = false;
    model.platform.updates.automaticDownloads = false;
    model.platform.updates.lastChecked = model.now - 3 * 86400;
    model.platform.updates.releaseNotes.reset();
    model.schedule.notifications = false;
    return model;
}

DashboardModel pendingUpdate()
{
    DashboardModel model = installed();
    model.platform.updates.pendingVersion = "1.5.0";
    return model;
}

// A failed change of the login item, an unreadable activity file and no engine beside the app.
DashboardModel troubles()
{
    DashboardModel model = testing::modelFor(StatusKind::attention);
    model.settingsWarning.reset();
    model.activityWarning = "Today’s activity couldn’t be read.";
    PlatformInfo& platform = model.platform;
    platform.appVersion = "1.4.2";
    platform.loginStatus = PlatformInfo::LoginStatus::disabled;
    platform.loginError =
        "Tarnwell could not update launch at login. Check that ~/.config/autostart can be written.";
    platform.runtimeBundled = false;
    platform.dataPath = "~/Work & Play/<b>tarnwell</b>";
    platform.updates.enabled = true;
    platform.updates.canCheck = false;
    platform.updates.automaticChecks = true;
    platform.updates.updatedFrom = "1.3.9";
    return model;
}

void settingsScenes()
{
    const std::pair<const char*, DashboardModel (*)()> states[] = {
        {"settings-development", development},
        {"settings-installed-updates-on", installed},
        {"settings-installed-updates-off", updatesOff},
        {"settings-update-pending", pendingUpdate},
        {"settings-login-error", troubles},
    };
    for (const auto& [name, make] : states) {
        gallery::addScene({name, pageSizes, [make = make](Stage& stage, const Size&) {
                               return stage.shell(DashboardSection::settings, make());
                           }});
    }
    // The top of the page in an ordinary window, as people first see it.
    gallery::addScene({"settings-window", gallery::windowSizes, [](Stage& stage, const Size&) {
                           return stage.shell(DashboardSection::settings, installed());
                       }});
}

} // namespace

TW_GALLERY_SCENES(settingsScenes)
