// The dashboard's UI state: values are stored before observers hear of them, the page and the
// sidebar are saved on every assignment, and the toast clears 3.4 seconds after the latest show.

#include "ui-model/DashboardUIState.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tarnwell::testing {

using namespace tarnwell::uimodel;

using namespace std::chrono_literals;

namespace {

// Stands in for stored preferences. The variant lets a test put a value of the wrong type under a
// key, and writes counts setter calls alone, so values seeded straight into the map leave it at
// zero.
class MemoryPreferences : public Preferences
{
public:
    // The transparent comparator lets find take the string_view keys directly, without building a
    // std::string for the lookup.
    std::map<std::string, std::variant<std::string, bool>, std::less<>> values;
    int writes = 0;

    std::optional<std::string> string(std::string_view key) const override
    {
        const auto found = values.find(key);
        // A value of the other type reads as absent. Without the type check std::get would throw
        // on a boolean stored under a text key.
        if (found == values.end() || !std::holds_alternative<std::string>(found->second)) {
            return std::nullopt;
        }
        return std::get<std::string>(found->second);
    }
    std::optional<bool> boolean(std::string_view key) const override
    {
        const auto found = values.find(key);
        if (found == values.end() || !std::holds_alternative<bool>(found->second)) {
            return std::nullopt;
        }
        return std::get<bool>(found->second);
    }
    void setString(std::string_view key, const std::string& value) override
    {
        values[std::string(key)] = value;
        ++writes;
    }
    void setBoolean(std::string_view key, bool value) override
    {
        values[std::string(key)] = value;
        ++writes;
    }
};

// Runs due tasks when the test advances its clock.
class FakeScheduler : public Scheduler
{
public:
    void after(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        // The due time is absolute on the fake clock, and nothing runs here, not even a task with
        // zero delay.
        m_tasks.push_back({m_now + delay, std::move(task)});
    }
    void advance(std::chrono::milliseconds by)
    {
        // The clock moves the whole step before tasks run, so a task that schedules another one
        // measures its delay from the new time. Due tasks run in the order they were added, not by
        // due time.
        m_now += by;
        // The list is taken out before it is walked, because a task may call after() and grow
        // m_tasks, which would invalidate the loop's iterators. A task added that way waits for
        // the next advance, even if it is already due.
        auto tasks = std::move(m_tasks);
        // A moved-from vector is valid but its contents are unspecified; clearing it makes sure no
        // old task is kept twice.
        m_tasks.clear();
        for (auto& task : tasks) {
            // The limit is inclusive: a task due at 4400 ms runs when the clock reaches exactly
            // 4400 ms. The toast test depends on this for its last millisecond.
            if (task.due <= m_now) {
                task.run();
            } else {
                m_tasks.push_back(std::move(task));
            }
        }
    }
    [[nodiscard]] std::size_t pending() const { return m_tasks.size(); }

private:
    struct Task
    {
        std::chrono::milliseconds due;
        std::function<void()> run;
    };
    std::chrono::milliseconds m_now{0};
    std::vector<Task> m_tasks;
};

// With both flags false the setup flow starts open, which the navigation and setup tests below
// rely on.
const SetupProgress notFinished{false, false};

} // namespace

TEST(DashboardSectionTest, CasesAndPageNames)
{
    const char* raw[] = {"home", "schedule", "report", "agents", "settings"};
    const char* titles[] = {"Home", "Schedule", "Report", "Agents", "Settings"};
    const char* symbols[] = {"house", "calendar", "chart.bar", "person.2", "gearshape"};
    const char* shortcuts[] = {"1", "2", "3", "4", "5"};
    // The loop is bounded by the section list while the expected texts are matched by position, so
    // a new or moved section needs the same change in all five arrays.
    for (std::size_t index = 0; index < allDashboardSections.size(); ++index) {
        const DashboardSection section = allDashboardSections[index];
        SCOPED_TRACE(raw[index]);
        EXPECT_EQ(rawValue(section), raw[index]);
        EXPECT_EQ(title(section), titles[index]);
        EXPECT_EQ(symbol(section), symbols[index]);
        EXPECT_EQ(shortcut(section), shortcuts[index]);
        EXPECT_EQ(dashboardSectionFromRaw(raw[index]), section);
        EXPECT_EQ(dashboardSectionFromPage(raw[index]), section);
    }
    // "stats" is accepted as a page name for the report but is not a raw value, so the two lookups
    // must stay separate. Both are exact about case, at least for the page name "Home".
    EXPECT_EQ(dashboardSectionFromPage("stats"), DashboardSection::report);
    EXPECT_FALSE(dashboardSectionFromRaw("stats").has_value());
    EXPECT_FALSE(dashboardSectionFromPage("Home").has_value());

    for (const char* sheet : {"coffeeBreak", "strike", "badges", "certificate", "overtimeNotice"}) {
        SCOPED_TRACE(sheet);
        // The assertion leaves the test before the optional is dereferenced on the next line.
        ASSERT_TRUE(dashboardSheetFromRaw(sheet).has_value());
        EXPECT_EQ(rawValue(*dashboardSheetFromRaw(sheet)), sheet);
    }
    EXPECT_FALSE(dashboardSheetFromRaw("CoffeeBreak").has_value());
}

