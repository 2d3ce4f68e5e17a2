#pragma once
// One agent's card on the Agents page: its icon, name and tone label; the button that connects
// it (or reconnects it to repair); a menu to disconnect it when there is something to remove; the
// card's explanation or, after the engine updated the agent's hooks while the agent is waiting,
// the follow-up note with "Dismiss"; when the last policy check arrived; the agent's launcher
// warning; and "Details" (last allowed request, version, executable). Every text from the engine
// or the agent is plain text. While an engine command runs, the connect and disconnect controls
// are disabled; invalid saved data also disables connecting.

#include "ui-model/AgentCardPresentation.h"
#include "ui-model/Models.h"
#include "ui/widgets/CardFrame.h"

class QMenu;
class QAction;

namespace tarnwell::ui {

class Disclosure;
class QuorinButton;
class SelectableLabel;
class TextLabel;
class ToneLabel;

class AgentCard : public CardFrame
{
    Q_OBJECT

public:
    explicit AgentCard(uimodel::AgentID agent, QWidget* parent = nullptr);

    // The card's presentation and the agent's report from the same snapshot; keeps the actions.
    void setModel(const uimodel::AgentCardPresentation& card, const uimodel::AgentInfo& info,
                  const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);

    [[nodiscard]] uimodel::AgentID agent() const { return m_agent; }
    [[nodiscard]] ToneLabel* toneLabel() const { return m_tone; }
    [[nodiscard]] QuorinButton* primaryButton() const { return m_primary; }
    [[nodiscard]] QuorinButton* moreButton() const { return m_more; }
    [[nodiscard]] QMenu* moreMenu() const { return m_menu; }
    [[nodiscard]] QAction* disconnectAction() const { return m_disconnect; }
    [[nodiscard]] QWidget* migrationPanel() const { return m_migration; }
    [[nodiscard]] QuorinButton* dismissButton() const { return m_dismiss; }
    [[nodiscard]] Disclosure* details() const { return m_details; }

private:
    void connectAgent();
    void disconnectAgent();

    uimodel::AgentID m_agent;
    uimodel::DashboardActions m_actions;
    ToneLabel* m_tone;
    QuorinButton* m_primary;
    QuorinButton* m_more;
    QMenu* m_menu;
    QAction* m_disconnect;
    QWidget* m_migration;
    QuorinButton* m_dismiss;
    TextLabel* m_explanation;
    TextLabel* m_checkLine;
    TextLabel* m_launcherWarning;
    Disclosure* m_details;
    TextLabel* m_lastAllowed;
    QWidget* m_versionRow;
    TextLabel* m_version;
    QWidget* m_executableRow;
    SelectableLabel* m_executable;
};

} // namespace tarnwell::ui
