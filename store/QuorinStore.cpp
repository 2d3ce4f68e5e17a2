// The store's start-up, its saved files ("state.json", "setup.json", "notices.json"), today's
// activity with the week's figures, the notifications and outside-change log it writes, and the
// snapshot every view reads.

#include "store/QuorinStore.h"

#include "core/ActivityDay.h"
#include "core/ActivityFields.h"
#include "core/FileUtil.h"
#include "core/QuorinData.h"
#include "core/QuorinSchedule.h"
#include "core/ScheduleFields.h"
#include "store/PreferenceKeys.h"
#include "store/update/AppUpdater.h"
#include "ui-model/SortedJSON.h"
#include "ui-model/Upkeep.h"
#include "ui-model/WholeNumbers.h"

#include <QMetaObject>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <type_traits>
#include <unistd.h>
#include <variant>

namespace tarnwell::store {

using core::JSONObject;
using core::JSONValue;
using uimodel::AgentID;

namespace {

// The object in a saved file; an empty object when it is missing or cannot be read.
JSONObject objectOrEmpty(const std::string& path)
{
    try {
        return core::QuorinData::object(path);
    } catch (const std::exception&) {
        // Tolerated: "setup.json" missing or unreadable counts as an empty object (setup not done).
        return {};
    }
}

// Whether the file at path is this user's private regular file (not a link) holding exactly `text`.
bool holdsPrivately(const std::string& path, const std::string& text)
{
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid() ||
        (status.st_mode & 07777) != 0600 || static_cast<std::size_t>(status.st_size) != text.size()) {
        return false;
    }
    const std::optional<std::string> bytes = core::FileUtil::readWholeFile(path);
    return bytes && *bytes == text;
}

// The schedule's field under its "state.json" key; null for a key it does not have.
const core::schedule::Field* scheduleField(std::string_view key)
{
    const auto found = std::find_if(core::schedule::fields.begin(), core::schedule::fields.end(),
                                    [key](const core::schedule::Field& field) { return field.key == key; });
    return found != core::schedule::fields.end() ? &*found : nullptr;
}

} // namespace

// ---- Start-up ----------------------------------------------------------------------------------

QuorinStore::QuorinStore(StorePlatform platform, QObject* parent)
    : QObject(parent), m_platform(std::move(platform))
{
    m_directory = dataFolder(m_platform.environment, m_platform.homePath);
    m_engineQueue = std::make_unique<EngineQueue>(
        *m_platform.engineRunner,
        [this](const EngineQueue::Request& request) { return prepareIntegration(request); },
        [this](const EngineQueue::Request& request, const std::optional<EngineRunResult>& run) {
            integrationEnded(request, run);
        });
    // The UI state needs the onboarding result before anything is written.
    const JSONObject firstSetup = objectOrEmpty(filePath("setup.json"));
    m_ui = std::make_unique<uimodel::DashboardUIState>(uimodel::SetupProgress::read(firstSetup),
                                                       m_platform.preferences, *m_platform.scheduler);

    prepareDataFolderAndSchedule();

    m_setup = objectOrEmpty(filePath("setup.json"));
    m_stateFileStamp = SavedFile::stamp(filePath("state.json"));
    m_outsideChanges = uimodel::NoticeLog::load(filePath("notices.json"));
    m_dismissedChangesBefore =
        m_platform.preferences->number(PreferenceKeys::dismissedChangesBefore.name).value_or(0);
    loadMigrationNotices();
    loadActivity();

    if (m_platform.updater != nullptr) {
        connect(m_platform.updater, &AppUpdater::changed, this, [this] { publish(); });
    }
    noteUpdate();

    m_timer.setInterval(tickInterval);
    connect(&m_timer, &QTimer::timeout, this, &QuorinStore::tick);
    m_timer.start();
    // The launch handler runs once the event loop turns, as after the application finished
    // launching.
    m_launchTimer.setSingleShot(true);
    m_launchTimer.setInterval(0);
    connect(&m_launchTimer, &QTimer::timeout, this, &QuorinStore::didFinishLaunching);
    m_launchTimer.start();
}

QuorinStore::~QuorinStore() = default;

