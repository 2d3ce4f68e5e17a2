#include "DesktopFixture.h"

#include "XWindows.h"

#include <QDir>
#include <filesystem>
#include <iostream>

namespace tarnwell::testing {

namespace fs = std::filesystem;

void DesktopTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(ScratchFolderTest::SetUp());
    root = fs::canonical(scratch()).string();
    home = root + "/home";
    data = home + "/.config/tarnwell";
    bin = root + "/bin";
    fs::create_directories(home);
    fs::create_directories(bin);
    fs::create_directories(root + "/runtime");
    fs::permissions(root + "/runtime", fs::perms::owner_all);
    fs::create_directories(root + "/tmp");

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    outputFolder = std::string(TW_TEST_OUTPUT_DIR) + "/" + test->test_suite_name() + "." + test->name();
    std::error_code ignored;
    fs::remove_all(outputFolder, ignored);
    fs::create_directories(outputFolder);
}

void DesktopTest::TearDown()
{
    if (app && app->state() != QProcess::NotRunning) {
        app->terminate();
        if (!app->waitForFinished(10'000)) {
            app->kill();
            app->waitForFinished(5'000);
        }
    }
    if (app && HasFailure()) {
        std::cerr << "application output:\n" << app->readAll().toStdString() << '\n';
    }
    app.reset();
    services.reset();
    ScratchFolderTest::TearDown();
}

void DesktopTest::addStandInAgents()
{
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

void DesktopTest::startServices(bool tray)
{
    services = std::make_unique<DesktopServices>(tray);
    ASSERT_TRUE(services->ready());
}

QProcessEnvironment DesktopTest::appEnvironment() const
{
    const QProcessEnvironment outside = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const char* name : {"DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"}) {
        if (outside.contains(QString::fromLatin1(name))) {
            environment.insert(QString::fromLatin1(name), outside.value(QString::fromLatin1(name)));
        }
    }
    const QString h = QString::fromStdString(home);
    environment.insert(QStringLiteral("HOME"), h);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(root + "/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(root + "/tmp"));
    environment.insert(QStringLiteral("PATH"),
                       QString::fromStdString(bin) + QStringLiteral(":/usr/bin:/bin"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The window in a fixed look, without animations, so the pictures are alike from run to run.
    environment.insert(QStringLiteral("TARNWELL_APPEARANCE"), QStringLiteral("light"));
    environment.insert(QStringLiteral("TARNWELL_REDUCE_MOTION"), QStringLiteral("1"));
    return environment;
}

void DesktopTest::startApp(const std::string& program)
{
    app = std::make_unique<QProcess>();
    app->setProcessChannelMode(QProcess::MergedChannels);
    app->setProcessEnvironment(appEnvironment());
    app->setWorkingDirectory(QString::fromStdString(home));
    app->start(QString::fromStdString(program.empty() ? std::string(TW_APP_BINARY) : program), {});
    ASSERT_TRUE(app->waitForStarted(10'000)) << app->errorString().toStdString();
}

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
    if (!services || services->registry().applications().isEmpty()) {
        return std::nullopt;
    }
    return AccessibleClient(services->registry().applications().last());
}

std::optional<TrayItemClient> DesktopTest::trayItem() const
{
    if (!services || services->watcher() == nullptr || services->watcher()->itemService().isEmpty()) {
        return std::nullopt;
    }
    return TrayItemClient(services->watcher()->itemService(), services->watcher()->itemPath());
}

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
    if (!app || XWindows::shownWindows(app->processId()).empty()) {
        return;
    }
    const auto grab = [&] { return XWindows::grabScreen(XWindows::shownWindows(app->processId())); };
    ++m_shots;
    const std::string number = (m_shots < 10 ? "0" : "") + std::to_string(m_shots);
    // Once two pictures a moment apart agree, the window has drawn what it was given.
    QImage image = grab();
    static_cast<void>(eventually(
        [&] {
            QThread::msleep(40);
            QImage again = grab();
            const bool settled = again == image;
            image = std::move(again);
            return settled;
        },
        3'000));
    image.save(QString::fromStdString(outputFolder + "/" + number + "-" + name + ".png"));
}

} // namespace tarnwell::testing
