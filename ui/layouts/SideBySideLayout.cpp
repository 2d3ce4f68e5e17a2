/*
 * Chooses between a row and a stack from the width given and whether the side item is shown, then
 * sizes both items for that choice. Measuring and placing run through the same arrange call:
 * heightForWidth (and sizeHint through it) calls it without applying, setGeometry calls it to move
 * the items. The height reported for a width is therefore worked out as it is when the items are
 * placed.
 */
#include "ui/layouts/SideBySideLayout.h"

#include <QWidget>
#include <algorithm>

namespace tarnwell::ui {

SideBySideLayout::SideBySideLayout(QWidget* main, QWidget* side, int mainMinimum, int sideWidth, int spacing,
                                   QWidget* parent)
    : QLayout(parent), m_mainMinimum(mainMinimum), m_sideWidth(sideWidth), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
    addChildWidget(main);
    addChildWidget(side);
    // The items only wrap the widgets, which addChildWidget has put under the layout's parent
    // widget.
    m_main = new QWidgetItem(main);
    m_side = new QWidgetItem(side);
    invalidate();
}

// Deletes the wrappers, not the widgets. An item handed out by takeAt is null here, so it is the
// caller's to delete.
SideBySideLayout::~SideBySideLayout()
{
    delete m_main;
    delete m_side;
}

void SideBySideLayout::addItem(QLayoutItem* item)
{
    // Exactly two items, given at construction.
    delete item;
}

QLayoutItem* SideBySideLayout::itemAt(int index) const
{
    if (index == 0) {
        return m_main;
    }
    if (index == 1) {
        return m_side;
    }
    return nullptr;
}

QLayoutItem* SideBySideLayout::takeAt(int index)
{
    QLayoutItem* item = nullptr;
    if (index == 0) {
        std::swap(item, m_main);
    } else if (index == 1) {
        std::swap(item, m_side);
    }
    invalidate();
    return item;
}

int SideBySideLayout::count() const
{
    return (m_main != nullptr ? 1 : 0) + (m_side != nullptr ? 1 : 0);
}

bool SideBySideLayout::fitsSideBySide(int width) const
{
    const QMargins margins = contentsMargins();
    // With a least main width of 480, a gap of 36 and a panel of 280, the row needs 796 inside the
    // margins; at 795 the items stack.
    return width - margins.left() - margins.right() >= m_mainMinimum + m_spacing + m_sideWidth;
}

int SideBySideLayout::itemHeight(QLayoutItem* item, int width)
{
    if (item == nullptr || item->isEmpty()) {
        return 0;
    }
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

int SideBySideLayout::arrange(const QRect& rect, bool apply)
{
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const bool sideShown = m_side != nullptr && !m_side->isEmpty();
    const bool sideBySide = sideShown && fitsSideBySide(rect.width());
    // Measuring must not touch this flag, or isSideBySide would report a width that was only asked
    // about.
    if (apply) {
        m_sideBySide = sideBySide;
    }
    if (sideBySide) {
        const int mainWidth = inner.width() - m_spacing - m_sideWidth;
        const int mainHeight = itemHeight(m_main, mainWidth);
        const int sideHeight = itemHeight(m_side, m_sideWidth);
        if (apply) {
            m_main->setGeometry(QRect(inner.left(), inner.top(), mainWidth, mainHeight));
            // QRect::right() is left + width - 1, hence the + 1. For an inner width of 1000 with
            // gap 36 and panel 280, the main column is 684 wide and the panel starts at 720.
            m_side->setGeometry(QRect(inner.right() + 1 - m_sideWidth, inner.top(), m_sideWidth, sideHeight));
        }
        return std::max(mainHeight, sideHeight);
    }
    const int mainHeight = itemHeight(m_main, inner.width());
    int height = mainHeight;
    if (apply && m_main != nullptr) {
        m_main->setGeometry(QRect(inner.left(), inner.top(), inner.width(), mainHeight));
    }
    if (sideShown) {
        const int sideHeight = itemHeight(m_side, inner.width());
        if (apply) {
            m_side->setGeometry(
                QRect(inner.left(), inner.top() + mainHeight + m_spacing, inner.width(), sideHeight));
        }
        height += m_spacing + sideHeight;
    }
    return height;
}

QSize SideBySideLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int mainWidth = m_main != nullptr ? std::max(m_mainMinimum, m_main->sizeHint().width()) : 0;
    const int width = mainWidth + m_spacing + m_sideWidth + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize SideBySideLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    int width = 0;
    for (QLayoutItem* item : {m_main, m_side}) {
        if (item != nullptr && !item->isEmpty()) {
            width = std::max(width, item->minimumSize().width());
        }
    }
    // The wider item decides, because the two can stack. The height stays 0 and is left to
    // heightForWidth.
    return {width + margins.left() + margins.right(), 0};
}

int SideBySideLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // The cast is harmless while arrange changes members only when applying. It never reads the
    // rectangle's height and returns a height without margins, so they are added back.
    return const_cast<SideBySideLayout*>(this)->arrange(QRect(0, 0, width, 100000), false) + margins.top() +
           margins.bottom();
}

void SideBySideLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

} // namespace tarnwell::ui
