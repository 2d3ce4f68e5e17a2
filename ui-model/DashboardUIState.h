#pragma once
// What the dashboard window shows that is not the user's data: the page in front, the onboarding
// flow and its step, the open sheet, the toast, the agents picked during onboarding, the
// sidebar's state and whether the window is on screen. One instance per run, made by the store
// and shared by every view. Only the page and the sidebar's state outlive the process, through
// the injected Preferences; the toast clears itself through the injected Scheduler. Main thread
// only: the views, the store and the toast timer all run there.

#include "ui-model/Models.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::uimodel {

// The user's preference store (the application backs it with its settings file).
class Preferences
{
public:
    virtual ~Preferences() = default;
    // The text stored under key; no value when nothing or something else is stored there.
    [[nodiscard]] virtual std::optional<std::string> string(std::string_view key) const = 0;
    // The boolean stored under key; no value when nothing or something else is stored there.
    [[nodiscard]] virtual std::optional<bool> boolean(std::string_view key) const = 0;
    virtual void setString(std::string_view key, const std::string& value) = 0;
    virtual void setBoolean(std::string_view key, bool value) = 0;
};

// A single-shot timer on the main thread (the application backs it with its event loop's timer).
class Scheduler
{
public:
    virtual ~Scheduler() = default;
    // Runs task once on the main thread after delay. The task may outlive its requester, so it
    // must check for itself whether it still has anything to do.
    virtual void after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

class DashboardUIState final
{
public:
    // The fields whose changes are announced; isVisible is not one of them.
    enum class Field
    {
        section,
        onboardingOpen,
        onboardingStep,
        sheet,
        toast,
        agentSelection,
        sidebarCollapsed
    };

    // Keys in the preference store.
    static constexpr std::string_view sectionKey = "dashboardSection";
    static constexpr std::string_view sidebarCollapsedKey = "sidebarCollapsed";
    // How long a toast stays after the latest show().
    static constexpr std::chrono::milliseconds toastDuration{3400};

    // Ends an observation when destroyed (or reset); harmless after the state is gone.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset();

    private:
        friend class DashboardUIState;
        using Observers = std::map<std::uint64_t, std::function<void(Field)>>;
        Subscription(std::weak_ptr<Observers> observers, std::uint64_t id)
            : m_observers(std::move(observers)), m_id(id)
        {
        }
        std::weak_ptr<Observers> m_observers;
        std::uint64_t m_id = 0;
    };

    // Starts on the stored page ("home" when none or an unknown text is stored) with the stored
    // sidebar state (expanded when none is stored), and with the onboarding open unless it was
    // completed or skipped. Writes nothing. Without preferences nothing is read or saved.
    // Both the preferences and the scheduler must outlive this object.
    DashboardUIState(const SetupProgress& setup, Preferences* preferences, Scheduler& scheduler);
    DashboardUIState(const DashboardUIState&) = delete;
    DashboardUIState& operator=(const DashboardUIState&) = delete;

    // Calls observer after every assignment to an announced field, also of an equal value. The
    // value is already stored when the observer runs.
    [[nodiscard]] Subscription observe(std::function<void(Field)> observer);

    [[nodiscard]] DashboardSection section() const { return m_section; }
    [[nodiscard]] bool onboardingOpen() const { return m_onboardingOpen; }
    [[nodiscard]] int onboardingStep() const { return m_onboardingStep; } // counted from 1
    [[nodiscard]] const std::optional<DashboardSheet>& sheet() const { return m_sheet; }
    [[nodiscard]] const std::optional<std::string>& toast() const { return m_toast; }
    // No value until the user changes the onboarding's pick.
    [[nodiscard]] const std::optional<std::set<AgentID>>& agentSelection() const { return m_agentSelection; }
    [[nodiscard]] bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    [[nodiscard]] bool isVisible() const { return m_isVisible; }

    // Also saves the page under "dashboardSection", every time.
    void setSection(DashboardSection section);
    void setOnboardingOpen(bool open);
    void setOnboardingStep(int step);
    void setSheet(std::optional<DashboardSheet> sheet);
    // Sets the text without a timer; show() is the way to put up a message that clears itself.
    void setToast(std::optional<std::string> toast);
    void setAgentSelection(std::optional<std::set<AgentID>> selection);
    // Also saves the state under "sidebarCollapsed", every time.
    void setSidebarCollapsed(bool collapsed);
    // Set by the window as it comes on and leaves the screen; tells nobody.
    void setIsVisible(bool visible) { m_isVisible = visible; }

    // Closes the onboarding, then shows the page.
    void navigate(DashboardSection section);
    void toggleSidebar();
    // Shows message; it stays until toastDuration after the latest call, and an earlier call's
    // timer never clears a later message.
    void show(std::string message);
    // Back to the first onboarding step, then opens the onboarding; page and pick stay.
    void replaySetup();
    // Calls the store's finishSetup first, then closes the onboarding and shows the Home page,
    // also when the store could not save the progress.
    void finishSetup(bool skipped, const DashboardActions& actions);
    // The explicit pick once there is one, else the detected agents; in AgentID order.
    [[nodiscard]] std::vector<AgentID> selectedAgents(const IntegrationInfo& integration) const;
    // Starts from selectedAgents, adds or removes the agent, and keeps the result as the pick.
    void setSelected(AgentID agent, bool selected, const IntegrationInfo& integration);

private:
    void notify(Field field);

    DashboardSection m_section = DashboardSection::home;
    bool m_onboardingOpen = true;
    int m_onboardingStep = 1;
    std::optional<DashboardSheet> m_sheet;
    std::optional<std::string> m_toast;
    std::optional<std::set<AgentID>> m_agentSelection;
    bool m_sidebarCollapsed = false;
    bool m_isVisible = false;
    Preferences* m_preferences;
    Scheduler& m_scheduler;
    // Each show() gets a number; a timer clears the toast only when its number is still the
    // latest, which stands in for cancelling the earlier timer.
    std::uint64_t m_toastGeneration = 0;
    // Expires with this object, so a timer that fires later touches nothing.
    std::shared_ptr<DashboardUIState*> m_self;
    std::shared_ptr<Subscription::Observers> m_observers;
    std::uint64_t m_nextObserverId = 1;
};

} // namespace tarnwell::uimodel