// The data folder: TARNWELL_HOME when it holds a folder name (an empty value counts as unset, as
// it does for the engine), else ~/.config/tarnwell. A relative name is taken against the current
// folder once, here, so the engine's children all get the same absolute folder.
std::string QuorinStore::dataFolder(const std::map<std::string, std::string>& environment,
                                    const std::string& homePath)
{
    std::filesystem::path folder;
    const auto configured = environment.find("TARNWELL_HOME");
    if (configured != environment.end() && !configured->second.empty()) {
        folder = configured->second;
    } else {
        folder = std::filesystem::path(homePath) / ".config" / "tarnwell";
    }
    if (folder.is_relative()) {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(folder, error);
        if (!error) {
            folder = std::move(absolute);
        }
    }
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

void QuorinStore::prepareDataFolderAndSchedule()
{
    const std::string statePath = filePath("state.json");
    std::optional<core::QuorinSchedule> decoded;
    try {
        std::error_code error;
        std::filesystem::create_directories(m_directory, error);
        if (error) {
            throw std::runtime_error("Could not create the data folder " + m_directory + ": " +
                                     error.message());
        }
        // Another user's folder is left exactly as it is (not even its permissions are touched,
        // which root could); a folder of ours that others may write in is made ours alone below.
        if (core::FileUtil::folderSafety(m_directory) == core::FileUtil::FolderSafety::otherOwner) {
            m_dataFolderForeign = true;
            requireOwnDataFolder();
        }
        if (::chmod(m_directory.c_str(), 0700) != 0) {
            throw std::runtime_error("Could not set the permissions of " + m_directory + ": " +
                                     std::generic_category().message(errno));
        }
        if (!core::FileUtil::entryExists(statePath)) {
            m_schedule = core::QuorinSchedule{};
        } else {
            try {
                decoded = core::QuorinSchedule::decode(core::QuorinData::object(statePath));
            } catch (const std::system_error&) {
                m_stateFileUnreadable = true;
                throw; // already names the file
            } catch (const std::exception& failure) {
                m_stateFileUnreadable = true;
                throw std::runtime_error("state.json: " + std::string(failure.what()));
            }
            m_schedule = *decoded;
        }
        // A file that already holds the schedule in its normal form, privately, stays as it is:
        // a start that changes nothing does not wait for the disk. Keys the schedule does not
        // know are not part of that form, so a file with any is written anew without them.
        if (!decoded || !holdsPrivately(statePath, stateFileText(m_schedule))) {
            persist();
        }
    } catch (const std::exception& failure) {
        // Nothing is written: the file stays as it is until the user saves a setting. A schedule
        // that was read fine is kept (paused), so that saving later does not replace the user's
        // settings with the defaults.
        m_schedule = decoded.value_or(core::QuorinSchedule{});
        m_schedule.paused = true;
        m_settingsWarning =
            std::string(m_dataFolderForeign ? Texts::dataFolderForeign : Texts::settingsUnreadable);
        m_platform.systemLog->write(std::string(Texts::settingsErrorLog) + failure.what());
    }
}

void QuorinStore::loadMigrationNotices()
{
    const auto text = m_platform.preferences->string(PreferenceKeys::migrationNotices.name);
    if (!text) {
        return;
    }
    JSONValue parsed;
    try {
        parsed = core::JSON::parse(*text);
    } catch (const core::JSONParseError&) {
        return; // Tolerated: unreadable notes are dropped, as a stored value of another kind is.
    }
    const JSONObject* stored = parsed.objectValue();
    if (stored == nullptr) {
        return;
    }
    // Only a map of texts counts; entries under other keys than the agents' are dropped.
    std::map<AgentID, std::string> notices;
    for (const auto& [key, value] : *stored) {
        const std::string* note = value.stringValue();
        if (note == nullptr) {
            return;
        }
        if (const auto agent = uimodel::agentIDFromRaw(key)) {
            notices[*agent] = *note;
        }
    }
    m_migrationNotices = std::move(notices);
}

// ---- Saved files -------------------------------------------------------------------------------

void QuorinStore::requireOwnDataFolder() const
{
    if (m_dataFolderForeign) {
        throw std::runtime_error("The data folder " + m_directory + " belongs to another user.");
    }
}

void QuorinStore::persist()
{
    requireOwnDataFolder();
    // Only a valid schedule is ever written; the check throws the reason.
    m_schedule.validate();
    const std::string path = filePath("state.json");
    if (m_stateFileUnreadable) {
        // The file the store could not read may hold what the user wrote: it is kept beside the
        // new one, and nothing is written when that fails.
        const auto aside = core::FileUtil::moveAside(
            path, "state.unreadable-" + uimodel::decimal(static_cast<long long>(std::floor(now()))), ".json");
        if (!aside && aside.error().code != ENOENT) {
            throw std::runtime_error(aside.error().message);
        }
        m_stateFileUnreadable = false;
    }
    SavedFile::write(path, stateFileText(m_schedule));
    m_stateFileStamp = SavedFile::stamp(path);
}

JSONObject QuorinStore::loadActivity()
{
    m_activityWarning.reset();
    JSONObject activity;
    const std::string path = filePath("activity.json");
    if (core::FileUtil::entryExists(path)) {
        try {
            activity = core::QuorinData::activity(path);
        } catch (const std::exception&) {
            // The file stays for the engine's reset to set aside; the day starts empty meanwhile.
            activity = {};
            m_activityWarning = std::string(Texts::activityUnreadable);
        }
    }

    const double moment = now();
    const auto schedule = validSchedule();
    const core::CivilDate today =
        schedule ? schedule->activityDay(moment, m_calendar) : m_calendar.localDate(moment);
    // The engine's own roll-over, in memory only: the engine alone writes "activity.json".
    const std::string dayKey = core::activity::activityDay(activity, today.dayKey());
    activity = core::activity::onDay(std::move(activity), dayKey);
    const core::CivilDate day = core::CivilDate::fromDayKey(dayKey).value_or(today);

    // Today's figures join the histories, so the week always holds today.
    JSONObject history;
    if (const JSONObject* stored = activity.object("history")) {
        history = *stored;
    }
    JSONObject dayHistory;
    if (const JSONObject* stored = activity.object("dayHistory")) {
        dayHistory = *stored;
    }
    history.set(dayKey, JSONValue::number(activity.number("minutes", 0)));
    JSONObject todaySummary;
    for (const std::string_view key : core::activity::daySummaryKeys) {
        todaySummary.set(key, JSONValue::number(activity.number(key, 0)));
    }
    dayHistory.set(dayKey, JSONValue(std::move(todaySummary)));

    // The week runs Monday to Sunday around the activity day, so it always holds today.
    const int sinceMonday = (day.weekday() + 6) % 7;
    JSONValue::Array week;
    JSONObject totals;
    double minutes = 0;
    double breaks = 0;
    double violations = 0;
    double longest = 0;
    double overtimePasses = 0;
    for (int i = 0; i < 7; ++i) {
        const std::string key = day.addingDays(i - sinceMonday).dayKey();
        week.push_back(JSONValue::number(history.number(key, 0)));
        if (const JSONObject* summary = dayHistory.object(key)) {
            minutes += summary->number("minutes", 0);
            breaks += summary->number("breaks", 0);
            violations += summary->number("violations", 0);
            overtimePasses += summary->number("overtimePasses", 0);
            longest = std::max(longest, summary->number("longest", 0));
        }
    }
    totals.set("minutes", JSONValue::number(minutes));
    totals.set("breaks", JSONValue::number(breaks));
    totals.set("violations", JSONValue::number(violations));
    totals.set("longest", JSONValue::number(longest));
    totals.set("overtimePasses", JSONValue::number(overtimePasses));

    activity.set("history", JSONValue(std::move(history)));
    activity.set("dayHistory", JSONValue(std::move(dayHistory)));
    activity.set("week", JSONValue(std::move(week)));
    activity.set("weekMetrics", JSONValue(std::move(totals)));

    std::swap(m_activity, activity);
    publish();
    return activity;
}

void QuorinStore::notify(const std::string& title, const std::string& body)
{
    if (!m_schedule.notifications) {
        return;
    }
    m_platform.notifier->post(title, body);
}

void QuorinStore::recordOutsideChange(const std::string& summary)
{
    const double moment = now();
    m_outsideChanges =
        uimodel::NoticeLog::appending({uimodel::OutsideChange{moment, summary}}, m_outsideChanges);
    publish();
    try {
        requireOwnDataFolder();
        uimodel::NoticeLog::save(m_outsideChanges, filePath("notices.json"), moment);
    } catch (const std::exception& failure) {
        // Tolerated: the entry stays in memory and is saved with the next one.
        m_platform.systemLog->write(std::string(Texts::noticesErrorLog) + failure.what());
    }
}

void QuorinStore::publish()
{
    if (m_changePending) {
        return;
    }
    m_changePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_changePending = false;
            emit changed();
        },
        Qt::QueuedConnection);
}

