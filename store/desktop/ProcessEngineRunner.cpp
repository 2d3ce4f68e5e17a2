#include "store/desktop/ProcessEngineRunner.h"

#include "core/FileUtil.h"

#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace tarnwell::store {

namespace {

// What one run has gathered so far. Shared by the process's handlers and the time limit.
struct RunState
{
    std::function<void(EngineRunResult)> done;
    std::string output;
    bool reported = false;
};

enum class Reaped
{
    no,
    yes
};

// The process groups of the session `session` other than the group of the same id: the groups of
// the agent probes and hook runs the engine started, each in a group of its own but still in the
// engine's session. Read from /proc; a process that is gone by then is simply not listed.
std::set<pid_t> otherGroupsInSession(pid_t session)
{
    std::set<pid_t> groups;
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) {
        return groups;
    }
    while (const dirent* entry = ::readdir(processes)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) {
            continue;
        }
        const auto stat = core::FileUtil::readFile("/proc/" + std::string(name) + "/stat", 4096);
        if (!stat) {
            continue;
        }
        // "pid (name) state ppid pgrp session ...": the name may hold anything, so the fields are
        // counted from its closing parenthesis.
        const std::size_t close = stat->rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        long long parent = 0;
        long long group = 0;
        long long sessionOf = 0;
        std::istringstream fields(stat->substr(close + 1));
        fields >> state >> parent >> group >> sessionOf;
        if (fields && sessionOf == session && group != session && group > 1) {
            groups.insert(static_cast<pid_t>(group));
        }
    }
    ::closedir(processes);
    return groups;
}

// Signals everything the child started: its own process group and every other group of its
// session (setsid made the child the leader of both, with its own id). While the child is not yet
// reaped its id is still ours, so a group that is not there yet falls back to the child alone;
// after reaping the id may belong to someone else and only the group and the session are tried
// (neither id is reused while any member lives). Never signals for an id below 2: kill(-0) and
// kill(-1) would reach our own group or every process of the user.
void signalSession(qint64 pid, int signal, Reaped reaped)
{
    if (pid <= 1) {
        return;
    }
    const auto id = static_cast<pid_t>(pid);
    if (::kill(-id, signal) != 0 && reaped == Reaped::no) {
        // Failure tolerated: the child may be gone by now.
        static_cast<void>(::kill(id, signal));
    }
    for (const pid_t group : otherGroupsInSession(id)) {
        // Failure tolerated: the group may have ended meanwhile.
        static_cast<void>(::kill(-group, signal));
    }
}

void takeOutput(QProcess& process, std::string& output)
{
    const QByteArray chunk = process.readAllStandardOutput();
    const qsizetype room = ProcessEngineRunner::outputLimit - static_cast<qsizetype>(output.size());
    if (room > 0) {
        output.append(chunk.constData(), static_cast<std::size_t>(std::min(room, chunk.size())));
    }
}

} // namespace

ProcessEngineRunner::ProcessEngineRunner(std::chrono::milliseconds killGrace, QObject* parent)
    : QObject(parent), m_killGrace(killGrace)
{
}

ProcessEngineRunner::~ProcessEngineRunner()
{
    // QProcess's destructor kills only the child itself; its own children would be left behind.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        if (process->state() != QProcess::NotRunning) {
            signalSession(process->processId(), SIGKILL, Reaped::no);
        }
    }
}

void ProcessEngineRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& environment,
                              std::optional<std::chrono::milliseconds> timeLimit,
                              std::function<void(EngineRunResult)> done)
{
    auto state = std::make_shared<RunState>();
    state->done = std::move(done);

    // Every result goes through the event loop, so `done` never runs inside run(), even when the
    // start fails at once.
    const auto report = [this, state](EngineRunResult result) {
        if (state->reported) {
            return;
        }
        state->reported = true;
        QMetaObject::invokeMethod(
            this, [state, result = std::move(result)]() mutable { state->done(std::move(result)); },
            Qt::QueuedConnection);
    };

    auto* process = new QProcess(this);
    process->setProgram(QString::fromStdString(program));
    QStringList argumentList;
    for (const std::string& argument : arguments) {
        argumentList.append(QString::fromStdString(argument));
    }
    process->setArguments(argumentList);
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment) {
        childEnvironment.insert(QString::fromStdString(name), QString::fromStdString(value));
    }
    process->setProcessEnvironment(childEnvironment);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // Its own session and process group, so stopping it reaches everything it started: its
    // children in its group, and the agent probes it starts in groups of their own, which stay in
    // its session.
    process->setChildProcessModifier([] { static_cast<void>(::setsid()); });

    connect(process, &QProcess::readyReadStandardOutput, process,
            [process, state] { takeOutput(*process, state->output); });
    connect(process, &QProcess::finished, this,
            [this, process, state, report](int exitCode, QProcess::ExitStatus exitStatus) {
                takeOutput(*process, state->output);
                EngineRunResult result;
                // A child ended by a signal is a failure whatever status number it carries.
                if (exitStatus == QProcess::NormalExit) {
                    result.outcome = EngineRunResult::Outcome::exited;
                    result.exitCode = exitCode;
                } else {
                    result.outcome = EngineRunResult::Outcome::crashed;
                }
                result.output = std::move(state->output);
                report(std::move(result));
                --m_running;
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, this, [this, process, report](QProcess::ProcessError error) {
        // Crashes and read errors end in `finished`; only a failed start ends here.
        if (error != QProcess::FailedToStart) {
            return;
        }
        EngineRunResult result;
        result.outcome = EngineRunResult::Outcome::failedToStart;
        report(std::move(result));
        --m_running;
        process->deleteLater();
    });

    ++m_running;
    process->start();

    if (timeLimit && process->state() != QProcess::NotRunning) {
        QPointer<QProcess> watched(process);
        QTimer::singleShot(*timeLimit, process, [this, watched, state, report] {
            if (!watched || watched->state() == QProcess::NotRunning || state->reported) {
                return;
            }
            EngineRunResult result;
            result.outcome = EngineRunResult::Outcome::timedOut;
            result.output = state->output;
            report(std::move(result));
            // The process object stays until the child has really ended (its `finished` deletes
            // it), so the child is reaped and never left a zombie.
            const qint64 pid = watched->processId();
            signalSession(pid, SIGTERM, Reaped::no);
            // SIGKILL goes to the group even if the engine itself has gone by then: one of its
            // children may ignore SIGTERM and still hold the output pipe.
            QTimer::singleShot(m_killGrace, this, [pid, watched] {
                const bool running = watched && watched->state() != QProcess::NotRunning;
                signalSession(pid, SIGKILL, running ? Reaped::no : Reaped::yes);
            });
        });
    }
}

} // namespace tarnwell::store
