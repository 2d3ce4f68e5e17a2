/*
 * Turns a status into a group of buttons: at most one primary, then the secondary ones in the
 * status's order. setStatus stores the actions, gets a button for each secondary kind and hands
 * the order to arrange, which places those buttons and hides the others. Clicks go through perform
 * to the action table, except for the overtime menu, whose items call it directly. Buttons are
 * kept and reused between statuses.
 */
#include "ui/pages/StatusActions.h"

#include "ui/layouts/AdaptiveBoxLayout.h"
#include "ui/theme/MenuLook.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/QuorinButton.h"

#include <QAction>
#include <QMenu>

namespace tarnwell::ui {

using uimodel::DashboardSection;
using uimodel::StatusAction;
using Kind = uimodel::StatusAction::Kind;

StatusActions::StatusActions(uimodel::DashboardUIState& ui, QWidget* parent)
    : QWidget(parent), m_ui(ui), m_layout(new AdaptiveBoxLayout(10, 8, this)),
      m_primary(new QuorinButton(QuorinButton::Style::primary, QString(), this))
{
    m_primary->hide();
    // The action is looked up at the click, because this one button serves whichever primary
    // action the latest status holds.
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_primaryAction) {
            perform(*m_primaryAction);
        }
    });
    m_layout->setRowAlignment(Qt::AlignVCenter);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Creates a button the first time its kind appears and returns the same one afterwards. A status
// should therefore list a kind only once, as two entries would share a button.
QuorinButton* StatusActions::secondaryButton(Kind kind)
{
    if (const auto found = m_buttons.find(kind); found != m_buttons.end()) {
        return found->second;
    }
    auto* button = new QuorinButton(QuorinButton::Style::secondary, QString(), this);
    button->hide();
    // The menu button gets its texts here, once; setStatus later changes only its style.
    if (kind == Kind::overtimeMenu) {
        button->setLabel(QString::fromStdString(StatusAction(kind).title()));
        button->setSymbol(StatusAction(kind).symbol());
        button->setTrailingSymbol("chevron.down");
        button->setPadding(12, 7);
        button->setToolTip(QString::fromUtf8(overtimeHelp));
        button->setAccessibleName(QStringLiteral("Overtime pass"));
        button->setAccessibleDescription(QStringLiteral("Choose 15, 30 or 60 minutes"));
        m_overtimeMenu = new QMenu(button);
        m_overtimeMenu->setAccessibleName(QStringLiteral("Overtime pass"));
        applyMenuLook(m_overtimeMenu);
        // At least as wide as the button it drops from.
        connect(m_overtimeMenu, &QMenu::aboutToShow, button,
                [this, button] { m_overtimeMenu->setMinimumWidth(button->width()); });
        for (const int minutes : uimodel::StatusPresentation::overtimeChoices) {
            QAction* item = m_overtimeMenu->addAction(QString::number(minutes) + QStringLiteral(" minutes"));
            connect(item, &QAction::triggered, this, [this, minutes] {
                const uimodel::DashboardActions actions = m_actions;
                actions.overtime(minutes);
            });
        }
        button->setMenu(m_overtimeMenu);
    } else {
        // Captures the kind and not the action, which a later status may replace. If the kind is
        // no longer listed at the click, nothing happens.
        connect(button, &QAbstractButton::clicked, this, [this, kind] {
            for (const StatusAction& action : m_secondary) {
                if (action.kind() == kind) {
                    perform(action); // by value: m_secondary may change inside
                    return;
                }
            }
        });
    }
    m_buttons.emplace(kind, button);
    return button;
}

