/*
 * Lays its visible items side by side when their least widths fit, and stacks them in a column
 * otherwise. arrange() holds the rules for both: heightForWidth() calls it to measure and
 * setGeometry() calls it to place, so the height promised and the height used come from the same
 * code. The entries keep their order of adding, and changes to them, to the fill or to the row
 * alignment invalidate the layout so that Qt asks for its sizes again.
 */
#include "ui/layouts/AdaptiveBoxLayout.h"

#include <QWidget>
#include <algorithm>

namespace tarnwell::ui {

AdaptiveBoxLayout::AdaptiveBoxLayout(int rowSpacing, int columnSpacing, QWidget* parent)
    : QLayout(parent), m_rowSpacing(rowSpacing), m_columnSpacing(columnSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves its items to the subclass to delete. For a widget this deletes the QWidgetItem
// around it, not the widget, which belongs to its parent.
AdaptiveBoxLayout::~AdaptiveBoxLayout()
{
    for (const Entry& entry : m_entries) {
        delete entry.item;
    }
}

void AdaptiveBoxLayout::setFill(bool fill)
{
    m_fill = fill;
    invalidate();
}

void AdaptiveBoxLayout::setRowAlignment(Qt::Alignment alignment)
{
    m_rowAlignment = alignment;
    invalidate();
}

void AdaptiveBoxLayout::addWidget(QWidget* widget, RowWidth rowWidth, int width)
{
    // Makes the widget a child of the widget this layout manages; the item created next merely
    // wraps it.
    addChildWidget(widget);
    addItem(new QWidgetItem(widget), rowWidth, width);
}

void AdaptiveBoxLayout::addLayout(QLayout* layout, RowWidth rowWidth, int width)
{
    // A layout is itself a layout item, so it needs no wrapper, just this layout as its parent.
    addChildLayout(layout);
    addItem(layout, rowWidth, width);
}

void AdaptiveBoxLayout::addItem(QLayoutItem* item, RowWidth rowWidth, int width)
{
    m_entries.push_back({item, rowWidth, width});
    invalidate();
}

// The form QLayout itself requires. The width of 0 has no effect, because a preferred item is
// measured by its size hint.
void AdaptiveBoxLayout::addItem(QLayoutItem* item)
{
    addItem(item, RowWidth::preferred, 0);
}

// Null past the end is part of the QLayout contract: Qt walks the items by index until it gets
// null.
QLayoutItem* AdaptiveBoxLayout::itemAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return nullptr;
    }
    return m_entries[static_cast<std::size_t>(index)].item;
}

// Ownership of the item passes to the caller, as the destructor no longer sees it.
QLayoutItem* AdaptiveBoxLayout::takeAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return nullptr;
    }
    QLayoutItem* item = m_entries[static_cast<std::size_t>(index)].item;
    m_entries.erase(m_entries.begin() + index);
    invalidate();
    return item;
}

// Counts hidden items too, in step with the indexes of itemAt() and takeAt(); the arranging code
// uses visibleEntries() instead.
int AdaptiveBoxLayout::count() const
{
    return static_cast<int>(m_entries.size());
}

// An item whose widget is hidden reports itself as empty. Leaving it out here means it takes
// neither width nor spacing.
std::vector<AdaptiveBoxLayout::Entry> AdaptiveBoxLayout::visibleEntries() const
{
    std::vector<Entry> result;
    for (const Entry& entry : m_entries) {
        if (!entry.item->isEmpty()) {
            result.push_back(entry);
        }
    }
    return result;
}

// The width that decides between row and column. An item added as rest with width 200 counts as
// 200 even if its size hint is 260, so the row holds longer before it stacks.
int AdaptiveBoxLayout::leastRowWidth(const Entry& entry)
{
    return entry.rowWidth == RowWidth::preferred ? entry.item->sizeHint().width() : entry.width;
}

// Items of 100 and 200 with a spacing of 10 and no margins need 310: at 310 they stay in a row, at
// 309 they stack.
int AdaptiveBoxLayout::rowWidth() const
{
    const auto entries = visibleEntries();
    int width = 0;
    for (const Entry& entry : entries) {
        width += leastRowWidth(entry);
    }
    if (!entries.empty()) {
        width += m_rowSpacing * static_cast<int>(entries.size() - 1);
    }
    const QMargins margins = contentsMargins();
    return width + margins.left() + margins.right();
}

bool AdaptiveBoxLayout::fitsInRow(int width) const
{
    return rowWidth() <= width;
}

int AdaptiveBoxLayout::itemHeight(QLayoutItem* item, int width)
{
    if (item->hasHeightForWidth()) {
        return item->heightForWidth(width);
    }
    return item->sizeHint().height();
}

