// The XDG base folders: a variable counts only when it holds an absolute path; unset, empty or
// relative, the default under the home folder takes its place (a relative value would otherwise
// put the user's files under whatever folder the application was started from). Every file the
// application keeps in those folders follows the one rule.

#include "store/desktop/DesktopEntry.h"

#include "store/desktop/AutostartLoginItem.h"
#include "store/desktop/SettingsPreferences.h"
#include "store/update/AppInstallation.h"
#include "store/update/FeedUpdateBackend.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/ScopedEnvironment.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tarnwell::testing {

namespace {

namespace fs = std::filesystem;
using tarnwell::store::AppInstallation;
using tarnwell::store::AutostartLoginItem;
using tarnwell::store::FeedUpdateBackend;
using tarnwell::store::SettingsPreferences;
namespace DesktopEntry = tarnwell::store::DesktopEntry;

class DesktopEntryTest : public tarnwell::testing::ScratchFolderTest
{
protected:
    DesktopEntryTest() : ScratchFolderTest("tw-xdg") {}
};

TEST_F(DesktopEntryTest, AnXdgBaseFolderIsTakenOnlyWhenAbsolute)
{
    // What the variable holds (absent: unset) and the base folder it gives; empty: the default.
    struct Value
    {
        const char* name;
        std::optional<std::string> value;
        std::string base;
    };
    const std::string absolute = (scratch() / "xdg").string();
    const Value values[] = {
        {"absolute", absolute, absolute},
        {"absolute, not yet cleaned", absolute + "/./", absolute},
        {"unset", std::nullopt, ""},
        {"empty", "", ""},
        {"relative", "relative/xdg", ""},
        {"the current folder", ".", ""},
        {"a home shorthand, which the rules do not expand", "~/xdg", ""},
    };
    // Each variable with its default and the files the application keeps below it.
    struct Folder
    {
        const char* variable;
        std::string fallback;
        std::function<std::string()> path;
        std::string below;
    };
    const Folder folders[] = {
        {"XDG_CONFIG_HOME", "/.config", [] { return SettingsPreferences::defaultPath(); },
         "/tarnwell-app/preferences.ini"},
        {"XDG_CONFIG_HOME", "/.config", [] { return AutostartLoginItem::autostartFolder(); }, "/autostart"},
        {"XDG_CACHE_HOME", "/.cache", [] { return FeedUpdateBackend::defaultOptions().cacheFolder; },
         "/tarnwell-app/updates"},
        {"XDG_DATA_HOME", "/.local/share", [] { return AppInstallation::launcherEntryPath(); },
         "/applications/tarnwell.desktop"},
    };
    const std::string home = (scratch() / "home").string();
    for (const Folder& folder : folders) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(folder.variable) + " " + v.name + ", for " + folder.below);
            tarnwell::testing::ScopedEnvironment environment;
            environment.set("HOME", home);
            if (v.value) {
                environment.set(folder.variable, *v.value);
            } else {
                environment.unset(folder.variable);
            }
            const std::string base = v.base.empty() ? home + folder.fallback : v.base;
            EXPECT_EQ(DesktopEntry::baseFolder(folder.variable, folder.fallback), base);
            EXPECT_EQ(folder.path(), base + folder.below);
        }
    }
}

} // namespace

} // namespace tarnwell::testing
