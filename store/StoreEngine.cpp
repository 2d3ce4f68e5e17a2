// The store's engine runs. Every engine operation is a run of the engine executable: the
// integration commands one at a time with one request waiting and a time limit, their printed
// result turned into a dictionary the dashboard shows; the overtime command on its own, where only
// the exit status counts. After a result: hooks removed by others, the hook update after a new
// engine, and the end of an uninstall.

#include "store/PreferenceKeys.h"
#include "store/QuorinStore.h"
#include "ui-model/Upkeep.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwell::store {

using core::EngineCommand;
using core::JSONObject;
using core::JSONValue;
using uimodel::AgentID;

namespace {

bool isExecutableFile(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The printed text: UTF-8 (empty when it is not valid UTF-8), blanks and line breaks trimmed at
// both ends.
std::optional<std::string> printedText(std::string_view output)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(output.data(), static_cast<qsizetype>(output.size())));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text.trimmed().toStdString();
}

// The result of a run that ended with a status: the printed JSON object after status 0, else the
// printed text as a message (status 0) or an error (any other status).
JSONObject resultOf(bool succeeded, std::string_view output)
{
    const std::optional<std::string> text = printedText(output);
    if (succeeded && text) {
        try {
            JSONValue parsed = core::JSON::parse(output);
            if (JSONObject* object = parsed.objectValue()) {
                return std::move(*object);
            }
        } catch (const core::JSONParseError&) {
            // Not JSON: kept as a message below.
        }
    }
    return JSONObject{{succeeded ? "message" : "error", JSONValue(text.value_or(std::string()))}};
}

const std::string* errorText(const JSONObject& result)
{
    const JSONValue* error = result.get("error");
    return error != nullptr ? error->stringValue() : nullptr;
}

} // namespace

