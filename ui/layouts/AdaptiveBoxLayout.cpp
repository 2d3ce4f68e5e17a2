#include "ui/layouts/AdaptiveBoxLayout.h"

#include <QWidget>

namespace tarnwell::ui {

AdaptiveBoxLayout::AdaptiveBoxLayout(int rowSpacing, int columnSpacing, QWidget* parent)
    : QLayout(parent), m_rowSpacing(rowSpacing), m_columnSpacing(columnSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveBoxLayout::~AdaptiveBoxLayout()
{
    for (QLayoutItem* item : m_items) {
        delete item;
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

void AdaptiveBoxLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
    invalidate();
}

QLayoutItem* AdaptiveBoxLayout::itemAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(index)];
}

QLayoutItem* AdaptiveBoxLayout::takeAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return nullptr;
    }
    QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

int AdaptiveBoxLayout::count() const
{
    return static_cast<int>(m_items.size());
}

void AdaptiveBoxLayout::invalidate()
{
    QLayout::invalidate();
}

std::vector<QLayoutItem*> AdaptiveBoxLayout::visibleItems() const
{
    std::vector<QLayoutItem*> result;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            result.push_back(item);
        }
    }
    return result;
}

int AdaptiveBoxLayout::rowWidth() const
{
    const auto items = visibleItems();
    int width = 0;
    for (QLayoutItem* item : items) {
        width += item->sizeHint().width();
    }
    if (!items.empty()) {
        width += m_rowSpacing * static_cast<int>(items.size() - 1);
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

int AdaptiveBoxLayout::arrange(const QRect& inner, bool apply) const
{
    const auto items = visibleItems();
    if (items.empty()) {
        return 0;
    }
    const QMargins margins = contentsMargins();
    const bool row = fitsInRow(inner.width() + margins.left() + margins.right());
    if (apply) {
        const_cast<AdaptiveBoxLayout*>(this)->m_row = row;
    }
    if (row) {
        std::vector<int> widths;
        int used = m_rowSpacing * static_cast<int>(items.size() - 1);
        for (QLayoutItem* item : items) {
            widths.push_back(item->sizeHint().width());
            used += widths.back();
        }
        if (m_fill) {
            const int extra = std::max(0, inner.width() - used);
            const auto n = static_cast<int>(items.size());
            for (int i = 0; i < n; ++i) {
                widths[static_cast<std::size_t>(i)] += extra / n + (i < extra % n ? 1 : 0);
            }
        }
        int height = 0;
        std::vector<int> heights;
        for (std::size_t i = 0; i < items.size(); ++i) {
            heights.push_back(itemHeight(items[i], widths[i]));
            height = std::max(height, heights.back());
        }
        if (apply) {
            int x = inner.left();
            for (std::size_t i = 0; i < items.size(); ++i) {
                int y = inner.top();
                int h = heights[i];
                if (m_rowAlignment & Qt::AlignVCenter) {
                    y += (height - h) / 2;
                } else if (m_rowAlignment & Qt::AlignBottom) {
                    y += height - h;
                }
                items[i]->setGeometry(QRect(x, y, widths[i], h));
                x += widths[i] + m_rowSpacing;
            }
        }
        return height;
    }
    int y = inner.top();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QLayoutItem* item = items[i];
        const int width = m_fill ? inner.width() : std::min(inner.width(), item->sizeHint().width());
        const int h = itemHeight(item, width);
        if (apply) {
            item->setGeometry(QRect(inner.left(), y, width, h));
        }
        y += h + (i + 1 < items.size() ? m_columnSpacing : 0);
    }
    return y - inner.top();
}

QSize AdaptiveBoxLayout::sizeHint() const
{
    const auto items = visibleItems();
    int height = 0;
    for (QLayoutItem* item : items) {
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {rowWidth(), height + margins.top() + margins.bottom()};
}

QSize AdaptiveBoxLayout::minimumSize() const
{
    const auto items = visibleItems();
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : items) {
        width = std::max(width, item->minimumSize().width());
        height += item->minimumSize().height();
    }
    if (!items.empty()) {
        height += m_columnSpacing * static_cast<int>(items.size() - 1);
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

int AdaptiveBoxLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const QRect inner(0, 0, width - margins.left() - margins.right(), 100000);
    return arrange(inner, false) + margins.top() + margins.bottom();
}

void AdaptiveBoxLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

} // namespace tarnwell::ui
