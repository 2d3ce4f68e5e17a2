#pragma once
// The buttons of the status panel: the main action (filled red, answers Return) and the others
// (outlined, for a dark or a light panel), in a row when they fit at their natural widths and
// otherwise in a column, leading-aligned. The overtime pass is a menu of 15, 30 and 60 minutes.
// Which actions appear comes from the status presentation; the panel hands them over with each
// snapshot, and the buttons are kept and reused, never rebuilt per snapshot.
//
// Pausing opens the strike sheet and snoozing confirms with a toast, but only once the store
// reports that the change was saved: a failed save keeps the store's own failure toast in view
// and shows no sheet that would claim the agents are paused.

#include "ui-model/DashboardUIState.h"
#include "ui-model/Models.h"
#include "ui-model/StatusPresentation.h"

#include <QWidget>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QMenu;

namespace tarnwell::ui {

class AdaptiveBoxLayout;
class QuorinButton;

class StatusActions : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* snoozeToast = "Break reminder snoozed for 5 minutes.";
    static constexpr const char* overtimeHelp =
        "Lifts schedule, budget and break-due blocks for a recorded period. Up to three a day.";

    StatusActions(uimodel::DashboardUIState& ui, QWidget* parent = nullptr);

    void setStatus(const uimodel::StatusPresentation& status, const uimodel::DashboardActions& actions,
                   bool dark);

    // Carries out one action (every button calls it; the overtime menu's items call the
    // overtime action directly).
    void perform(uimodel::StatusAction action);

    // What Return presses: the primary button; else the first secondary one unless that is the
    // overtime menu; else nothing.
    [[nodiscard]] QAbstractButton* defaultButton() const;
    [[nodiscard]] QuorinButton* primaryButton() const { return m_primary; }
    // The button shown for a secondary action of that kind, or null.
    [[nodiscard]] QuorinButton* button(uimodel::StatusAction::Kind kind) const;
    [[nodiscard]] QMenu* overtimeMenu() const { return m_overtimeMenu; }
    [[nodiscard]] bool isRow() const;

private:
    QuorinButton* secondaryButton(uimodel::StatusAction::Kind kind);
    void arrange(const std::vector<QuorinButton*>& order);

    uimodel::DashboardUIState& m_ui;
    uimodel::DashboardActions m_actions;
    AdaptiveBoxLayout* m_layout;
    QuorinButton* m_primary;
    std::optional<uimodel::StatusAction> m_primaryAction;
    std::vector<uimodel::StatusAction> m_secondary;
    // One outlined button per kind, made the first time the kind is offered and kept.
    std::map<uimodel::StatusAction::Kind, QuorinButton*> m_buttons;
    QMenu* m_overtimeMenu = nullptr;
    std::vector<QuorinButton*> m_order;
};

} // namespace tarnwell::ui
