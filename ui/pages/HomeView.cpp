/*
 * Stacks the status panel, the outside-change notice and the three cards in one column, and turns
 * their clicks into navigation, a sheet or a store action. The widgets are built once in the
 * constructor; setModel then pushes each snapshot into those same widgets and keeps the snapshot's
 * action table, which a later dismiss click reads. The page answers for its default button by
 * asking the status panel's actions.
 */
#include "ui/pages/HomeView.h"

#include "ui/layouts/HomeCardsLayout.h"
#include "ui/pages/AgreementCard.h"
#include "ui/pages/MembersCard.h"
#include "ui/pages/OutsideChangeLine.h"
#include "ui/pages/PinsCard.h"
#include "ui/pages/StatusActions.h"
#include "ui/pages/StatusPanel.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/QuorinButton.h"

#include <QVBoxLayout>

namespace tarnwell::ui {

using uimodel::DashboardSection;

HomeView::HomeView(PageContext context, QWidget* parent)
    : DashboardPage(std::move(context), parent), m_panel(new StatusPanel(this->context(), this)),
      m_change(new OutsideChangeLine(this)), m_agreement(new AgreementCard), m_members(new MembersCard),
      m_pins(new PinsCard)
{
    setObjectName(QStringLiteral("homePage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(m_panel);
    column->addWidget(m_change);
    // Stays hidden until setModel finds a change, so the notice can't appear with an empty
    // summary.
    m_change->hide();
    auto* cards = new QWidget(this);
    m_cardsLayout = new HomeCardsLayout(m_agreement, m_members, m_pins, cards);
    QSizePolicy cardsPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    cardsPolicy.setHeightForWidth(true);
    cards->setSizePolicy(cardsPolicy);
    column->addWidget(cards);
    // Extra height stays below the cards instead of stretching them.
    column->addStretch(1);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    connect(m_agreement->link(), &QAbstractButton::clicked, this, [this] { go(DashboardSection::schedule); });
    connect(m_members->link(), &QAbstractButton::clicked, this, [this] { go(DashboardSection::agents); });
    connect(m_members->connectButton(), &QAbstractButton::clicked, this,
            [this] { go(DashboardSection::agents); });
    // The badges open as a sheet, so this click bypasses go() and leaves the section and the
    // onboarding flag alone.
    connect(m_pins->link(), &QAbstractButton::clicked, this,
            [this] { ui().setSheet(uimodel::DashboardSheet::badges); });
    connect(m_change->review(), &QAbstractButton::clicked, this, [this] { go(DashboardSection::report); });
    connect(m_change->dismiss(), &QAbstractButton::clicked, this, [this] {
        // A copy: the store may publish from inside the call and replace the table held here.
        const uimodel::DashboardActions actions = m_actions;
        actions.dismissChanges();
    });
}

void HomeView::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    // Kept because the dismiss click comes after this call has returned. It is replaced with every
    // snapshot.
    m_actions = actions;
    m_panel->setModel(model, actions);
    const std::optional<uimodel::OutsideChange> change = model.homeChange();
    if (change) {
        m_change->setChange(*change, model);
    }
    // Without a change the notice keeps its old text but is hidden; it is filled again before it
    // is next shown.
    m_change->setVisible(change.has_value());
    m_agreement->setModel(model);
    m_members->setModel(model);
    m_pins->setModel(model);
}

QAbstractButton* HomeView::defaultButton() const
{
    return m_panel->statusActions()->defaultButton();
}

void HomeView::go(DashboardSection section)
{
    ui().setOnboardingOpen(false);
    ui().setSection(section);
}

} // namespace tarnwell::ui
