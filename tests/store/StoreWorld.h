#pragma once
// A scratch world for the store: a home folder with the data folder inside, a stand-in engine
// executable beside a fake application executable, every outside service faked, the time zone
// pinned, and a way to reach the few store internals the tests check.

#include "core/JSONValue.h"
#include "store/QuorinStore.h"
#include "testsupport/ScopedTimeZone.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/Fakes.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace tarnwell::store {

// Reaches the store's bookkeeping for tests only.
class QuorinStoreTestAccess
{
public:
    // Stops the refresh timer and the launch handler, so only what a test calls runs.
    static void stopTimers(QuorinStore& store)
    {
        store.m_timer.stop();
        store.m_launchTimer.stop();
    }
    [[nodiscard]] static bool timersActive(const QuorinStore& store)
    {
        return store.m_timer.isActive() || store.m_launchTimer.isActive();
    }
    [[nodiscard]] static bool busy(const QuorinStore& store) { return store.m_engineQueue->busy(); }
    [[nodiscard]] static const core::JSONObject& integration(const QuorinStore& store)
    {
        return store.m_integration;
    }
    [[nodiscard]] static const std::set<uimodel::AgentID>& disconnectedByUser(const QuorinStore& store)
    {
        return store.m_disconnectedByUser;
    }
    [[nodiscard]] static bool uninstalling(const QuorinStore& store) { return store.m_uninstalling; }
    [[nodiscard]] static const std::vector<uimodel::AgentID>& migratingAgents(const QuorinStore& store)
    {
        return store.m_migratingAgents;
    }
    [[nodiscard]] static const std::optional<SavedFile::Stamp>& stateFileStamp(const QuorinStore& store)
    {
        return store.m_stateFileStamp;
    }
    [[nodiscard]] static const std::optional<std::string>& settingsWarning(const QuorinStore& store)
    {
        return store.m_settingsWarning;
    }
    [[nodiscard]] static const std::optional<std::string>& activityWarning(const QuorinStore& store)
    {
        return store.m_activityWarning;
    }
    [[nodiscard]] static std::string clock(const QuorinStore& store, double moment)
    {
        return store.clock(moment);
    }
    static void setSchedule(QuorinStore& store, core::QuorinSchedule schedule)
    {
        store.m_schedule = std::move(schedule);
    }
};

} // namespace tarnwell::store

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace fs = std::filesystem;
using core::JSONObject;
using core::JSONValue;
using tarnwell::testing::FakeEngineRunner;
using tarnwell::testing::readText;
using tarnwell::testing::writeText;
using uimodel::AgentID;

inline unsigned modeOf(const std::string& path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

inline JSONObject parseObject(const std::string& text)
{
    core::JSONValue value = core::JSON::parse(text);
    return value.objectValue() != nullptr ? *value.objectValue() : JSONObject{};
}

// Runs queued calls (the store's coalesced change announcements, queued updater changes).
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

class StoreWorld : public tarnwell::testing::ScratchFolderTest, protected tarnwell::testing::FakeServices
{
protected:
    StoreWorld() : ScratchFolderTest("tw-store-") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
        root = fs::canonical(scratch()).string();
        home = root + "/home";
        data = home + "/.config/tarnwell";
        fs::create_directories(home);
        // A development build: the fake executable's folder holds the stand-in engine.
        installation.bundle = root + "/Tarnwell";
        installation.executableDir = root + "/build";
        engine = root + "/build/tarnwell-cli";
        writeText(engine, "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
        loginItem.autostartFolder = home + "/.config/autostart";
        platform = FakeServices::platform(home);
    }

    void TearDown() override
    {
        m_store.reset();
        settle();
        ScratchFolderTest::TearDown();
    }

    // An installed copy: Tarnwell/Contents/Info.json and the engine in Contents/Helpers.
    void installApp(const std::string& version = "1.2.0")
    {
        installation.installed = true;
        installation.executableDir = installation.bundle + "/Contents/bin";
        installation.infoEntries["CFBundleShortVersionString"] = version;
        engine = installation.bundle + "/Contents/Helpers/tarnwell";
        writeText(engine, "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
    }

    // Creates the store with its timers stopped; every test drives it by hand.
    QuorinStore& makeStore()
    {
        m_store.reset();
        m_store = std::make_unique<QuorinStore>(platform);
        QuorinStoreTestAccess::stopTimers(*m_store);
        return *m_store;
    }
    QuorinStore& store() { return *m_store; }
    void destroyStore() { m_store.reset(); }

    [[nodiscard]] std::string statePath() const { return data + "/state.json"; }
    [[nodiscard]] std::string activityPath() const { return data + "/activity.json"; }
    void writeState(const std::string& text) const { writeText(statePath(), text); }
    void writeActivity(const std::string& text) const { writeText(activityPath(), text); }
    [[nodiscard]] JSONObject stateOnDisk() const { return parseObject(readText(statePath())); }

    // The toast shown now, or "".
    [[nodiscard]] std::string toast() { return m_store->ui().toast().value_or(""); }

    // The doctor report of two agents, each installed or not.
    static std::string report(bool claudeInstalled, bool codexInstalled, const std::string& extra = "")
    {
        const auto flag = [](bool on) { return on ? "true" : "false"; };
        return std::string(R"({"agents": {"claude": {"detected": true, "installed": )") +
               flag(claudeInstalled) + R"(}, "codex": {"detected": true, "installed": )" +
               flag(codexInstalled) + "}}" + extra + "}";
    }

    tarnwell::testing::ScopedTimeZone zone{"UTC"};
    std::string root;
    std::string home;
    std::string data;
    std::string engine;
    StorePlatform platform;

private:
    std::unique_ptr<QuorinStore> m_store;
};

} // namespace tarnwell::testing