// Returns the height of the content without margins. With apply false it moves nothing, so it can
// be asked about widths the layout does not have.
int AdaptiveBoxLayout::arrange(const QRect& inner, bool apply) const
{
    const auto entries = visibleEntries();
    if (entries.empty()) {
        return 0;
    }
    const QMargins margins = contentsMargins();
    // The margins are already taken off the inner rectangle but are part of rowWidth(), so they
    // are added back for the comparison.
    const bool row = fitsInRow(inner.width() + margins.left() + margins.right());
    if (apply) {
        // Recorded when placing, not when measuring, so a query for a trial width cannot change
        // the mode on record.
        const_cast<AdaptiveBoxLayout*>(this)->m_row = row;
    }
    const auto n = static_cast<int>(entries.size());
    if (row) {
        std::vector<int> widths;
        int used = m_rowSpacing * (n - 1);
        int resting = 0;
        for (const Entry& entry : entries) {
            widths.push_back(leastRowWidth(entry));
            used += widths.back();
            resting += entry.rowWidth == RowWidth::rest ? 1 : 0;
        }
        // What is left beyond these widths goes to the items that take the rest (so each keeps its
        // least width), or with fill to all; the first ones get the odd pixels.
        const int extra = std::max(0, inner.width() - used);
        // Three items of 100 with fill and 11 spare pixels get 4, 4 and 3 more. When nobody
        // shares, this is 0: the spare width stays empty at the right, and the loop does not run,
        // so it never divides by zero.
        const int sharing = resting > 0 ? resting : (m_fill ? n : 0);
        for (int i = 0, shared = 0; i < n && sharing > 0; ++i) {
            if (resting == 0 || entries[static_cast<std::size_t>(i)].rowWidth == RowWidth::rest) {
                widths[static_cast<std::size_t>(i)] += extra / sharing + (shared < extra % sharing ? 1 : 0);
                ++shared;
            }
        }
        // Heights are taken after the widths are final, since wrapped text needs fewer lines in a
        // wider item. The tallest item sets the row's height.
        int height = 0;
        std::vector<int> heights;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            heights.push_back(itemHeight(entries[i].item, widths[i]));
            height = std::max(height, heights.back());
        }
        if (apply) {
            int x = inner.left();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                int y = inner.top();
                const int h = heights[i];
                // In a row 40 high, an item of 24 moves down 8 when centred and 16 at the bottom;
                // with neither flag it stays at the top.
                if (m_rowAlignment & Qt::AlignVCenter) {
                    y += (height - h) / 2;
                } else if (m_rowAlignment & Qt::AlignBottom) {
                    y += height - h;
                }
                entries[i].item->setGeometry(QRect(x, y, widths[i], h));
                x += widths[i] + m_rowSpacing;
            }
        }
        return height;
    }
    int y = inner.top();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        const bool full = m_fill || entry.rowWidth == RowWidth::rest;
        // An item never gets more than the column's width: in 240 pixels a preferred width of 300
        // is cut to 240, while 180 stays 180 unless fill is on.
        const int width = full ? inner.width() : std::min(inner.width(), leastRowWidth(entry));
        const int h = itemHeight(entry.item, width);
        if (apply) {
            entry.item->setGeometry(QRect(inner.left(), y, width, h));
        }
        // Spacing goes between items, not after the last: heights 20 and 30 with a spacing of 8
        // make 58.
        y += h + (i + 1 < entries.size() ? m_columnSpacing : 0);
    }
    return y - inner.top();
}

QSize AdaptiveBoxLayout::sizeHint() const
{
    // The row at the items' preferred widths (one that takes the rest at least its least width).
    const auto entries = visibleEntries();
    // This width is at least rowWidth(), so the height asked for below is that of the row, not of
    // the column.
    int width = 0;
    for (const Entry& entry : entries) {
        width += entry.rowWidth == RowWidth::rest ? std::max(entry.width, entry.item->sizeHint().width())
                                                  : leastRowWidth(entry);
    }
    if (!entries.empty()) {
        width += m_rowSpacing * static_cast<int>(entries.size() - 1);
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

// The narrowest usable form is the column, so the widest single minimum decides and not the sum.
// The height is left at 0 because it depends on the width, which heightForWidth() answers.
QSize AdaptiveBoxLayout::minimumSize() const
{
    int width = 0;
    for (const Entry& entry : visibleEntries()) {
        width = std::max(width, entry.item->minimumSize().width());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), 0};
}

int AdaptiveBoxLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The height here is just a large filler: arrange() reads the rectangle's width and position,
    // not its height.
    const QRect inner(0, 0, width - margins.left() - margins.right(), 100000);
    return arrange(inner, false) + margins.top() + margins.bottom();
}

void AdaptiveBoxLayout::setGeometry(const QRect& rect)
{
    // The base class stores the full rectangle for geometry(); the items are then placed inside
    // the margins.
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

} // namespace tarnwell::ui
