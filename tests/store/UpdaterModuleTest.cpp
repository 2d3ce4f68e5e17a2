// The updater as the application gets it: from tarnwell-updater.so, the module built beside
// tarnwell-app, through its one entry point. The backend it makes reads and writes the
// application's preferences and answers the wrapper as the one linked into the tests does.
#include "store/update/UpdaterModule.h"

#include "UpdaterTestSupport.h"
#include "store/PreferenceKeys.h"
#include "store/update/AppUpdater.h"
#include "testsupport/TestFiles.h"
#include "testsupport/qt/Fakes.h"

#include <QtGlobal>
#include <gtest/gtest.h>

namespace tarnwell::testing {

namespace {

namespace fs = std::filesystem;
using namespace tarnwell::store;

// The fixture owns every fake the backend works with. Backend and updater are locals of each test,
// so they are destroyed while the fakes still exist.
class UpdaterModuleTest : public ScratchFolderTest
{
protected:
    UpdaterModuleTest() : ScratchFolderTest("tw-updater-module-") {}

    void SetUp() override
    {
        // The base goes first: scratch() is an empty path until it has made the folder, and the
        // paths below are built on it.
        ScratchFolderTest::SetUp();
        m_cache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((scratch() / "cache").string()));
        m_installation.installed = true;
        m_installation.bundle = (scratch() / "Tarnwell").string();
        // The key is the public half of the pair made for this fixture: 32 raw bytes, so 44
        // characters of base64.
        m_installation.infoEntries = {{"CFBundleShortVersionString", "1.0.0"},
                                      {"TWUpdateFeedURL", "https://tarnwell.example/feed.json"},
                                      {"TWUpdatePublicKey", m_key.publicBase64()}};
    }

    void TearDown() override
    {
        // Restored before the base may remove the scratch folder, so the variable does not outlive
        // the folder it names.
        qputenv("XDG_CACHE_HOME", m_cache);
        ScratchFolderTest::TearDown();
    }

    [[nodiscard]] FeedUpdateBackend::Services services()
    {
        return {m_installation, m_preferences, m_prompter, m_focus, m_opener, m_scene, &m_clock};
    }

    QByteArray m_cache;
    SigningKey m_key;
    FakeInstallation m_installation;
    FakePreferences m_preferences;
    FakePrompter m_prompter;
    FakeFocusQuery m_focus;
    FakeUrlOpener m_opener;
    FakeScene m_scene;
    FakeClock m_clock;
};

TEST_F(UpdaterModuleTest, TheModuleBesideTheApplicationMakesTheBackend)
{
    // Set before the backend exists, so the automaticDownloads() expectation below shows a value
    // read from these preferences.
    m_preferences.values[std::string(PreferenceKeys::updaterAutomaticDownloads.name)] = true;
    std::unique_ptr<UpdateBackend> backend = UpdaterModule::create(TW_UPDATER_MODULE_DIR, services());
    ASSERT_NE(backend, nullptr);
    EXPECT_FALSE(backend->canCheck()); // not started yet

    // Constructing the AppUpdater starts the backend: canCheck() is false just before it and true
    // just after.
    AppUpdater updater(m_installation, backend.get());
    EXPECT_TRUE(updater.enabled());
    EXPECT_TRUE(updater.canCheck());
    EXPECT_TRUE(updater.automaticChecks());
    EXPECT_TRUE(updater.automaticDownloads());
    // The switches go to the application's preferences.
    updater.setAutomaticChecks(false);
    // Downloads depend on checks: switching checks off alone makes this answer false.
    EXPECT_FALSE(updater.automaticDownloads());
    EXPECT_EQ(m_preferences.values[std::string(PreferenceKeys::updaterAutomaticChecks.name)],
              FakePreferences::Value(false));
}

TEST_F(UpdaterModuleTest, WithoutTheModuleUpdatesAreOff)
{
    fs::create_directories(scratch() / "bin");
    testing::writeText(scratch() / "bin" / "tarnwell-updater.so", "not a module");
    // Two ways to have no module: a folder that does not exist, and a file of the right name that
    // is no loadable library. Both must give a null backend.
    for (const fs::path& folder : {scratch() / "missing", scratch() / "bin"}) {
        SCOPED_TRACE(folder.string());
        std::unique_ptr<UpdateBackend> backend = UpdaterModule::create(folder.string(), services());
        EXPECT_EQ(backend, nullptr);
        // AppUpdater accepts the null backend and reports itself disabled, although the
        // installation is the same one that enables updates in the test above.
        AppUpdater updater(m_installation, backend.get());
        EXPECT_FALSE(updater.enabled());
    }
}

} // namespace

} // namespace tarnwell::testing
