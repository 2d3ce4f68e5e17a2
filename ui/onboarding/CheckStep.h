#pragma once
// The last onboarding step, "Check setup": each agent's status (its explanation when connected,
// otherwise that it can be connected later from Agents), the engine self-test card, and beside it
// (below it when narrow) "Your agreement", the schedule read back in four rows.

#include "ui-model/Models.h"

#include <QWidget>
#include <array>

namespace tarnwell::ui {

class SetupCheck;
class AdaptiveBoxLayout;
class TextLabel;
class ToneLabel;

class CheckStep : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::size_t summaryRows = 4;

    explicit CheckStep(QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);

    [[nodiscard]] ToneLabel* toneLabel(uimodel::AgentID agent) const;
    [[nodiscard]] TextLabel* explanation(uimodel::AgentID agent) const;
    [[nodiscard]] SetupCheck* setupCheck() const { return m_setupCheck; }
    [[nodiscard]] AdaptiveBoxLayout* columns() const { return m_columns; }

private:
    std::array<ToneLabel*, 2> m_tones{};
    std::array<TextLabel*, 2> m_explanations{};
    SetupCheck* m_setupCheck;
    std::array<TextLabel*, summaryRows> m_rowTitles{};
    std::array<TextLabel*, summaryRows> m_rowValues{};
    AdaptiveBoxLayout* m_columns = nullptr;
};

} // namespace tarnwell::ui