// ---- Read-only values --------------------------------------------------------------------------

uimodel::DashboardUIState& QuorinStore::ui()
{
    return *m_ui;
}

AppUpdater* QuorinStore::updater() const
{
    return m_platform.updater;
}

const core::QuorinSchedule& QuorinStore::schedule() const
{
    return m_schedule;
}

JSONObject QuorinStore::state() const
{
    return m_schedule.dictionary();
}

const JSONObject& QuorinStore::activity() const
{
    return m_activity;
}

const std::string& QuorinStore::directory() const
{
    return m_directory;
}

uimodel::DashboardModel QuorinStore::model() const
{
    uimodel::DashboardModel model;
    model.schedule = validSchedule().value_or(core::QuorinSchedule{});
    model.activity = uimodel::ActivitySnapshot::read(m_activity);
    model.integration = uimodel::IntegrationInfo::read(m_integration);
    model.setup = uimodel::SetupProgress::read(m_setup);
    model.settingsWarning = m_settingsWarning;
    model.activityWarning = m_activityWarning;
    model.platform = platformInfo();
    model.outsideChanges = m_outsideChanges;
    model.migrationNotices = m_migrationNotices;
    model.dismissedChangesBefore = m_dismissedChangesBefore;
    model.now = now();
    model.calendar = m_calendar;
    model.locale = m_platform.locale;
    return model;
}

