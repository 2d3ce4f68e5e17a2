/*
 * Holds the window's shared state and tells observers about changes. The setters follow one path:
 * store the value, save it if it is a kept preference, then call notify. The composite operations,
 * such as navigate and finishSetup, are built from those setters, so observers hear of each step
 * separately and the order of the steps is visible to them. Subscriptions and toast timers hold
 * only weak pointers to this object's data, which lets either outlive it.
 */
#include "ui-model/DashboardUIState.h"

#include <utility>

namespace tarnwell::uimodel {

DashboardUIState::Subscription& DashboardUIState::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // The observation held so far must end first; once m_id is overwritten, nothing could
        // remove its observer from the map.
        reset();
        m_observers = std::move(other.m_observers);
        m_id = other.m_id;
        other.m_observers.reset();
    }
    return *this;
}

void DashboardUIState::Subscription::reset()
{
    // A second call finds the pointer empty and does nothing, as does a call after the state has
    // been destroyed.
    if (const auto observers = m_observers.lock()) {
        observers->erase(m_id);
    }
    m_observers.reset();
}

DashboardUIState::DashboardUIState(const SetupProgress& setup, Preferences* preferences, Scheduler& scheduler)
    : m_preferences(preferences), m_scheduler(scheduler), m_self(std::make_shared<DashboardUIState*>(this)),
      m_observers(std::make_shared<Subscription::Observers>())
{
    // The members are assigned directly because the setters would write the values just read back
    // to the preferences.
    if (m_preferences != nullptr) {
        if (const auto stored = m_preferences->string(sectionKey)) {
            // Only exact raw values: "stats" is a page name for the menu, not a stored page.
            m_section = dashboardSectionFromRaw(*stored).value_or(DashboardSection::home);
        }
        m_sidebarCollapsed = m_preferences->boolean(sidebarCollapsedKey).value_or(false);
    }
    m_onboardingOpen = !setup.finished();
}

DashboardUIState::Subscription DashboardUIState::observe(std::function<void(Field)> observer)
{
    // Ids only grow and are not reused, so an old subscription cannot erase a newer observer, and
    // the map's order makes notify call observers in the order they subscribed.
    const std::uint64_t id = m_nextObserverId++;
    (*m_observers)[id] = std::move(observer);
    return Subscription(m_observers, id);
}

void DashboardUIState::notify(Field field)
{
    // A copy, so that an observer may subscribe, unsubscribe or assign fields while we call.
    const Subscription::Observers observers = *m_observers;
    // An observer added during this round is not in the copy and first hears of the next change.
    for (const auto& [id, observer] : observers) {
        // Skip an observer that an earlier one removed meanwhile.
        if (m_observers->contains(id) && observer) {
            observer(field);
        }
    }
}

void DashboardUIState::setSection(DashboardSection section)
{
    m_section = section;
    if (m_preferences != nullptr) {
        m_preferences->setString(sectionKey, std::string(rawValue(m_section)));
    }
    notify(Field::section);
}

void DashboardUIState::setOnboardingOpen(bool open)
{
    m_onboardingOpen = open;
    notify(Field::onboardingOpen);
}

void DashboardUIState::setOnboardingStep(int step)
{
    m_onboardingStep = step;
    notify(Field::onboardingStep);
}

void DashboardUIState::setSheet(std::optional<DashboardSheet> sheet)
{
    m_sheet = sheet;
    notify(Field::sheet);
}

void DashboardUIState::setToast(std::optional<std::string> toast)
{
    m_toast = std::move(toast);
    notify(Field::toast);
}

void DashboardUIState::setAgentSelection(std::optional<std::set<AgentID>> selection)
{
    m_agentSelection = std::move(selection);
    notify(Field::agentSelection);
}

void DashboardUIState::setSidebarCollapsed(bool collapsed)
{
    m_sidebarCollapsed = collapsed;
    if (m_preferences != nullptr) {
        m_preferences->setBoolean(sidebarCollapsedKey, m_sidebarCollapsed);
    }
    notify(Field::sidebarCollapsed);
}

void DashboardUIState::navigate(DashboardSection section)
{
    // Closing comes first, so an observer told of the new page already finds the onboarding
    // closed.
    setOnboardingOpen(false);
    setSection(section);
}

void DashboardUIState::toggleSidebar()
{
    setSidebarCollapsed(!m_sidebarCollapsed);
}

void DashboardUIState::show(std::string message)
{
    // With toasts shown at 0 ms and 2000 ms, the numbers are 1 and 2. The first timer fires at
    // 3400 ms, finds 2 and leaves the text; the second clears it at 5400 ms. Text put up through
    // setToast takes no number, so a pending timer still clears it.
    const std::uint64_t generation = ++m_toastGeneration;
    setToast(std::move(message));
    m_scheduler.after(toastDuration, [self = std::weak_ptr<DashboardUIState*>(m_self), generation] {
        const auto alive = self.lock();
        if (!alive) {
            return; // the state is gone: nothing to clear
        }
        DashboardUIState& state = **alive;
        if (state.m_toastGeneration == generation) {
            state.setToast(std::nullopt);
        }
    });
}

void DashboardUIState::replaySetup()
{
    // The step is reset before opening, so observers of the opening already read step 1.
    setOnboardingStep(1);
    setOnboardingOpen(true);
}

void DashboardUIState::finishSetup(bool skipped, const DashboardActions& actions)
{
    actions.finishSetup(skipped);
    setOnboardingOpen(false);
    setSection(DashboardSection::home);
}

std::vector<AgentID> DashboardUIState::selectedAgents(const IntegrationInfo& integration) const
{
    std::vector<AgentID> agents;
    for (const AgentID agent : allAgentIDs) {
        // An explicit but empty pick is still a pick: it selects no agent and does not fall back
        // to the detected ones.
        const bool selected =
            m_agentSelection ? m_agentSelection->contains(agent) : integration.agent(agent).detected;
        if (selected) {
            agents.push_back(agent);
        }
    }
    return agents;
}

void DashboardUIState::setSelected(AgentID agent, bool selected, const IntegrationInfo& integration)
{
    // The first change turns the detected agents into an explicit pick. If one agent is detected
    // and the user adds another, both are stored, and later scans no longer alter the selection.
    const std::vector<AgentID> current = selectedAgents(integration);
    std::set<AgentID> selection(current.begin(), current.end());
    if (selected) {
        selection.insert(agent);
    } else {
        selection.erase(agent);
    }
    setAgentSelection(std::move(selection));
}

} // namespace tarnwell::uimodel
