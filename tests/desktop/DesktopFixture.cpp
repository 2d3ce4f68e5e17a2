#include "DesktopFixture.h"

#include "core/JSONValue.h"
#include "testsupport/desktop/XWindows.h"

#include <QDir>
#include <filesystem>
#include <iostream>
#include <tuple>

namespace tarnwell::testing {

namespace fs = std::filesystem;

void DesktopTest::SetUp()
{
    // A fatal failure in the base class returns only from its own SetUp, so this macro is needed
    // to stop here before the scratch folder is used.
    ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
    root = fs::canonical(scratch()).string();
    home = root + "/home";
    data = home + "/.config/tarnwell";
    bin = root + "/bin";
    fs::create_directories(home);
    fs::create_directories(bin);
    fs::create_directories(root + "/runtime");
    // The folder becomes XDG_RUNTIME_DIR, which the XDG rules want accessible to its owner alone.
    fs::permissions(root + "/runtime", fs::perms::owner_all);
    fs::create_directories(root + "/tmp");

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder for each test, named after suite and test. It is emptied first so that pictures
    // of an earlier run do not mix with new ones.
    outputFolder = std::string(TW_TEST_OUTPUT_DIR) + "/" + test->test_suite_name() + "." + test->name();
    std::error_code ignored;
    fs::remove_all(outputFolder, ignored);
    fs::create_directories(outputFolder);
}

void DesktopTest::TearDown()
{
    // The application gets ten seconds to quit by itself before it is killed, so its normal
    // shutdown runs while the services it talks to still exist.
    if (app && app->state() != QProcess::NotRunning) {
        app->terminate();
        if (!app->waitForFinished(10'000)) {
            app->kill();
            app->waitForFinished(5'000);
        }
    }
    // Read after the process has ended, so the output includes whatever it wrote while shutting
    // down.
    if (app && HasFailure()) {
        std::cerr << "application output:\n" << app->readAll().toStdString() << '\n';
    }
    app.reset();
    services.reset();
    ScratchFolderTest::TearDown();
}

void DesktopTest::addStandInAgents()
{
    // The scripts are found by name because the bin folder comes first in the PATH of both the
    // application and the hooks. This one prints its version whatever it is asked; the codex one
    // tells "features" apart from other calls.
    writeText(bin + "/claude", "#!/bin/sh\necho '2.1.349 (Claude Code)'\n", fs::perms::owner_all);
    writeText(bin + "/codex",
              "#!/bin/sh\nif [ \"$1\" = features ]; then printf 'hooks  stable  true\\n'; exit 0; fi\n"
              "echo 'codex-cli 0.177.3'\n",
              fs::perms::owner_all);
}

void DesktopTest::writeSchedule(const std::string& json)
{
    writeText(data + "/state.json", json);
}

::testing::AssertionResult DesktopTest::installPackage(std::string& folder, std::string* archive)
{
    const std::string packages = root + "/packages";
    QProcess cpack;
    cpack.setProcessChannelMode(QProcess::MergedChannels);
    cpack.start(QStringLiteral(TW_CPACK), {QStringLiteral("--config"), QStringLiteral(TW_CPACK_CONFIG),
                                           QStringLiteral("-B"), QString::fromStdString(packages)});
    // waitForFinished returns false both on a timeout and when the program could not be started,
    // so one check covers those cases, a crash and a failing exit code.
    if (!cpack.waitForFinished(120'000) || cpack.exitStatus() != QProcess::NormalExit ||
        cpack.exitCode() != 0) {
        return ::testing::AssertionFailure() << "cpack failed: " << cpack.readAll().toStdString();
    }
    std::vector<std::string> archives;
    for (const auto& entry : fs::directory_iterator(packages)) {
        // cpack also keeps a working folder beside its results, so entries are picked by their
        // ending.
        if (entry.path().string().ends_with(".tar.gz")) {
            archives.push_back(entry.path().string());
        }
    }
    // With several archives it would be unclear which one the test unpacks, so anything but one is
    // a failure.
    if (archives.size() != 1) {
        return ::testing::AssertionFailure() << archives.size() << " archives in " << packages;
    }
    const std::string applications = home + "/Applications";
    fs::create_directories(applications);
    QProcess tar;
    tar.setProcessChannelMode(QProcess::MergedChannels);
    tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), QString::fromStdString(archives.front()),
                                      QStringLiteral("-C"), QString::fromStdString(applications)});
    if (!tar.waitForFinished(60'000) || tar.exitCode() != 0) {
        return ::testing::AssertionFailure() << "tar failed: " << tar.readAll().toStdString();
    }
    // The archive's top folder has to bear this name for the returned path to exist.
    folder = applications + "/Tarnwell";
    if (archive != nullptr) {
        *archive = archives.front();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopTest::finishOnboarding(bool pictures)
{
    // The footer's one button changes its label from step to step, and a press lands a moment
    // later (the button shows itself pressed first): each press waits for its step's title.
    const auto step = [&](const char* title, const char* button, const char* picture) {
        std::optional<AccessibleNode> control;
        auto ready = eventually(
            [&] {
                const auto tree = accessibility();
                // The title is checked before the button because "Continue" occurs in two steps
                // with different titles. Without the check, a press could land on a button that
                // belongs to the step before.
                if (!tree || !tree->find(QString::fromUtf8(title))) {
                    return false;
                }
                control = tree->find(QString::fromUtf8(button), QStringLiteral("push button"));
                return control && control->enabled();
            },
            30'000);
        // Taken even when the wait failed, so the picture shows what stood there instead of the
        // expected step.
        if (pictures) {
            screenshot(picture);
        }
        if (!ready) {
            return ready << " (no enabled \"" << button << "\" under \"" << title << "\")";
        }
        if (!accessibility()->press(*control)) {
            return ::testing::AssertionFailure() << "pressing \"" << button << "\" failed";
        }
        return ::testing::AssertionSuccess();
    };
    const char* const connect = "Give your agents a closing time.";
    // The first two steps share a title and are told apart by the button: the second waits until
    // "Connect selected agents" has given way to an enabled "Continue".
    for (const auto& [title, button, picture] :
         {std::tuple{connect, "Connect selected agents", "agents-found"},
          std::tuple{connect, "Continue", "agents-connected"},
          std::tuple{"Set a schedule you can live with.", "Continue", "boundaries"},
          std::tuple{"One last check. Then tools up.", "Open dashboard", "check"}}) {
        if (auto pressed = step(title, button, picture); !pressed) {
            return pressed;
        }
    }
    if (auto closed = eventually([&] {
            const auto tree = accessibility();
            // A missing tree does not count as closed, since then nothing is known about what the
            // window shows.
            return tree && !tree->find(QStringLiteral("Welcome to Tarnwell")).has_value();
        });
        !closed) {
        return closed << " (the onboarding flow stayed)";
    }
    return ::testing::AssertionSuccess();
}

std::optional<std::string> DesktopTest::hookCommand(const std::string& agent, const std::string& event) const
{
    // Any agent name other than "codex" leads to the claude settings file.
    const std::string file = agent == "codex" ? home + "/.codex/hooks.json" : home + "/.claude/settings.json";
    core::JSONValue settings;
    try {
        settings = core::JSON::parse(readText(file));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The path followed is {"hooks": {"PreToolUse": [{"hooks": [{"command": "..."}]}]}}, with the
    // event as the middle key. A missing or differently typed part on the way to the event's list
    // ends the search with no result.
    const core::JSONObject* hooks =
        settings.objectValue() ? settings.objectValue()->object("hooks") : nullptr;
    const core::JSONValue* entries = hooks ? hooks->get(event) : nullptr;
    if (entries == nullptr || entries->arrayValue() == nullptr) {
        return std::nullopt;
    }
    for (const core::JSONValue& entry : *entries->arrayValue()) {
        const core::JSONValue* handlers = entry.objectValue() ? entry.objectValue()->get("hooks") : nullptr;
        // An entry of another shape is skipped, not treated as an error, so hooks of other tools
        // in the same list do not hide the wanted one.
        if (handlers == nullptr || handlers->arrayValue() == nullptr) {
            continue;
        }
        for (const core::JSONValue& handler : *handlers->arrayValue()) {
            const core::JSONValue* command =
                handler.objectValue() ? handler.objectValue()->get("command") : nullptr;
            // The first command that contains "tarnwell" anywhere is taken, so a match in its path
            // or in an assignment before the program counts too.
            if (command != nullptr && command->stringValue() != nullptr &&
                command->stringValue()->find("tarnwell") != std::string::npos) {
                return *command->stringValue();
            }
        }
    }
    return std::nullopt;
}

DesktopTest::HookRun DesktopTest::runHook(const std::string& command, const std::string& event) const
{
    // What the agents write on a hook's input: the event, and for a tool call the tool.
    const std::string request =
        event == "PreToolUse"
            ? R"({"session_id":"c56d","cwd":"/tmp","hook_event_name":"PreToolUse","tool_name":"Bash",)"
              R"("tool_input":{"command":"echo hi"}})"
            : R"({"session_id":"c56d","cwd":"/tmp","hook_event_name":"UserPromptSubmit","prompt":"hi"})";
    QProcess hook;
    // Filled from nothing, so the hook sees HOME and PATH and no other variable of the test run. A
    // command that relies on something further has to set it itself.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home));
    environment.insert(QStringLiteral("PATH"),
                       QString::fromStdString(bin) + QStringLiteral(":/usr/bin:/bin"));
    hook.setProcessEnvironment(environment);
    hook.setWorkingDirectory(QString::fromStdString(home));
    // The command runs through a shell, so the quoting in the settings file is put to the test as
    // well.
    hook.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(command)});
    HookRun run;
    // On a failed start, a timeout or a crash the run goes back with the values a HookRun begins
    // with.
    if (!hook.waitForStarted(10'000)) {
        return run;
    }
    hook.write(request.data(), static_cast<qint64>(request.size()));
    // Closing the channel signals the end of the input; a hook that reads to the end would
    // otherwise wait until the time limit.
    hook.closeWriteChannel();
    if (!hook.waitForFinished(30'000) || hook.exitStatus() != QProcess::NormalExit) {
        hook.kill();
        hook.waitForFinished(5'000);
        return run;
    }
    run.status = hook.exitCode();
    run.out = hook.readAllStandardOutput().toStdString();
    run.err = hook.readAllStandardError().toStdString();
    return run;
}

void DesktopTest::startServices(bool tray)
{
    services = std::make_unique<DesktopServices>(tray);
    // A failed assertion returns from this helper only, so a caller that must not go on has to
    // wrap the call in ASSERT_NO_FATAL_FAILURE or check HasFatalFailure. The same goes for
    // startApp.
    ASSERT_TRUE(services->ready());
}

QProcessEnvironment DesktopTest::appEnvironment() const
{
    const QProcessEnvironment outside = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    // Of the outer environment, only what is needed to reach the display and the session bus
    // passes through. The user's own settings folders and Qt variables stay out, so results do not
    // depend on the machine's desktop.
    for (const char* name : {"DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"}) {
        if (outside.contains(QString::fromLatin1(name))) {
            environment.insert(QString::fromLatin1(name), outside.value(QString::fromLatin1(name)));
        }
    }
    const QString h = QString::fromStdString(home);
    environment.insert(QStringLiteral("HOME"), h);
    // This must agree with the data folder set in SetUp: home/.config here and
    // home/.config/tarnwell there. If one moves without the other, writeSchedule writes where the
    // application does not look.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(root + "/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(root + "/tmp"));
    environment.insert(QStringLiteral("PATH"),
                       QString::fromStdString(bin) + QStringLiteral(":/usr/bin:/bin"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Window lookup and screenshots go through X11, so the application must not pick another
    // platform plugin.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The window in a fixed look, without animations, so the pictures are alike from run to run.
    environment.insert(QStringLiteral("TARNWELL_APPEARANCE"), QStringLiteral("light"));
    environment.insert(QStringLiteral("TARNWELL_REDUCE_MOTION"), QStringLiteral("1"));
    return environment;
}

void DesktopTest::startApp(const std::string& program)
{
    // Replaces an earlier process object; QProcess's destructor kills a process that is still
    // running, so wait for its exit first if that matters.
    app = std::make_unique<QProcess>();
    app->setProcessChannelMode(QProcess::MergedChannels);
    app->setProcessEnvironment(appEnvironment());
    app->setWorkingDirectory(QString::fromStdString(home));
    app->start(QString::fromStdString(program.empty() ? std::string(TW_APP_BINARY) : program), {});
    ASSERT_TRUE(app->waitForStarted(10'000)) << app->errorString().toStdString();
}

// Starts a further process beside the one in app and gives its exit code. The result is absent
// when it did not start, did not end within 20 seconds or crashed.
std::optional<int> DesktopTest::runAgain(const std::string& program)
{
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setProcessEnvironment(appEnvironment());
    second.start(QString::fromStdString(program.empty() ? std::string(TW_APP_BINARY) : program), {});
    if (!second.waitForStarted(10'000)) {
        return std::nullopt;
    }
    // Its first instance answers on this thread's bus services too, so keep processing events.
    if (!eventually([&] { return second.state() == QProcess::NotRunning; }, 20'000)) {
        second.kill();
        second.waitForFinished(5'000);
        return std::nullopt;
    }
    if (second.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return second.exitCode();
}

std::optional<int> DesktopTest::waitForExit(int timeoutMs)
{
    if (!app) {
        return std::nullopt;
    }
    if (!eventually([&] { return app->state() == QProcess::NotRunning; }, timeoutMs)) {
        return std::nullopt;
    }
    // A crash gives no exit code, so the caller cannot tell it from a timeout here.
    if (app->exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return app->exitCode();
}

std::optional<std::uint32_t> DesktopTest::shownWindow() const
{
    if (!app) {
        return std::nullopt;
    }
    const std::vector<std::uint32_t> windows = XWindows::shownWindows(app->processId());
    if (windows.empty()) {
        return std::nullopt;
    }
    return windows.front();
}

std::optional<AccessibleClient> DesktopTest::accessibility() const
{
    if (!services || services->registry() == nullptr || services->registry()->applications().isEmpty()) {
        return std::nullopt;
    }
    // When several applications have announced a tree, the last in the registry's list is used.
    return AccessibleClient(services->registry()->applications().last());
}

std::optional<TrayItemClient> DesktopTest::trayItem() const
{
    if (!services || services->watcher() == nullptr || services->watcher()->itemService().isEmpty()) {
        return std::nullopt;
    }
    return TrayItemClient(services->watcher()->itemService(), services->watcher()->itemPath());
}

// Asks the tray item for its menu path on each call. An absent result covers an item not yet
// registered, an unanswered query and an empty path, so callers can simply poll.
std::optional<DBusMenuClient> DesktopTest::trayMenu() const
{
    const auto item = trayItem();
    if (!item) {
        return std::nullopt;
    }
    const auto path = item->menuPath();
    if (!path || path->isEmpty()) {
        return std::nullopt;
    }
    return DBusMenuClient(item->service(), *path);
}

::testing::AssertionResult DesktopTest::pressWhenEnabled(const QString& name, const QString& role,
                                                         int timeoutMs)
{
    std::optional<AccessibleNode> control;
    const auto found = eventually(
        [&] {
            // The tree is fetched again on each try, since the application may announce it, or
            // build the control, after waiting has begun.
            const auto tree = accessibility();
            if (!tree) {
                return false;
            }
            control = tree->find(name, role);
            return control && control->enabled();
        },
        timeoutMs);
    if (!found) {
        return ::testing::AssertionFailure()
               << "no enabled control named \"" << name.toStdString() << "\" (" << found.message() << ")";
    }
    if (!accessibility()->press(*control)) {
        return ::testing::AssertionFailure() << "pressing \"" << name.toStdString() << "\" failed";
    }
    return ::testing::AssertionSuccess();
}

void DesktopTest::screenshot(const std::string& name)
{
    // Without a window nothing is saved and no number is used up.
    if (!app || XWindows::shownWindows(app->processId()).empty()) {
        return;
    }
    // The windows are looked up again for each picture, so a popup that opens between two grabs is
    // included in the second.
    const auto grab = [&] { return XWindows::grabScreen(XWindows::shownWindows(app->processId())); };
    ++m_shots;
    // Pads to two digits so that files sort in the order taken: the first picture may be
    // 01-agents-found.png, the twelfth starts with 12.
    const std::string number = (m_shots < 10 ? "0" : "") + std::to_string(m_shots);
    // Once two pictures a moment apart agree, the window has drawn what it was given.
    QImage image = grab();
    // The outcome is dropped on purpose: when the window keeps changing for three seconds, the
    // latest picture is saved as it is.
    static_cast<void>(eventually(
        [&] {
            QThread::msleep(40);
            QImage again = grab();
            const bool settled = again == image;
            // The newer picture becomes the one to compare with, so each check is between
            // neighbours 40 ms or more apart and not against the first grab.
            image = std::move(again);
            return settled;
        },
        3'000));
    image.save(QString::fromStdString(outputFolder + "/" + number + "-" + name + ".png"));
}

} // namespace tarnwell::testing