uimodel::PlatformInfo QuorinStore::platformInfo() const
{
    uimodel::PlatformInfo info;
    info.loginStatus = m_platform.loginItem->status();
    info.loginError = m_loginError;
    info.runtimeBundled = bundledEngine().has_value();
    info.appVersion = appVersion();
    info.dataPath = abbreviatedPath(m_directory);
    if (m_platform.updater != nullptr) {
        info.updates = m_platform.updater->info(info.appVersion);
    }
    info.updates.updatedFrom = m_updatedFrom;
    return info;
}

std::string QuorinStore::appVersion() const
{
    return m_platform.installation->info("CFBundleShortVersionString").value_or("Development");
}

const std::optional<std::string>& QuorinStore::updatedFrom() const
{
    return m_updatedFrom;
}

bool QuorinStore::paused() const
{
    return m_schedule.paused;
}

std::optional<double> QuorinStore::setting(std::string_view key) const
{
    const core::schedule::Field* field = scheduleField(key);
    if (field == nullptr) {
        return std::nullopt;
    }
    return std::visit(
        [this](auto member) -> std::optional<double> {
            const auto& value = m_schedule.*member;
            using Value = std::remove_cv_t<std::remove_reference_t<decltype(value)>>;
            if constexpr (std::is_same_v<Value, bool>) {
                return value ? 1.0 : 0.0;
            } else if constexpr (std::is_arithmetic_v<Value>) {
                return static_cast<double>(value);
            } else {
                return std::nullopt;
            }
        },
        field->member);
}

long long QuorinStore::minutes() const
{
    const JSONValue* value = m_activity.get("minutes");
    return value != nullptr && value->isNumber() ? uimodel::fractionDropped(value->doubleValue().value_or(0))
                                                 : 0;
}

core::ActivityFigures QuorinStore::activityMetrics() const
{
    core::ActivityFigures figures;
    for (const auto& [key, value] : m_activity) {
        if (value.isNumber()) {
            figures[key] = value.doubleValue().value_or(0);
        }
    }
    return figures;
}

int QuorinStore::minutesOfDay(std::string_view key, int fallback) const
{
    const core::schedule::Field* field = scheduleField(key);
    if (field == nullptr || field->holds != core::schedule::Holds::clockTime) {
        return fallback;
    }
    const std::string& text = m_schedule.*std::get<std::string core::QuorinSchedule::*>(field->member);
    const std::vector<std::int64_t> numbers = core::QuorinSchedule::clockPieces(text);
    if (numbers.size() != 2) {
        return fallback;
    }
    // No range check ("25:99" is 1599), but a result beyond int saturates rather than wraps.
    constexpr std::int64_t low = std::numeric_limits<int>::min();
    constexpr std::int64_t high = std::numeric_limits<int>::max();
    const std::int64_t hours = std::clamp<std::int64_t>(numbers[0], low / 60, high / 60);
    return static_cast<int>(
        std::clamp<std::int64_t>(hours * 60 + std::clamp(numbers[1], low, high), low, high));
}

// ---- Helpers -----------------------------------------------------------------------------------

std::optional<core::QuorinSchedule> QuorinStore::validSchedule() const
{
    if (!m_schedule.isValid()) {
        return std::nullopt;
    }
    return m_schedule;
}

std::string QuorinStore::stateFileText(const core::QuorinSchedule& schedule)
{
    return uimodel::sortedJSONText(JSONValue(schedule.dictionary())) + "\n";
}

std::string QuorinStore::filePath(std::string_view name) const
{
    return m_directory + "/" + std::string(name);
}

std::string QuorinStore::abbreviatedPath(const std::string& path) const
{
    std::string home = m_platform.homePath;
    while (home.size() > 1 && home.back() == '/') {
        home.pop_back();
    }
    // Only at a folder boundary: with home "/home/al", "/home/alice" stays as it is.
    if (home.empty() || home == "/") {
        return path;
    }
    if (path == home) {
        return "~";
    }
    if (path.size() > home.size() && path.compare(0, home.size(), home) == 0 && path[home.size()] == '/') {
        return "~" + path.substr(home.size());
    }
    return path;
}

double QuorinStore::now() const
{
    return m_platform.clock->now();
}

bool QuorinStore::environmentHas(std::string_view name) const
{
    return m_platform.environment.find(std::string(name)) != m_platform.environment.end();
}

} // namespace tarnwell::store
