#pragma once
// The first onboarding step, "Connect agents": which agents Tarnwell found and which of them to
// connect. From the top: a line on what is looked for with the scan button, a row per agent
// (Claude Code, then Codex, both always shown) with its checkbox, its explanation and its status,
// the engine's error and the invalid-data reason as notices when there are any, and a note on
// what connecting changes; beside it (below it when narrow) the mascot with the promise. The
// checkboxes pick the agents through the shared UI state; the flow's primary button connects.

#include "ui-model/DashboardUIState.h"
#include "ui-model/Models.h"

#include <QWidget>
#include <array>

namespace tarnwell::ui {

class Notice;
class ScanButton;
class AdaptiveBoxLayout;
class ToneLabel;

class ConnectStep : public QWidget
{
    Q_OBJECT

public:
    // `ui` must outlive the step.
    explicit ConnectStep(uimodel::DashboardUIState& ui, QWidget* parent = nullptr);

    // The snapshot and the current pick (from the UI state); keeps copies.
    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);

    [[nodiscard]] ScanButton* scanButton() const { return m_scan; }
    // The agent's checkbox (its accessible name is the agent's name).
    [[nodiscard]] QWidget* toggle(uimodel::AgentID agent) const;
    [[nodiscard]] ToneLabel* toneLabel(uimodel::AgentID agent) const;
    [[nodiscard]] Notice* errorNotice() const { return m_errorNotice; }
    [[nodiscard]] Notice* reasonNotice() const { return m_reasonNotice; }
    [[nodiscard]] AdaptiveBoxLayout* columns() const { return m_columns; }

    // The error notice's text: the engine's error, or a sentence saying it gave none.
    [[nodiscard]] static QString errorText(const std::string& error);

private:
    class AgentToggle;

    uimodel::DashboardUIState& m_ui;
    uimodel::IntegrationInfo m_integration;
    ScanButton* m_scan;
    std::array<AgentToggle*, 2> m_toggles{};
    std::array<ToneLabel*, 2> m_tones{};
    Notice* m_errorNotice;
    Notice* m_reasonNotice;
    AdaptiveBoxLayout* m_columns = nullptr;
};

} // namespace tarnwell::ui
