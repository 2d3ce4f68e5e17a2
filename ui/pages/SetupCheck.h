#pragma once
// The card that runs the policy engine's self-test ("verify") and shows its last result: the
// title "Test policy engine", a result line (what the test does, passed in green, or failed in
// red) and a "Run test" / "Test again" button. The button is disabled while any engine command
// runs and while no engine copy is installed ("Connect an agent first"). Used on the Agents page
// and in onboarding's last step.

#include "ui-model/Models.h"
#include "ui/widgets/CardFrame.h"

namespace tarnwell::ui {

class QuorinButton;
class SymbolView;
class TextLabel;

class SetupCheck : public CardFrame
{
    Q_OBJECT

public:
    explicit SetupCheck(QWidget* parent = nullptr);

    // Reads the self-test result, busy and whether the engine copy exists; keeps the actions.
    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);

    [[nodiscard]] QuorinButton* button() const { return m_button; }
    [[nodiscard]] TextLabel* resultLabel() const { return m_result; }
    [[nodiscard]] SymbolView* resultSymbol() const { return m_resultSymbol; }

private:
    void runTest();

    uimodel::DashboardActions m_actions;
    TextLabel* m_title;
    SymbolView* m_resultSymbol;
    TextLabel* m_result;
    QuorinButton* m_button;
};

} // namespace tarnwell::ui
