/*
 * Paints one named symbol in the middle of a fixed-size box and keeps it out of the accessibility
 * tree; the colour is looked up at paint time from the token or, when that is empty, taken from
 * the fixed colour.
 */
#include "ui/widgets/SymbolView.h"

#include "ui/theme/Symbols.h"
#include "ui/widgets/Accessibility.h"

#include <QPainter>

namespace tarnwell::ui {

SymbolView::SymbolView(std::string_view name, int size, BrandColor color, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_token(color)
{
    installAccessibility();
    hideFromAccessibility(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(std::string_view name)
{
    if (name == m_name) {
        return;
    }
    // Copied into a std::string, so the caller's characters need to live only for the call.
    m_name = name;
    update();
}

void SymbolView::setColor(BrandColor color)
{
    m_token = color;
    update();
}

void SymbolView::setFixedColor(const QColor& color)
{
    m_token.reset();
    m_fixed = color;
    update();
}

void SymbolView::setColumnWidth(int width)
{
    m_columnWidth = width;
    updateGeometry();
}

QSize SymbolView::sizeHint() const
{
    // A quarter larger than the symbol, rounded to the nearest pixel with halves up: 16 gives 20,
    // 14 gives 18 and 13 gives 16.
    const int box = (m_size * 5 + 2) / 4;
    return {m_columnWidth > 0 ? m_columnWidth : box, box};
}

void SymbolView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    Symbols::paint(painter, QRectF(rect()), m_name, m_token ? Brand::color(*m_token) : m_fixed, m_size);
}

} // namespace tarnwell::ui
