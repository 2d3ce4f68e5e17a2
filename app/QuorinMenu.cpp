/*
 * Keeps one QAction per menu slot and brings it in line with the latest rows. setRows stores the
 * rows by slot and setShown flips one flag for the whole menu; both end in apply, which alone
 * decides what an entry shows. A triggered entry looks up its row at that moment and emits that
 * row's command through chosen.
 */
#include "app/QuorinMenu.h"

#include "app/StatusIcon.h"
#include "ui/theme/Symbols.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace tarnwell::app {

using uimodel::MenuCommand;
using uimodel::MenuRow;
using uimodel::MenuSlot;

QuorinMenu::QuorinMenu(QMenu* menu, QAction* before, std::set<MenuSlot> omitted, QObject* parent)
    : QObject(parent), m_omitted(std::move(omitted))
{
    for (std::size_t index = 0; index < m_actions.size(); ++index) {
        auto* action = new QAction(this);
        action->setVisible(false);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setMenuRole(QAction::NoRole);
        action->setIconVisibleInMenu(true);
        // The index is captured, not the command, so a click follows whatever row the slot holds
        // by then. An empty slot or a row with MenuCommand::none emits nothing.
        connect(action, &QAction::triggered, this, [this, index] {
            if (m_rows[index] && m_rows[index]->command != MenuCommand::none) {
                emit chosen(m_rows[index]->command);
            }
        });
        menu->insertAction(before, action);
        m_actions[index] = action;
    }
    m_actions[static_cast<std::size_t>(MenuSlot::header)]->setIcon(applicationIcon());
}

QString QuorinMenu::literal(const std::string& text)
{
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QAction* QuorinMenu::action(MenuSlot slot) const
{
    return m_actions[static_cast<std::size_t>(slot)];
}

void QuorinMenu::setRows(const std::vector<MenuRow>& rows)
{
    // A slot that no row names stays empty here and so gets hidden; if two rows name one slot, the
    // later one wins.
    std::array<std::optional<MenuRow>, uimodel::menuSlotCount> next{};
    for (const MenuRow& row : rows) {
        next[static_cast<std::size_t>(row.slot)] = row;
    }
    for (std::size_t index = 0; index < m_actions.size(); ++index) {
        if (next[index] != m_rows[index]) {
            m_rows[index] = std::move(next[index]);
            apply(index);
        }
    }
}

void QuorinMenu::setShown(bool shown)
{
    if (shown == m_shown) {
        return;
    }
    m_shown = shown;
    for (std::size_t index = 0; index < m_actions.size(); ++index) {
        apply(index);
    }
}

void QuorinMenu::apply(std::size_t index)
{
    QAction* action = m_actions[index];
    const std::optional<MenuRow>& row = m_rows[index];
    const bool omitted = m_omitted.contains(static_cast<MenuSlot>(index));
    // Returning here leaves the old text and icon on the hidden action. m_rows still has the
    // current row, so setShown(true) can bring everything up to date.
    if (!row || !m_shown || omitted) {
        action->setVisible(false);
        return;
    }
    action->setSeparator(row->separator);
    if (!row->separator) {
        action->setText(literal(row->title));
        action->setEnabled(row->enabled);
        const std::string hint = uimodel::keyHint(*row);
        action->setShortcut(hint.empty()
                                ? QKeySequence()
                                : QKeySequence(QString::fromStdString(hint), QKeySequence::PortableText));
        if (!row->symbol.empty()) {
            const std::pair<std::string, uimodel::MenuTint> drawn{row->symbol, row->tint};
            // The icon is rebuilt when symbol or tint differs from the last one drawn. A row
            // without a symbol leaves the icon alone, so the header keeps the mark set in the
            // constructor.
            if (m_icons[index] != drawn) {
                action->setIcon(ui::Symbols::icon(row->symbol, tintColor(row->tint)));
                m_icons[index] = drawn;
            }
        }
    }
    action->setVisible(true);
}

} // namespace tarnwell::app
