// What starting the desktop application costs, and what it costs while it waits in the tray.
// Prints, side by side in one run on a private X display and session bus (with a stand-in tray):
//   - the time from starting the process until the X server has its window mapped (a viewable
//     top-level window carrying the process's id, as a user's window list sees it), for
//     tarnwell-app and for a minimal Qt Widgets program that opens one window of the same size
//     (tarnwell-minimal-window), started the same way, alternately; medians and their ratio; the
//     processor time each used until then, which a busy machine disturbs less; and, as a further
//     line, the time until the window's first paint;
//   - the resident memory of each 4 seconds after its start; medians and their ratio;
//   - the application's processor time over an idle stretch with its window closed into the tray
//     (as a share of one core), and how many engine processes it started meanwhile (the goal is
//     none).
// The application runs from a copy beside a counting stand-in for its engine, in a scratch home
// whose onboarding is finished and whose schedule allows agents at any hour; a first start of each
// program, not counted, leaves that home as a user's is after earlier starts (the application's
// caches written).
// Usage: tarnwell-app-bench [idle seconds] [starts of each program]  (defaults: 60, 7)
// Without a private desktop it starts one itself (tests/desktop/run-desktop.sh).

#include "Measure.h"
#include "testsupport/desktop/StandIns.h"
#include "testsupport/desktop/XWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace XWindows = tarnwell::testing::XWindows;
using tarnwell::bench::median;

namespace {

void write(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.close();
    if (permissions) {
        file.setPermissions(permissions);
    }
}

// Resident memory in KiB, from /proc/<pid>/status.
long residentKiB(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

// Waits, keeping the stand-in tray answering.
void pause(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// Whether the window shows something drawn: two points of its background near the bottom edge
// (never under text in either program) are no longer the black of the empty screen.
bool painted(std::uint32_t window)
{
    const QImage image = XWindows::grab(window);
    if (image.isNull()) {
        return false;
    }
    const auto black = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; };
    return !black(image.width() / 2, image.height() - 12) && !black(12, image.height() - 12);
}

// Processor time of each of the process's threads in milliseconds, by thread id, to the
// nanosecond the scheduler counts (from /proc/<pid>/task/<tid>/schedstat).
std::map<std::string, double> threadMilliseconds(qint64 pid)
{
    std::map<std::string, double> threads;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long nanoseconds = 0;
        if (schedstat >> nanoseconds) {
            threads[task.path().filename().string()] = static_cast<double>(nanoseconds) / 1e6;
        }
    }
    return threads;
}

// The processor time the process's threads have used since `before` was read: a thread started
// since counts whole, one that has ended since is missed (never a negative figure).
double millisecondsSince(qint64 pid, const std::map<std::string, double>& before)
{
    double total = 0;
    for (const auto& [thread, milliseconds] : threadMilliseconds(pid)) {
        const auto earlier = before.find(thread);
        total += milliseconds - (earlier != before.end() ? std::min(earlier->second, milliseconds) : 0.0);
    }
    return total;
}

// Processor time of all the process's live threads in milliseconds.
double cpuMilliseconds(qint64 pid)
{
    return millisecondsSince(pid, {});
}

struct Start
{
    double mappedMs = 0;
    double cpuMilliseconds = 0;
    double paintedMs = 0;
    long kib = 0;
};

// When the memory is read, counted from the start.
constexpr int memoryAfterMs = 4'000;

class Bench
{
public:
    explicit Bench(QString root) : m_root(std::move(root)) {}

