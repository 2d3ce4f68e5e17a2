#include "ui/layouts/HomeCardsLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <vector>

namespace tarnwell::ui {

namespace {

int preferredWidth(QLayoutItem* item)
{
    return std::max(item->sizeHint().width(), item->minimumSize().width());
}

int heightAt(QLayoutItem* item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

// The widths of a row of cards in `width` (spacing taken off): even shares, none below its card's
// minimum width (a card whose share would be smaller keeps its minimum and the others split the
// rest). What the cards show (an agent's status, say) never moves the split; where even the
// minimums do not fit, every card has its minimum.
std::vector<int> shares(const std::vector<QLayoutItem*>& items, int width)
{
    const int free = width - HomeCardsLayout::spacing * static_cast<int>(items.size() - 1);
    std::vector<int> result(items.size(), 0);
    std::vector<bool> fixed(items.size(), false);
    int left = free;
    int open = static_cast<int>(items.size());
    bool changed = true;
    while (changed && open > 0) {
        changed = false;
        const int share = left / open;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int minimum = items[i]->minimumSize().width();
            if (!fixed[i] && share < minimum) {
                fixed[i] = true;
                result[i] = minimum;
                left -= minimum;
                --open;
                changed = true;
            }
        }
    }
    // The leftover pixels of an uneven split go to the first cards.
    const int share = open > 0 ? left / open : 0;
    int rest = open > 0 ? left - share * open : 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!fixed[i]) {
            result[i] = share + (rest > 0 ? 1 : 0);
            rest = std::max(0, rest - 1);
        }
    }
    return result;
}

} // namespace

HomeCardsLayout::HomeCardsLayout(QWidget* agreement, QWidget* members, QWidget* pins, QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    const std::array<QWidget*, 3> cards{agreement, members, pins};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        addChildWidget(cards[i]);
        m_items[i] = new QWidgetItem(cards[i]);
    }
}

HomeCardsLayout::~HomeCardsLayout()
{
    for (QLayoutItem* item : m_items) {
        delete item;
    }
}

void HomeCardsLayout::addItem(QLayoutItem* item)
{
    // The three cards are fixed at construction.
    delete item;
}

QLayoutItem* HomeCardsLayout::itemAt(int index) const
{
    return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<std::size_t>(index)]
                                                                  : nullptr;
}

QLayoutItem* HomeCardsLayout::takeAt(int /*index*/)
{
    // The cards stay for the page's life.
    return nullptr;
}

int HomeCardsLayout::count() const
{
    return static_cast<int>(m_items.size());
}

int HomeCardsLayout::rowWidth() const
{
    if (m_preferredWidth < 0) {
        m_preferredWidth = 2 * spacing;
        for (QLayoutItem* item : m_items) {
            m_preferredWidth += preferredWidth(item);
        }
    }
    return m_preferredWidth;
}

bool HomeCardsLayout::fitsInRow(int width) const
{
    return rowWidth() <= width;
}

QSize HomeCardsLayout::sizeHint() const
{
    const int width = rowWidth();
    return {width, heightForWidth(width)};
}

QSize HomeCardsLayout::minimumSize() const
{
    // Two cards side by side at their minimums; the pins card alone under them.
    const int width =
        std::max(m_items[0]->minimumSize().width() + spacing + m_items[1]->minimumSize().width(),
                 m_items[2]->minimumSize().width());
    // The height is the one at the preferred width: the actual height follows heightForWidth, and
    // a minimum measured at the narrowest width would make a scroll area reserve room for the
    // tallest arrangement.
    return {width, heightForWidth(sizeHint().width())};
}

int HomeCardsLayout::heightForWidth(int width) const
{
    if (width != m_hfwWidth) {
        m_hfwHeight = arrange(QRect(0, 0, width, 0), false);
        m_hfwWidth = width;
    }
    return m_hfwHeight;
}

void HomeCardsLayout::invalidate()
{
    m_preferredWidth = -1;
    m_hfwWidth = -1;
    QLayout::invalidate();
}

void HomeCardsLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int HomeCardsLayout::arrange(const QRect& rect, bool apply) const
{
    const auto place = [apply](const std::vector<QLayoutItem*>& row, int left, int top, int width) {
        const std::vector<int> widths = shares(row, width);
        int x = left;
        int tallest = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int height = heightAt(row[i], widths[i]);
            if (apply) {
                row[i]->setGeometry(QRect(x, top, widths[i], height));
            }
            tallest = std::max(tallest, height);
            x += widths[i] + spacing;
        }
        return tallest;
    };
    if (fitsInRow(rect.width())) {
        return place({m_items[0], m_items[1], m_items[2]}, rect.x(), rect.y(), rect.width());
    }
    const int top = place({m_items[0], m_items[1]}, rect.x(), rect.y(), rect.width());
    const int below = place({m_items[2]}, rect.x(), rect.y() + top + spacing, rect.width());
    return top + spacing + below;
}

} // namespace tarnwell::ui