std::optional<std::string> QuorinStore::bundledEngine() const
{
    std::vector<std::string> candidates{m_platform.installation->bundlePath() + "/Contents/Helpers/tarnwell"};
    const std::string folder = m_platform.installation->executableFolder();
    if (!folder.empty()) {
        candidates.push_back(folder + "/tarnwell-cli");
    }
    for (const std::string& candidate : candidates) {
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::map<std::string, std::string> QuorinStore::engineEnvironment(const std::string& engine) const
{
    return {{"TARNWELL_HOME", m_directory}, {"TARNWELL_BUNDLED_ENGINE", engine}};
}

// ---- The integration runner --------------------------------------------------------------------

void QuorinStore::runIntegration(EngineCommand command, const std::vector<std::string>& agents)
{
    m_engineQueue->submit({command, agents});
}

std::optional<EngineQueue::Run> QuorinStore::prepareIntegration(const EngineQueue::Request& request)
{
    m_lastIntegrationScan = m_platform.clock->monotonicNow();
    // The previous result stays on screen, marked busy.
    m_integration.set("busy", JSONValue(true));
    publish();

    const auto engine = bundledEngine();
    if (!engine) {
        return std::nullopt;
    }
    std::vector<std::string> arguments{std::string(core::engineCommandName(request.command))};
    if (request.command == EngineCommand::doctor) {
        arguments.emplace_back("--json");
    } else if (request.command == EngineCommand::connect) {
        arguments.emplace_back("--agents");
        arguments.insert(arguments.end(), request.agents.begin(), request.agents.end());
    }
    return EngineQueue::Run{*engine, std::move(arguments), engineEnvironment(*engine), integrationTimeLimit};
}

void QuorinStore::integrationEnded(const EngineQueue::Request& request,
                                   const std::optional<EngineRunResult>& run)
{
    const EngineCommand command = request.command;
    if (!run) {
        finishIntegration(JSONObject{{"error", JSONValue(Texts::engineMissing)}}, command);
        return;
    }
    // Only the first MiB is read; a longer report is taken as text.
    const std::string_view output = std::string_view(run->output).substr(0, outputLimit);
    JSONObject result;
    bool ranToEnd = true;
    switch (run->outcome) {
    case EngineRunResult::Outcome::exited:
        result = resultOf(run->exitCode == 0, output);
        break;
    case EngineRunResult::Outcome::crashed:
        // A signal ended it: whatever it printed, the command failed.
        result = resultOf(false, output);
        break;
    case EngineRunResult::Outcome::timedOut:
        result = JSONObject{{"error", JSONValue(Texts::timedOut)}};
        ranToEnd = false;
        break;
    case EngineRunResult::Outcome::failedToStart:
        result = JSONObject{{"error", JSONValue(Texts::couldNotRun)}};
        ranToEnd = false;
        break;
    }
    finishIntegration(result, command);
    if (!ranToEnd) {
        return;
    }
    if (command == EngineCommand::resetActivity) {
        loadActivity();
        publish();
    } else if (command == EngineCommand::uninstall) {
        finishUninstall(result);
    } else if (command == EngineCommand::installClaude || command == EngineCommand::uninstallClaude ||
               command == EngineCommand::refreshEngine) {
        // These print no report of the agents, yet their result took the place of the last scan:
        // a scan follows (behind what already waits), or the agents would show as not found until
        // the next tick's scan.
        runIntegration(EngineCommand::doctor, {});
    }
}

void QuorinStore::finishIntegration(JSONObject result, EngineCommand command)
{
    // A "verify" result brings its own self-test and a "connect" result drops the old one; every
    // other result keeps showing the last self-test.
    if (!result.contains("selfTest") && !result.contains("connectionResults")) {
        if (const JSONValue* selfTest = m_integration.get("selfTest")) {
            result.set("selfTest", *selfTest);
        }
    }
    result.set("busy", JSONValue(false));
    m_integration = std::move(result);
    publish();

    const std::string* error = errorText(m_integration);
    if (error != nullptr && !error->empty() && m_ui->section() != uimodel::DashboardSection::agents &&
        !m_ui->onboardingOpen()) {
        m_ui->show(*error);
    }
    const uimodel::IntegrationInfo info = uimodel::IntegrationInfo::read(m_integration);
    const bool disconnection =
        command == EngineCommand::uninstallClaude || command == EngineCommand::uninstallCodex;
    if (disconnection && error != nullptr && !error->empty()) {
        m_disconnectedByUser.erase(command == EngineCommand::uninstallCodex ? AgentID::codex
                                                                            : AgentID::claude);
    }
    if (command == EngineCommand::connect && !m_migratingAgents.empty()) {
        finishMigration(info);
    }
    // The next request waiting starts once this returns.
    if (info.agents) {
        noticeHookChanges(info);
        if (m_engineQueue->waiting().empty() && command != EngineCommand::connect) {
            migrateAgentsIfNeeded(info);
        }
    }
}

// ---- Follow-ups --------------------------------------------------------------------------------

void QuorinStore::noticeHookChanges(const uimodel::IntegrationInfo& info)
{
    std::set<AgentID> known;
    for (const std::string& raw :
         m_platform.preferences->stringList(PreferenceKeys::knownInstalledAgents.name).value_or(Agents{})) {
        if (const auto agent = uimodel::agentIDFromRaw(raw)) {
            known.insert(*agent);
        }
    }
    for (const auto& change : uimodel::HookTamper::changes(known, info, m_disconnectedByUser)) {
        recordOutsideChange(change.sentence);
        notify(change.sentence, std::string(Texts::hooksRemovedBody));
    }
    Agents installed;
    for (const AgentID agent : uimodel::allAgentIDs) {
        const uimodel::AgentInfo report = info.agent(agent);
        if (report.installed || report.engineOutdated || report.runtimeMissing) {
            installed.emplace_back(uimodel::rawValue(agent));
        }
    }
    m_platform.preferences->setStringList(PreferenceKeys::knownInstalledAgents.name, installed);

    // The marks of the user's own disconnections are spent, except those of an uninstall still
    // waiting in the queue: its hooks are not gone yet, and the scan after it must not take their
    // removal for someone else's doing.
    std::set<AgentID> waiting;
    for (const EngineQueue::Request& queued : m_engineQueue->waiting()) {
        if (queued.command == EngineCommand::uninstall || queued.command == EngineCommand::uninstallClaude) {
            waiting.insert(AgentID::claude);
        }
        if (queued.command == EngineCommand::uninstall || queued.command == EngineCommand::uninstallCodex) {
            waiting.insert(AgentID::codex);
        }
    }
    std::set<AgentID> kept;
    for (const AgentID agent : m_disconnectedByUser) {
        if (waiting.contains(agent)) {
            kept.insert(agent);
        }
    }
    m_disconnectedByUser = std::move(kept);
}

void QuorinStore::migrateAgentsIfNeeded(const uimodel::IntegrationInfo& info)
{
    // A data folder of its own (a test or a second setup) never rewrites the agents' hooks.
    if (environmentHas("TARNWELL_HOME")) {
        return;
    }
    const auto migrated = m_platform.preferences->string(PreferenceKeys::migratedEngine.name);
    const std::vector<AgentID> agents = uimodel::EngineMigration::agents(info, migrated);
    if (agents.empty() || !info.engineId || info.engineId->empty()) {
        return;
    }
    // One attempt per engine: saved before anything runs.
    m_platform.preferences->setString(PreferenceKeys::migratedEngine.name, *info.engineId);
    m_migratingAgents = agents;
    Agents raw;
    for (const AgentID agent : agents) {
        raw.emplace_back(uimodel::rawValue(agent));
    }
    runIntegration(EngineCommand::connect, raw);
}

void QuorinStore::finishMigration(const uimodel::IntegrationInfo& info)
{
    for (const AgentID agent : m_migratingAgents) {
        if (info.connectionErrors.contains(agent) || !info.agent(agent).installed) {
            continue;
        }
        const std::string followUp(uimodel::EngineMigration::followUp(agent));
        m_migrationNotices[agent] = followUp;
        notify("Tarnwell updated " + std::string(uimodel::name(agent)) + "’s hooks", followUp);
    }
    storeMigrationNotices();
    m_migratingAgents.clear();
    publish();
}

void QuorinStore::finishUninstall(const JSONObject& result)
{
    // Any error text, even an empty one (a failed run that printed nothing), means the hooks may
    // still be in place: the application stays.
    if (const std::string* error = errorText(result)) {
        m_disconnectedByUser.clear();
        m_uninstalling = false;
        m_ui->show(std::string(Texts::uninstallFailed) + *error);
        return;
    }
    // Tolerated: the hooks are gone, so the application leaves even if these fail.
    (void)m_platform.loginItem->setEnabled(false);
    m_platform.installation->removeLauncherEntry();
    if (m_platform.installation->isInstalledApp()) {
        (void)m_platform.trash->moveToTrash(m_platform.installation->bundlePath());
    }
    m_platform.scene->quit();
}

// ---- The policy-command runner -----------------------------------------------------------------

void QuorinStore::runPolicyCommand(const std::vector<std::string>& arguments, bool uiGrant,
                                   std::function<void(bool)> completion)
{
    const auto engine = bundledEngine();
    if (!engine) {
        completion(false);
        return;
    }
    auto environment = engineEnvironment(*engine);
    if (uiGrant) {
        environment["TARNWELL_UI_GRANT"] = "1";
    }
    m_platform.engineRunner->run(*engine, arguments, environment, std::nullopt,
                                 [completion = std::move(completion)](const EngineRunResult& run) {
                                     completion(run.outcome == EngineRunResult::Outcome::exited &&
                                                run.exitCode == 0);
                                 });
}

} // namespace tarnwell::store
