#pragma once
// The Home page: the status panel on top, the notice of a change made outside Tarnwell when
// there is one since the last dismissal, and the three cards (agreement, members, pins) with
// their links to the Schedule and Agents pages and the badges sheet. Built once when Home comes
// into view; every snapshot updates it in place.

#include "ui/shell/DashboardPage.h"

namespace tarnwell::ui {

class AgreementCard;
class HomeCardsLayout;
class MembersCard;
class OutsideChangeLine;
class PinsCard;
class StatusPanel;

class HomeView : public DashboardPage
{
    Q_OBJECT

public:
    explicit HomeView(PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;
    [[nodiscard]] QAbstractButton* defaultButton() const override;

    [[nodiscard]] StatusPanel* statusPanel() const { return m_panel; }
    [[nodiscard]] OutsideChangeLine* outsideChange() const { return m_change; }
    [[nodiscard]] AgreementCard* agreementCard() const { return m_agreement; }
    [[nodiscard]] MembersCard* membersCard() const { return m_members; }
    [[nodiscard]] PinsCard* pinsCard() const { return m_pins; }
    [[nodiscard]] HomeCardsLayout* cardsLayout() const { return m_cardsLayout; }

private:
    // Leaves the onboarding flow (if it shows) and opens the page.
    void go(uimodel::DashboardSection section);

    uimodel::DashboardActions m_actions;
    StatusPanel* m_panel;
    OutsideChangeLine* m_change;
    AgreementCard* m_agreement;
    MembersCard* m_members;
    PinsCard* m_pins;
    HomeCardsLayout* m_cardsLayout;
};

} // namespace tarnwell::ui