TEST(DashboardUIStateTest, StartsFromStoredPreferencesWithoutWriting)
{
    struct Case
    {
        std::optional<std::variant<std::string, bool>> stored;
        DashboardSection expected;
    };
    // A stored page is used when it is an exact raw value. The others fall back to home: nothing
    // stored, the page name "stats", wrong case, an unknown word, and a boolean where text
    // belongs.
    const Case cases[] = {
        {std::nullopt, DashboardSection::home},           {std::string("agents"), DashboardSection::agents},
        {std::string("stats"), DashboardSection::home},   {std::string("Home"), DashboardSection::home},
        {std::string("nowhere"), DashboardSection::home}, {true, DashboardSection::home},
    };
    for (const Case& c : cases) {
        MemoryPreferences preferences;
        if (c.stored) {
            preferences.values["dashboardSection"] = *c.stored;
        }
        // Seeded directly into the map, so the count of writes stays at zero unless the
        // constructor saves something itself.
        preferences.values["sidebarCollapsed"] = true;
        FakeScheduler scheduler;
        const DashboardUIState state(notFinished, &preferences, scheduler);
        EXPECT_EQ(state.section(), c.expected);
        EXPECT_TRUE(state.sidebarCollapsed());
        EXPECT_EQ(preferences.writes, 0);
    }

    // A text under "sidebarCollapsed" is not a boolean.
    MemoryPreferences preferences;
    // The text "true" must not be converted: the sidebar stays expanded as if nothing were stored.
    // The remaining checks pin the other starting values of a new state.
    preferences.values["sidebarCollapsed"] = std::string("true");
    FakeScheduler scheduler;
    const DashboardUIState state(notFinished, &preferences, scheduler);
    EXPECT_FALSE(state.sidebarCollapsed());
    EXPECT_EQ(state.onboardingStep(), 1);
    EXPECT_FALSE(state.sheet().has_value());
    EXPECT_FALSE(state.toast().has_value());
    EXPECT_FALSE(state.agentSelection().has_value());
    EXPECT_FALSE(state.isVisible());
}

TEST(DashboardUIStateTest, OnboardingOpensUnlessFinished)
{
    FakeScheduler scheduler;
    // Either flag on its own is enough to keep the flow closed; it opens when both are false. The
    // null preferences also show that a state can be built without storage.
    EXPECT_TRUE(DashboardUIState(SetupProgress{false, false}, nullptr, scheduler).onboardingOpen());
    EXPECT_FALSE(DashboardUIState(SetupProgress{true, false}, nullptr, scheduler).onboardingOpen());
    EXPECT_FALSE(DashboardUIState(SetupProgress{false, true}, nullptr, scheduler).onboardingOpen());
}

TEST(DashboardUIStateTest, ObserversSeeTheNewValueAndEveryAssignment)
{
    MemoryPreferences preferences;
    FakeScheduler scheduler;
    DashboardUIState state(notFinished, &preferences, scheduler);
    std::vector<std::pair<DashboardUIState::Field, std::string>> seen;
    // Keep the returned subscription: resetting it further down is what ends the delivery.
    auto subscription = state.observe([&](DashboardUIState::Field field) {
        // Read back inside the callback: the value must already be stored (and saved).
        seen.emplace_back(field, std::string(rawValue(state.section())) + "/" +
                                     std::get<std::string>(preferences.values["dashboardSection"]));
    });

    state.setSection(DashboardSection::report);
    state.setSection(DashboardSection::report); // equal value: saved and announced again
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::pair(DashboardUIState::Field::section, std::string("report/report")));
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(preferences.writes, 2);

    // Starting from expanded, the first toggle stores true and the second false, so a toggle
    // writes the resulting value rather than removing the key.
    state.toggleSidebar();
    EXPECT_EQ(preferences.values["sidebarCollapsed"], (std::variant<std::string, bool>(true)));
    state.toggleSidebar();
    EXPECT_EQ(preferences.values["sidebarCollapsed"], (std::variant<std::string, bool>(false)));

    // isVisible tells nobody.
    const std::size_t before = seen.size();
    state.setIsVisible(true);
    EXPECT_TRUE(state.isVisible());
    EXPECT_EQ(seen.size(), before);

    // After the reset the callback must not run again, although the state itself lives on and
    // keeps changing.
    subscription.reset();
    state.setOnboardingStep(2);
    EXPECT_EQ(seen.size(), before);
}

