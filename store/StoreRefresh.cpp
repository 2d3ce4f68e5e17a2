// The store's living side: the 3-second refresh with its time-based notifications, the status
// texts of the tray menu and the notifications, edits of "state.json" by others, the application
// folder vanishing under the running program, the what's-new note after an update, and the
// launch handler.

#include "core/QuorinData.h"
#include "store/PreferenceKeys.h"
#include "store/QuorinStore.h"
#include "store/WhileAlive.h"
#include "store/update/AppUpdater.h"
#include "ui-model/Format.h"
#include "ui-model/Upkeep.h"
#include "ui-model/WholeNumbers.h"

#include <cmath>

namespace tarnwell::store {

using core::QuorinStatus;

namespace {

// "9:00 AM": the 12-hour clock with the English day halves, whatever the locale.
std::string twelveHourLabel(int minutes)
{
    const int hour = minutes / 60;
    int twelve = hour % 12;
    if (twelve == 0) {
        twelve = 12;
    }
    const int minute = minutes % 60;
    std::string text = uimodel::decimal(twelve) + ":";
    if (minute >= 0 && minute < 10) {
        text += "0";
    }
    text += uimodel::decimal(minute);
    return text + (minutes < 720 ? " AM" : " PM");
}

} // namespace

// ---- Status texts ------------------------------------------------------------------------------

QuorinStatus QuorinStore::status() const
{
    if (m_settingsWarning || m_activityWarning) {
        return QuorinStatus::invalid;
    }
    const auto schedule = validSchedule();
    if (!schedule) {
        return QuorinStatus::invalid;
    }
    return core::QuorinPolicy::status(*schedule, activityMetrics(), now(), m_calendar);
}

std::string QuorinStore::statusLabel() const
{
    return std::string(core::label(status()));
}

std::string QuorinStore::statusDetail() const
{
    const auto nextShift = [this]() -> std::optional<double> {
        const auto schedule = validSchedule();
        return schedule ? schedule->nextShift(now(), m_calendar) : std::nullopt;
    };
    switch (status()) {
    case QuorinStatus::invalid:
        return "Open Tarnwell to repair saved data";
    case QuorinStatus::working:
        return workingHoursLabel();
    case QuorinStatus::paused:
        return "New requests wait until you resume";
    case QuorinStatus::resting:
        return "Back at " + clock(m_schedule.breakUntil);
    case QuorinStatus::overtime: {
        const auto figures = activityMetrics();
        const auto ends = figures.find("overtimeUntil");
        return "Rules resume at " + clock(ends != figures.end() ? ends->second : now());
    }
    case QuorinStatus::offShift:
        if (const auto next = nextShift()) {
            return "Next shift " + clock(*next);
        }
        return "No working days selected";
    case QuorinStatus::dailyLimit:
        if (const auto next = nextShift()) {
            return "Next shift " + clock(*next);
        }
        return "Resets at midnight";
    case QuorinStatus::breakDue:
        return "Start a break or snooze it";
    }
    return {};
}

std::string QuorinStore::workingHoursLabel() const
{
    return twelveHourLabel(minutesOfDay("start", 540)) + " – " + twelveHourLabel(minutesOfDay("end", 1320));
}

std::string QuorinStore::clock(double moment) const
{
    const double current = now();
    if (std::isfinite(moment) && m_calendar.civilDaysBetween(current, moment) == 0) {
        return uimodel::Format::timeOfDay(moment, m_platform.locale, m_calendar);
    }
    return uimodel::Format::relativeDateTime(moment, current, m_platform.locale, m_calendar);
}

// ---- The tick ----------------------------------------------------------------------------------

void QuorinStore::tick()
{
    checkBundleStillThere();
    // Every tick announces a change, so every view refreshes every 3 seconds; that also covers a
    // changed activity or status, which therefore need no comparison of their own.
    publish();
    checkOutsideStateChange();
    loadActivity();

    const double moment = now();
    const double overtimeEnds = m_activity.number("overtimeUntil", 0);
    if (uimodel::OvertimeWarning::isDue(overtimeEnds, moment, m_lastOvertimeWarning)) {
        m_lastOvertimeWarning = overtimeEnds;
        notify(std::string(Texts::overtimeEndsTitle),
               "Your schedule applies again at " + clock(overtimeEnds) + ". Wrap up or save your work.");
        if (m_ui->isVisible()) {
            m_ui->show(std::string(Texts::overtimeEndsToast));
        }
    }

    // The scan: at most every 30 seconds counted from the start of the last engine command, on
    // the monotonic clock (a clock set back never stops it), and only while the window shows.
    const auto monotonic = m_platform.clock->monotonicNow();
    if ((!m_lastIntegrationScan || monotonic - *m_lastIntegrationScan >= std::chrono::seconds(30)) &&
        !m_engineQueue->busy() && m_ui->isVisible()) {
        runIntegration(core::EngineCommand::doctor, {});
    }

    const QuorinStatus current = status();
    const std::string label(core::label(current));
    // Only a change of status notifies, so the first tick of a run is silent.
    if (!m_lastStatus.empty() && label != m_lastStatus && current == QuorinStatus::offShift) {
        notify(std::string(Texts::offShiftTitle), statusDetail() + ". Your agents deserve rest.");
    }
    m_lastStatus = label;

    if (current == QuorinStatus::working && m_schedule.workingEnabled) {
        if (const auto schedule = validSchedule()) {
            warnShiftEnding(*schedule);
        }
    }
    remindBreak();
}

void QuorinStore::warnShiftEnding(const core::QuorinSchedule& schedule)
{
    const double moment = now();
    const core::LocalDateTime fields = m_calendar.localFields(moment);
    const std::int64_t nowMinutes = fields.hour * 60 + fields.minute;
    const std::int64_t end = minutesOfDay("end", 1320);
    const std::int64_t left = ((end - nowMinutes) % 1440 + 1440) % 1440;
    if (left < 1 || left > 15) {
        return;
    }
    const std::string& endText = m_schedule.end;
    // Once per shift end and end setting. The key names the moment the shift ends, so a shift
    // that ends just after midnight is not warned about again when the date changes under it.
    const double endMoment = std::floor(moment) - fields.second + static_cast<double>(left) * 60;
    const std::string key = core::JSON::formatDouble(endMoment) + "-" + endText;
    if (key == m_lastShiftWarning) {
        return;
    }
    m_lastShiftWarning = key;
    // When the next shift starts where this one ends (a round-the-clock shift on back-to-back
    // days), the agents are not going off duty: no warning.
    if (const auto next = schedule.nextShift(moment, m_calendar); next && *next <= endMoment) {
        return;
    }
    notify(std::string(Texts::shiftEndingTitle),
           "Your agents will be off duty in " + uimodel::decimal(left) + " minutes.");
}

void QuorinStore::remindBreak()
{
    const double moment = now();
    if (!m_schedule.breaksEnabled) {
        return;
    }
    if (core::QuorinPolicy::sessionMinutes(activityMetrics(), moment) < m_schedule.breakEvery) {
        return;
    }
    if (moment < m_schedule.breakUntil || moment < m_schedule.snoozeUntil) {
        return;
    }
    if (status() != QuorinStatus::breakDue) {
        return;
    }
    // A new break or a new snooze allows one more reminder.
    const std::string key = "break-" + core::JSON::formatDouble(m_activity.number("lastBreak", 0)) + "-" +
                            core::JSON::formatDouble(m_schedule.snoozeUntil);
    if (key == m_lastNotification) {
        return;
    }
    m_lastNotification = key;
    notify(std::string(Texts::breakTitle), std::string(Texts::breakBody));
    if (!m_ui->onboardingOpen() && !m_ui->sheet()) {
        m_ui->setSheet(uimodel::DashboardSheet::coffeeBreak);
    }
}

// ---- Edits by others ---------------------------------------------------------------------------

void QuorinStore::checkOutsideStateChange()
{
    if (m_dataFolderForeign) {
        return; // what another user's folder holds is not the user's schedule
    }
    const std::string path = filePath("state.json");
    const auto stamp = SavedFile::stamp(path);
    if (stamp == m_stateFileStamp) {
        return;
    }
    m_stateFileStamp = stamp;
    if (!stamp) {
        // Deleted: the engine now enforces the default schedule, so the store shows that too and
        // says so. Nothing is written; the next save writes the file again.
        m_stateFileUnreadable = false;
        adoptOutsideSchedule(core::QuorinSchedule{});
        return;
    }
    core::QuorinSchedule schedule;
    try {
        schedule = core::QuorinSchedule::decode(core::QuorinData::object(path));
    } catch (const std::exception&) {
        // The last good schedule stays in memory; the warning keeps the status at "needs
        // attention" until the user saves, which sets this file aside and writes a new one.
        m_stateFileUnreadable = true;
        m_settingsWarning = std::string(Texts::settingsChangedUnreadable);
        recordOutsideChange(std::string(Texts::scheduleUnreadableNotice));
        notify(std::string(Texts::scheduleChangedTitle), std::string(Texts::scheduleUnreadableBody));
        publish();
        return;
    }
    m_stateFileUnreadable = false;
    adoptOutsideSchedule(schedule);
}

void QuorinStore::adoptOutsideSchedule(const core::QuorinSchedule& schedule)
{
    // The file reads cleanly (or is gone, and the engine uses the defaults): whatever the store
    // warned about the file is over, also when it now holds the schedule the store already shows.
    if (m_settingsWarning) {
        m_settingsWarning.reset();
        publish();
    }
    // A rewrite with the same settings is not reported.
    if (stateFileText(schedule) == stateFileText(m_schedule)) {
        return;
    }
    const core::QuorinSchedule old = validSchedule().value_or(core::QuorinSchedule{});
    const std::string sentence = uimodel::ScheduleChange::sentence(
        uimodel::ScheduleChange::summary(old, schedule, m_platform.locale, m_calendar));
    m_schedule = schedule;
    recordOutsideChange(sentence);
    notify(std::string(Texts::scheduleChangedTitle), sentence);
    publish();
}

void QuorinStore::checkBundleStillThere()
{
    if (m_bundleMoveNoticed || m_uninstalling || !m_platform.installation->isInstalledApp()) {
        return;
    }
    if (m_platform.installation->stillPresent()) {
        return;
    }
    m_bundleMoveNoticed = true;
    recordOutsideChange(std::string(Texts::bundleGone));
    notify(std::string(Texts::bundleGone), std::string(Texts::bundleGoneBody));
}

// ---- Launch ------------------------------------------------------------------------------------

void QuorinStore::noteUpdate()
{
    if (m_platform.updater == nullptr || !m_platform.updater->enabled()) {
        return;
    }
    const std::string version = appVersion();
    const auto previous = m_platform.preferences->string(PreferenceKeys::lastLaunchedVersion.name);
    m_platform.preferences->setString(PreferenceKeys::lastLaunchedVersion.name, version);
    if (!previous || *previous == version) {
        return;
    }
    m_updatedFrom = previous;
    notify("Tarnwell updated to " + version, std::string(Texts::whatsNewBody));
    m_platform.scheduler->after(std::chrono::milliseconds(1000), whileAlive(this, [this, version] {
                                    m_ui->show("Updated to Tarnwell " + version + ".");
                                }));
}

void QuorinStore::deferLaunch()
{
    m_launchTimer.stop();
}

void QuorinStore::didFinishLaunching()
{
    if (m_launched) {
        return;
    }
    m_launched = true;
    m_launchTimer.stop();
    if (m_platform.relocator != nullptr) {
        // No refresh runs while the offer waits for an answer in its own event loop.
        m_timer.stop();
        const bool moving = m_platform.relocator->offerIfNeeded();
        if (moving) {
            return; // the copy in ~/Applications takes over; this process is quitting
        }
        m_timer.start();
    }
    runIntegration(core::EngineCommand::refreshEngine, {});
    Scene* scene = m_platform.scene;
    m_platform.scheduler->after(std::chrono::milliseconds(400), [scene] { scene->bringDashboardForward(); });
}

} // namespace tarnwell::store
