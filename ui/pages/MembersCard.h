#pragma once
// The Home page's "Quorin members" card: a line per agent (its symbol, its name and its tone
// label) and, while no agent is protected, a hint and a "Connect agents" button; a "Manage" link
// leads to the Agents page.

#include "ui-model/AgentCardPresentation.h"
#include "ui-model/DashboardUIState.h"
#include "ui-model/Models.h"
#include "ui/pages/HomeCard.h"

#include <array>

namespace tarnwell::ui {

class QuorinButton;
class TextLabel;
class ToneLabel;

class MembersCard : public HomeCard
{
    Q_OBJECT

public:
    static constexpr int minimumCardWidth = 220;

    explicit MembersCard(QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model);

    [[nodiscard]] ToneLabel* toneLabel(uimodel::AgentID agent) const;
    [[nodiscard]] QuorinButton* connectButton() const { return m_connect; }
    [[nodiscard]] TextLabel* hint() const { return m_hint; }

private:
    std::array<ToneLabel*, 2> m_tones{};
    TextLabel* m_hint;
    QuorinButton* m_connect;
};

} // namespace tarnwell::ui