TEST(DashboardUIStateTest, WithoutPreferencesNothingIsSavedButObserversHear)
{
    FakeScheduler scheduler;
    DashboardUIState state(notFinished, nullptr, scheduler);
    EXPECT_EQ(state.section(), DashboardSection::home);
    EXPECT_FALSE(state.sidebarCollapsed());
    int calls = 0;
    auto subscription = state.observe([&](DashboardUIState::Field) { ++calls; });
    // The flow is open at this point, so navigating makes two announcements: it closes the flow
    // and then changes the page. The sidebar toggle adds the third. A null preferences pointer
    // suppresses the saving, not the announcements.
    state.navigate(DashboardSection::settings);
    state.toggleSidebar();
    EXPECT_EQ(state.section(), DashboardSection::settings);
    EXPECT_FALSE(state.onboardingOpen());
    EXPECT_TRUE(state.sidebarCollapsed());
    EXPECT_EQ(calls, 3); // onboardingOpen, section, sidebarCollapsed
}

TEST(DashboardUIStateTest, ToastStaysUntilThreePointFourSecondsAfterTheLatestShow)
{
    FakeScheduler scheduler;
    DashboardUIState state(notFinished, nullptr, scheduler);
    // On the fake clock the first timer is due at 3400 ms. The second message is shown at 1000 ms,
    // so its timer is due at 4400 ms.
    state.show("First");
    scheduler.advance(1000ms);
    state.show("Second");
    EXPECT_EQ(state.toast(), "Second");

    // The first timer fires at 3.4 s and must not clear the newer message.
    scheduler.advance(2400ms);
    EXPECT_EQ(state.toast(), "Second");
    scheduler.advance(999ms);
    EXPECT_EQ(state.toast(), "Second");
    scheduler.advance(1ms);
    EXPECT_FALSE(state.toast().has_value());
    // Both timers have run and neither scheduled a successor; the outdated one was left to expire
    // rather than being replaced.
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST(DashboardUIStateTest, ToastTimerAfterTheStateIsGoneDoesNothing)
{
    FakeScheduler scheduler;
    {
        // The inner scope destroys the state while its timer is still held by the scheduler, which
        // must therefore be declared outside. 4000 ms is past the 3400 ms due time, so the task
        // does run.
        DashboardUIState state(notFinished, nullptr, scheduler);
        state.show("Bye");
    }
    scheduler.advance(4000ms); // must not touch freed memory (checked under the sanitizers)
    SUCCEED();
}

TEST(DashboardUIStateTest, SetupFlow)
{
    MemoryPreferences preferences;
    FakeScheduler scheduler;
    DashboardUIState state(notFinished, &preferences, scheduler);
    // Starting on another page makes the later move to home visible, and step 3 gives the replay
    // below a step to go back from.
    state.setSection(DashboardSection::agents);
    state.setOnboardingStep(3);

    // The observer and the action write to one list, so the list shows how the stored result and
    // the state changes follow each other.
    std::vector<std::string> order;
    auto subscription = state.observe([&](DashboardUIState::Field field) {
        if (field == DashboardUIState::Field::onboardingOpen) {
            order.push_back("closed");
        } else if (field == DashboardUIState::Field::section) {
            order.push_back(std::string(rawValue(state.section())));
        }
    });
    DashboardActions actions;
    std::optional<bool> recorded;
    actions.finishSetup = [&](bool skipped) {
        recorded = skipped;
        order.push_back("store");
    };
    // The result is handed to the action first, while the flow is still open; then the flow closes
    // and the page goes home. The skipped flag is passed through unchanged.
    state.finishSetup(true, actions);
    EXPECT_EQ(recorded, true);
    EXPECT_EQ(order, (std::vector<std::string>{"store", "closed", "home"}));
    EXPECT_FALSE(state.onboardingOpen());
    EXPECT_EQ(std::get<std::string>(preferences.values["dashboardSection"]), "home");

    // An unbound action table still closes the flow.
    state.setOnboardingOpen(true);
    // The finishSetup entry is unset here, so closing the flow must not depend on an action being
    // there or on what it answers.
    state.finishSetup(false, DashboardActions{});
    EXPECT_FALSE(state.onboardingOpen());

    state.setSection(DashboardSection::report);
    // Replaying opens the flow at step 1 and, unlike finishing it, leaves the page where it was.
    state.replaySetup();
    EXPECT_TRUE(state.onboardingOpen());
    EXPECT_EQ(state.onboardingStep(), 1);
    EXPECT_EQ(state.section(), DashboardSection::report);
}

TEST(DashboardUIStateTest, AgentSelectionFollowsDetectionUntilTheUserPicks)
{
    FakeScheduler scheduler;
    DashboardUIState state(notFinished, nullptr, scheduler);

    // Here agents holds no value at all, which differs from a scan that found none; the selection
    // is empty rather than an error.
    const IntegrationInfo neverScanned;
    EXPECT_TRUE(state.selectedAgents(neverScanned).empty());

    IntegrationInfo claudeOnly;
    claudeOnly.agents = std::map<AgentID, AgentInfo>{{AgentID::claude, AgentInfo{}}};
    claudeOnly.agents->at(AgentID::claude).detected = true;
    IntegrationInfo both = claudeOnly;
    // Copies the detected Claude entry under Codex, so both agents count as detected.
    both.agents->emplace(AgentID::codex, claudeOnly.agents->at(AgentID::claude));

    EXPECT_EQ(state.selectedAgents(claudeOnly), std::vector<AgentID>{AgentID::claude});
    EXPECT_EQ(state.selectedAgents(both), (std::vector<AgentID>{AgentID::claude, AgentID::codex}));

    // With no pick made yet, the change starts from the detected agents: {claude} plus codex gives
    // both. Had it started from an empty set, Claude would silently drop out of the selection.
    state.setSelected(AgentID::codex, true, claudeOnly);
    EXPECT_EQ(state.agentSelection(), (std::set<AgentID>{AgentID::claude, AgentID::codex}));

    // An explicit empty pick wins over detection.
    state.setSelected(AgentID::claude, false, both);
    state.setSelected(AgentID::codex, false, both);
    ASSERT_TRUE(state.agentSelection().has_value());
    EXPECT_TRUE(state.selectedAgents(both).empty());
}

TEST(DashboardActionsTest, UnsetEntriesDoNothing)
{
    DashboardActions actions;
    // Calling an empty std::function throws std::bad_function_call; these entries have to check
    // first, so callers need no test of their own.
    actions.saveSchedule(tarnwell::core::QuorinSchedule{});
    actions.togglePause();
    actions.overtime(30);
    actions.integration(tarnwell::core::EngineCommand::doctor, {"claude"});
    actions.dismissMigrationNotice(AgentID::codex);
    actions.uninstall();
    // Calling an unset entry does not bind it, and it can still be tested for being set.
    EXPECT_FALSE(static_cast<bool>(actions.uninstall));

    // An entry set to an empty function is as harmless as one never set.
    actions.snooze = std::function<void()>();
    actions.snooze();

    std::vector<std::string> calls;
    // Designated initializers must follow the order in which the members are declared, so a new
    // entry has to go in its declared place. Entries left out, such as togglePause, stay unset.
    DashboardActions bound{
        .saveSchedule = [&](const tarnwell::core::QuorinSchedule& s) { calls.push_back("save " + s.start); },
        .overtime = [&](int minutes) { calls.push_back("overtime " + std::to_string(minutes)); },
        .integration =
            [&](tarnwell::core::EngineCommand command, const std::vector<std::string>& agents) {
                calls.push_back(std::string(tarnwell::core::engineCommandName(command)) + " " + agents.at(0));
            },
        .dismissMigrationNotice = [&](AgentID agent) { calls.push_back(std::string(rawValue(agent))); },
    };
    bound.saveSchedule(tarnwell::core::QuorinSchedule{});
    // Zero is passed on as it is, not treated as a missing argument.
    bound.overtime(0);
    bound.integration(tarnwell::core::EngineCommand::connect, {"codex"});
    bound.dismissMigrationNotice(AgentID::claude);
    bound.togglePause();
    // "09:00" is the start of a default schedule. The togglePause call leaves no trace because
    // nothing is bound to it.
    EXPECT_EQ(calls, (std::vector<std::string>{"save 09:00", "overtime 0", "connect codex", "claude"}));
}

TEST(DashboardActionsTest, SavingActionsAnswerWhetherTheyWereCarriedOut)
{
    DashboardActions actions;
    // Unset, or set to an empty function: nothing happened.
    EXPECT_FALSE(actions.togglePause());
    // Emptiness has to survive the assignment. If the empty function were wrapped in another
    // callable, the entry would look set and the call would throw.
    actions.snooze = std::function<bool()>();
    EXPECT_FALSE(actions.snooze());
    EXPECT_FALSE(static_cast<bool>(actions.snooze));

    // A function's own answer is passed on; one that answers nothing counts as done.
    bool saved = false;
    // Captured by reference, so changing saved below changes the answer without binding the entry
    // again.
    actions.togglePause = [&saved] { return saved; };
    EXPECT_FALSE(actions.togglePause());
    saved = true;
    EXPECT_TRUE(actions.togglePause());
    int calls = 0;
    // This function returns nothing, yet the entry must answer true; callers that ask whether the
    // action was carried out would otherwise see a failure.
    actions.snooze = [&calls] { ++calls; };
    EXPECT_TRUE(actions.snooze());
    EXPECT_EQ(calls, 1);
}

} // namespace tarnwell::testing