    QProcessEnvironment environment() const
    {
        const QProcessEnvironment outside = QProcessEnvironment::systemEnvironment();
        QProcessEnvironment environment;
        for (const char* name : {"DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"}) {
            if (outside.contains(QString::fromLatin1(name))) {
                environment.insert(QString::fromLatin1(name), outside.value(QString::fromLatin1(name)));
            }
        }
        const QString home = m_root + QStringLiteral("/home");
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

    // Starts the program, waits until its window is mapped and then first painted, and reads its
    // memory 4 seconds after the start.
    std::optional<Start> start(const QString& program, std::unique_ptr<QProcess>& process)
    {
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        process->start(program, {});
        if (!process->waitForStarted(10'000)) {
            return std::nullopt;
        }
        Start start;
        std::optional<std::uint32_t> window;
        bool isPainted = false;
        while (!isPainted && timer.elapsed() < 30'000) {
            if (!window) {
                const std::vector<std::uint32_t> windows = XWindows::shownWindows(process->processId());
                if (!windows.empty()) {
                    start.mappedMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                    start.cpuMilliseconds = cpuMilliseconds(process->processId());
                    window = windows.front();
                }
            }
            if (window && painted(*window)) {
                start.paintedMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
                isPainted = true;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(500);
        }
        if (!isPainted) {
            return std::nullopt;
        }
        pause(std::max(0, memoryAfterMs - static_cast<int>(timer.elapsed())));
        start.kib = residentKiB(process->processId());
        return start;
    }

    static void stop(std::unique_ptr<QProcess>& process)
    {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(10'000)) {
                process->kill();
                process->waitForFinished(5'000);
            }
        }
        process.reset();
    }

private:
    QString m_root;
};

// What one program's starts measured, a value per start.
struct Samples
{
    std::vector<double> mappedMs;
    std::vector<double> cpuMs;
    std::vector<double> paintedMs;
    std::vector<double> memoryMiB;
};

// The printed measures, each with the application's and the hello-world window's median and
// their ratio.
struct Measure
{
    const char* what;
    std::vector<double> Samples::*values;
    const char* unit;
    bool goal; // the ratio has the goal of 1.5 at most
};

constexpr Measure measures[] = {
    {"start until the window is mapped", &Samples::mappedMs, "ms", true},
    {"processor time to it", &Samples::cpuMs, "ms", false},
    {"start until first paint", &Samples::paintedMs, "ms", false},
    {"resident memory 4 s after start", &Samples::memoryMiB, "MiB", true},
};

} // namespace

int main(int argc, char** argv)
{
    const int idleSeconds = argc > 1 ? static_cast<int>(std::max(1L, std::strtol(argv[1], nullptr, 10))) : 60;
    const int starts = argc > 2 ? static_cast<int>(std::max(1L, std::strtol(argv[2], nullptr, 10))) : 7;

    if (std::getenv("TW_PRIVATE_DESKTOP") == nullptr) {
        // A private X display and session bus of its own.
        std::vector<std::string> arguments = {TW_RUN_DESKTOP, TW_BUS_CONFIG, "/proc/self/exe"};
        std::vector<char*> pointers;
        pointers.reserve(arguments.size() + static_cast<std::size_t>(argc)); // then argv[1...] and null
        for (std::string& argument : arguments) {
            pointers.push_back(argument.data());
        }
        // The program's own path, for the wrapper to start it again.
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        pointers[2] = self.data();
        for (int i = 1; i < argc; ++i) {
            pointers.push_back(argv[i]);
        }
        pointers.push_back(nullptr);
        execv(pointers[0], pointers.data());
        std::perror("tarnwell-app-bench: could not start run-desktop.sh");
        return 1;
    }

    QTemporaryDir scratch;
    setenv("HOME", scratch.path().toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication application(argc, argv);
    const QString root = scratch.path();
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The application from a copy, beside a stand-in engine that counts its runs.
    const QString app = root + QStringLiteral("/app/tarnwell-app");
    QDir().mkpath(root + QStringLiteral("/app"));
    QFile::copy(QStringLiteral(TW_APP_BINARY), app);
    const QString runs = root + QStringLiteral("/engine-runs");
    write(root + QStringLiteral("/app/tarnwell-cli"),
          QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexec '%2' \"$@\"\n")
              .arg(runs, QStringLiteral(TW_ENGINE_BINARY))
              .toUtf8(),
          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString data = root + QStringLiteral("/home/.config/tarnwell");
    write(data + QStringLiteral("/state.json"),
          R"({"workingEnabled": false, "limitEnabled": false, "breaksEnabled": false})");
    write(data + QStringLiteral("/setup.json"), R"({"version": 1, "completed": true, "skipped": false})");

    // A tray, and no screen reader (which would make both programs export their widget trees).
    tarnwell::testing::DesktopServices services(true, false);
    if (!services.ready()) {
        std::fputs("tarnwell-app-bench: could not register the stand-in tray\n", stderr);
        return 1;
    }
    Bench bench(root);

    // One start of each first, not counted: the file system's and the font cache's first touch.
    // Each program's samples: [0] the application, [1] the hello-world window.
    std::array<Samples, 2> samples;
    for (int round = -1; round < starts; ++round) {
        for (const bool isApp : {true, false}) {
            std::unique_ptr<QProcess> process;
            const auto start = bench.start(isApp ? app : QStringLiteral(TW_MINIMAL_BINARY), process);
            Bench::stop(process);
            if (!start) {
                std::fprintf(stderr, "tarnwell-app-bench: %s showed no window\n",
                             isApp ? "tarnwell-app" : "minimal");
                return 1;
            }
            if (round >= 0) {
                Samples& into = samples[isApp ? 0 : 1];
                into.mappedMs.push_back(start->mappedMs);
                into.cpuMs.push_back(start->cpuMilliseconds);
                into.paintedMs.push_back(start->paintedMs);
                into.memoryMiB.push_back(static_cast<double>(start->kib) / 1024);
            }
        }
    }

    // Idle in the tray: the window closed, the refresh ticking.
    std::unique_ptr<QProcess> process;
    if (!bench.start(app, process)) {
        std::fputs("tarnwell-app-bench: tarnwell-app showed no window\n", stderr);
        return 1;
    }
    const std::vector<std::uint32_t> windows = XWindows::shownWindows(process->processId());
    XWindows::requestClose(windows.front());
    QElapsedTimer hidden;
    hidden.start();
    while (XWindows::isShown(windows.front()) && hidden.elapsed() < 10'000) {
        pause(10);
    }
    pause(5'000); // let the engine runs the start asked for end
    const qint64 pid = process->processId();
    const auto runsSoFar = [&] {
        QFile file(runs);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    const qsizetype runsBefore = runsSoFar();
    const std::map<std::string, double> cpuBefore = threadMilliseconds(pid);
    QElapsedTimer idle;
    idle.start();
    pause(idleSeconds * 1000);
    const double cpu = millisecondsSince(pid, cpuBefore) / 1000.0;
    const double wall = static_cast<double>(idle.elapsed()) / 1000.0;
    const qsizetype idleRuns = runsSoFar() - runsBefore;
    const bool stillHidden = !XWindows::isShown(windows.front());
    Bench::stop(process);

    std::printf("starts of each program:                         %d\n", starts);
    for (const Measure& measure : measures) {
        const double ofApp = median(samples[0].*measure.values);
        const double ofMinimal = median(samples[1].*measure.values);
        std::printf("%-48s%8.1f %s (median)\n", (std::string(measure.what) + ", tarnwell-app:").c_str(),
                    ofApp, measure.unit);
        std::printf("%-48s%8.1f %s (median)\n", (std::string(measure.what) + ", minimal:").c_str(), ofMinimal,
                    measure.unit);
        std::printf("ratio app : minimal                             %8.2f%s\n", ofApp / ofMinimal,
                    measure.goal ? "  (goal: at most 1.5)" : "");
    }
    std::printf(
        "idle in the tray for %.0f s:                      %8.3f s of processor time = %.3f%% of one core\n",
        wall, cpu, 100.0 * cpu / wall);
    std::printf("engine processes started while hidden:          %8lld  (goal: none)%s\n",
                static_cast<long long>(idleRuns), stillHidden ? "" : "  -- the window came back");
    return 0;
}