void StatusActions::setStatus(const uimodel::StatusPresentation& status,
                              const uimodel::DashboardActions& actions, bool dark)
{
    m_actions = actions;
    // Stored before arrange runs, since arrange reads it to decide whether the primary button
    // shows.
    m_primaryAction = status.primary;
    m_secondary = status.secondary;

    std::vector<QuorinButton*> order;
    if (status.primary) {
        m_primary->setLabel(QString::fromStdString(status.primary->title()));
        m_primary->setSymbol(status.primary->symbol());
        m_primary->setAccessibleName(QString::fromStdString(status.primary->title()));
        order.push_back(m_primary);
    }
    const QuorinButton::Style outlined =
        dark ? QuorinButton::Style::secondaryOnDark : QuorinButton::Style::secondary;
    for (const StatusAction& action : status.secondary) {
        QuorinButton* button = secondaryButton(action.kind());
        // Set each time, because a reused button may still have the style for the other
        // background.
        button->setButtonStyle(outlined);
        if (action.kind() != Kind::overtimeMenu) {
            button->setLabel(QString::fromStdString(action.title()));
            button->setSymbol(action.symbol());
            button->setAccessibleName(QString::fromStdString(action.title()));
        }
        order.push_back(button);
    }
    arrange(order);
}

void StatusActions::arrange(const std::vector<QuorinButton*>& order)
{
    if (order != m_order) {
        // The same buttons in a new order: the layout's items are re-added, the widgets stay.
        while (m_layout->count() > 0) {
            // takeAt gives up ownership of the layout item, so it is deleted here; that does not
            // delete the button.
            delete m_layout->takeAt(0);
        }
        for (QuorinButton* button : order) {
            m_layout->addWidget(button);
        }
        m_order = order;
    }
    m_primary->setVisible(m_primaryAction.has_value());
    for (const auto& [kind, button] : m_buttons) {
        // Checked even when the order is unchanged. Going from snooze and endBreak to snooze alone
        // hides the endBreak button but keeps it in m_buttons for later.
        const bool shown = std::find(order.begin(), order.end(), button) != order.end();
        button->setVisible(shown);
    }
    setVisible(!order.empty());
}

void StatusActions::perform(StatusAction action)
{
    // A copy: the store may publish a new snapshot from inside the call, and that replaces the
    // table (and the function running) held here.
    const uimodel::DashboardActions actions = m_actions;
    switch (action.kind()) {
    case Kind::startBreak:
        // The store starts a break of the schedule's own length; the title's minutes are only
        // what it says.
        actions.startBreak();
        break;
    case Kind::resume:
        actions.togglePause();
        break;
    case Kind::pause:
        // The sheet opens only if togglePause returns true. Resume calls the same action and
        // ignores the result.
        if (actions.togglePause()) {
            m_ui.setSheet(uimodel::DashboardSheet::strike);
        }
        break;
    case Kind::endBreak:
        actions.endBreak();
        break;
    case Kind::snooze:
        if (actions.snooze()) {
            m_ui.show(snoozeToast);
        }
        break;
    case Kind::overtimeMenu:
        // A menu, never performed: its items take the overtime action themselves.
        break;
    case Kind::endOvertime:
        // Zero ends the pass, through the same action the menu items call with their minutes.
        actions.overtime(0);
        break;
    case Kind::resetActivity:
        actions.integration(core::EngineCommand::resetActivity, {});
        break;
    case Kind::revealData:
        actions.revealData();
        break;
    case Kind::editSchedule:
        m_ui.setOnboardingOpen(false);
        m_ui.setSection(DashboardSection::schedule);
        break;
    }
}

QAbstractButton* StatusActions::defaultButton() const
{
    if (m_primaryAction) {
        return m_primary;
    }
    // Only the first secondary action is considered: with no primary and the overtime menu in
    // front, the result is null even if other buttons follow.
    if (!m_secondary.empty() && m_secondary.front().kind() != Kind::overtimeMenu) {
        return button(m_secondary.front().kind());
    }
    return nullptr;
}

QuorinButton* StatusActions::button(Kind kind) const
{
    const auto found = m_buttons.find(kind);
    // isHidden looks at the button's own state, so a placed button is found even while its window
    // is off screen, where isVisible would be false.
    if (found == m_buttons.end() || found->second->isHidden()) {
        return nullptr;
    }
    return found->second;
}

bool StatusActions::isRow() const
{
    return m_layout->isRow();
}

} // namespace tarnwell::ui
