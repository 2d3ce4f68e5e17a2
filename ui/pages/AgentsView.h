#pragma once
// The Agents page: where the user connects Claude Code and Codex to the policy engine, sees
// whether each agent's hooks really report in, disconnects one, scans again (also Ctrl+R), runs
// the engine's self-test, and finds the guarded launcher command for Codex versions without
// hooks. Engine failures and invalid saved data show as notices above the cards. Everything goes
// through DashboardActions::integration with the agents' keys.

#include "ui/shell/DashboardPage.h"

#include <array>
#include <string>
#include <string_view>

namespace tarnwell::ui {

class AgentCard;
class Disclosure;
class Notice;
class PageHeader;
class ScanButton;
class SelectableLabel;
class SetupCheck;

class AgentsView : public DashboardPage
{
    Q_OBJECT

public:
    explicit AgentsView(PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;
    // Ctrl+R: scans, unless an engine command is running.
    void refreshRequested() override;

    // The error notice's text: the engine's error, or a fallback sentence when the error is empty
    // (a failed command without output), then " Choose Scan again to retry.".
    [[nodiscard]] static QString errorText(const std::string& error);
    // The guarded launcher for the data folder as shown ("~/.config/tarnwell" gives
    // "~/.config/tarnwell/tarnwell run -- codex"); the part after "~/" is quoted for the shell when
    // it needs to be, and "~/" stays outside the quotes so the shell still expands it.
    [[nodiscard]] static std::string launcherCommand(std::string_view dataPath);

    [[nodiscard]] ScanButton* scanButton() const { return m_scan; }
    [[nodiscard]] Notice* stateNotice() const { return m_stateNotice; }
    [[nodiscard]] Notice* errorNotice() const { return m_errorNotice; }
    [[nodiscard]] AgentCard* card(uimodel::AgentID agent) const
    {
        return m_cards[static_cast<std::size_t>(agent)];
    }
    [[nodiscard]] SetupCheck* setupCheck() const { return m_setupCheck; }
    [[nodiscard]] Disclosure* launcher() const { return m_launcher; }
    [[nodiscard]] SelectableLabel* launcherCommandLabel() const { return m_command; }

private:
    PageHeader* m_header;
    ScanButton* m_scan;
    Notice* m_stateNotice;
    Notice* m_errorNotice;
    std::array<AgentCard*, 2> m_cards{};
    SetupCheck* m_setupCheck;
    Disclosure* m_launcher;
    SelectableLabel* m_command;
};

} // namespace tarnwell::ui
