#pragma once
// The tray menu's entries in a QMenu: one entry per menu slot, made once and then updated in
// place from each new set of rows (texts, icons, enabled and visible flags), so that a menu that
// is open, or exported to a desktop's tray over D-Bus, keeps its entries and only sees their
// changes. Texts are shown literally: an "&" in them is no mnemonic. The key hints are shown only;
// they work while the menu has the keyboard and never as shortcuts of the application.

#include "ui-model/MenuModel.h"

#include <QObject>
#include <array>
#include <optional>
#include <set>
#include <vector>

class QAction;
class QMenu;

namespace tarnwell::app {

class QuorinMenu final : public QObject
{
    Q_OBJECT

public:
    // Adds the entries to `menu`, before `before` when it is given, all hidden until setRows.
    // Rows in the `omitted` slots never show (the window's own menu has them already).
    QuorinMenu(QMenu* menu, QAction* before = nullptr, std::set<uimodel::MenuSlot> omitted = {},
               QObject* parent = nullptr);

    void setRows(const std::vector<uimodel::MenuRow>& rows);
    // Hides every entry (false) or shows the current rows again (true).
    void setShown(bool shown);
    [[nodiscard]] bool shown() const { return m_shown; }

    // The entry of a slot (also while hidden).
    [[nodiscard]] QAction* action(uimodel::MenuSlot slot) const;

    // A text as a menu shows it literally: every "&" doubled.
    [[nodiscard]] static QString literal(const std::string& text);

signals:
    void chosen(uimodel::MenuCommand command);

private:
    void apply(std::size_t index);

    std::array<QAction*, uimodel::menuSlotCount> m_actions{};
    std::array<std::optional<uimodel::MenuRow>, uimodel::menuSlotCount> m_rows{};
    // The symbol and tint each entry's icon was drawn for.
    std::array<std::optional<std::pair<std::string, uimodel::MenuTint>>, uimodel::menuSlotCount> m_icons{};
    std::set<uimodel::MenuSlot> m_omitted;
    bool m_shown = true;
};

} // namespace tarnwell::app
