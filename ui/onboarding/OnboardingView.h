#pragma once
// The first-run flow the window shows in place of its pages while the onboarding is open: a
// header with the mark, "Welcome to Tarnwell" and "Set up later"; the step row, the step's title
// and its content (connect the agents, set the schedule, check the setup) in a scrolling column;
// and a footer with "Back" (or a note on step 1) and the primary button. The step and the agent
// pick live in the shared UI state; the flow keeps only the last snapshot.
//
// The primary button (Return) connects the picked agents while any of them is not connected yet,
// else moves on, and on the last step finishes the setup and opens Home. "Set up later" and
// Escape leave the flow from any step, recorded as skipped.

#include "ui-model/DashboardUIState.h"
#include "ui/shell/DashboardPage.h"

#include <QStringList>
#include <string>
#include <vector>

class QScrollArea;

namespace tarnwell::ui {

class BoundariesStep;
class CheckStep;
class ConnectStep;
class QuorinButton;
class StepIndicator;
class TextLabel;

class OnboardingView : public DashboardPage
{
    Q_OBJECT

public:
    // What the footer shows for a step, a scan result and the pick.
    struct Footer
    {
        std::vector<uimodel::AgentID> configured; // the connected agents, in AgentID order
        bool needsConnection = false;             // step 1 with a picked agent not connected
        QString primaryTitle;
        bool primaryEnabled = true;
        bool showsBack = false;
        QString note; // on step 1 only
    };

    explicit OnboardingView(PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;
    [[nodiscard]] QAbstractButton* defaultButton() const override;
    // Leaves the flow as skipped.
    bool escapePressed() override;
    // Ctrl+R scans while the connect step shows.
    void refreshRequested() override;

    [[nodiscard]] static Footer footer(int step, const uimodel::IntegrationInfo& integration,
                                       const std::vector<uimodel::AgentID>& selected);
    // The title of a step (from 1); a step outside 1 to 3 takes the nearest one's.
    [[nodiscard]] static QString title(int step);

    [[nodiscard]] StepIndicator* stepIndicator() const { return m_steps; }
    [[nodiscard]] TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] QuorinButton* primaryButton() const { return m_primary; }
    [[nodiscard]] QuorinButton* backButton() const { return m_back; }
    [[nodiscard]] QuorinButton* laterButton() const { return m_later; }
    [[nodiscard]] TextLabel* noteLabel() const { return m_note; }
    [[nodiscard]] ConnectStep* connectStep() const { return m_connect; }
    [[nodiscard]] BoundariesStep* boundariesStep() const { return m_boundaries; }
    [[nodiscard]] CheckStep* checkStep() const { return m_check; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void next();
    void back();
    void skip();

    uimodel::DashboardModel m_model;
    uimodel::DashboardActions m_actions;
    uimodel::DashboardUIState::Subscription m_subscription;
    int m_shownStep = 0;

    QuorinButton* m_later;
    QScrollArea* m_scroll;
    StepIndicator* m_steps;
    TextLabel* m_title;
    ConnectStep* m_connect;
    BoundariesStep* m_boundaries;
    CheckStep* m_check;
    TextLabel* m_note;
    QuorinButton* m_back;
    QuorinButton* m_primary;
};

} // namespace tarnwell::ui
