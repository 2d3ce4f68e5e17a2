/*
 * A push button that measures and paints itself. The setters store label, symbols, padding and
 * colours and ask for a new layout or a repaint; sizeHint and paintEvent then work out the content
 * from the same fonts, symbol boxes and gaps, so both must change together. paintChrome is static
 * and takes its whole state as arguments, which lets other controls borrow the shape. A click goes
 * through showMenu, which does nothing unless a menu is set.
 */
#include "ui/widgets/QuorinButton.h"

#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/PlainText.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tarnwell::ui {

namespace {

constexpr qreal cornerRadius = 7;
constexpr int symbolGap = 6;
const QColor primaryText(255, 245, 223);
const QColor onDarkBorder(139, 122, 100);

// A symbol's square is 1.25 times its size, rounded to the nearest whole pixel: 13 gives 67 / 4 =
// 16, and 14 gives 72 / 4 = 18.
int symbolBox(int size)
{
    return (size * 5 + 2) / 4;
}

} // namespace

QuorinButton::QuorinButton(Style style, const QString& label, QWidget* parent)
    : KeyboardFocus(parent), m_style(style)
{
    installAccessibility();
    setFont(Typeface::strong(13));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLabel(label);
    // Connected in the constructor, so the menu is popped up before slots that users of the button
    // connect to clicked later.
    connect(this, &QAbstractButton::clicked, this, &QuorinButton::showMenu);
}

void QuorinButton::setLabel(const QString& label)
{
    // An empty label is let through, since m_label starts out empty and the constructor's call
    // would otherwise stop here.
    if (label == m_label && !label.isEmpty()) {
        return;
    }
    m_label = label;
    // Doubled ampersands are no mnemonic; the accessible name strips the doubling again.
    setText(escapeMnemonic(label));
    updateGeometry();
    update();
}

void QuorinButton::setSymbol(std::string_view name)
{
    // The name is copied into a string of the button's own, so the caller's view need not outlive
    // the call.
    m_symbol = name;
    updateGeometry();
    update();
}

void QuorinButton::setTrailingSymbol(std::string_view name)
{
    m_trailingSymbol = name;
    updateGeometry();
    update();
}

void QuorinButton::setButtonStyle(Style style)
{
    if (style == m_style) {
        return;
    }
    m_style = style;
    updateGeometry();
    update();
}

void QuorinButton::setPadding(int horizontal, int vertical)
{
    // Once set, this padding holds for every style, also after a later setButtonStyle.
    m_padding = QMargins(horizontal, vertical, horizontal, vertical);
    updateGeometry();
}

void QuorinButton::setMinimumButtonHeight(int height)
{
    m_minimumHeight = height;
    updateGeometry();
}

void QuorinButton::setTextColor(BrandColor color)
{
    // The token is kept rather than its colour, and labelColor looks the colour up at each paint.
    m_textToken = color;
    update();
}

void QuorinButton::setFixedTextColor(const QColor& color)
{
    // labelColor prefers the token, so it has to go or the fixed colour would not show. The other
    // way round, setTextColor wins without clearing anything.
    m_textToken.reset();
    m_textFixed = color;
    update();
}

void QuorinButton::setLabelFont(const QFont& font)
{
    setFont(font);
    updateGeometry();
}

void QuorinButton::setSymbolSize(int size)
{
    m_symbolSize = size;
    updateGeometry();
}

void QuorinButton::setMenu(QMenu* menu)
{
    m_menu = menu;
    if (menu != nullptr) {
        connect(menu, &QObject::destroyed, this, [this, menu] {
            // A menu that was replaced may be destroyed later, and its signal must not clear the
            // pointer to its successor.
            if (m_menu == menu) {
                m_menu = nullptr;
            }
        });
    }
}

void QuorinButton::showMenu()
{
    if (m_menu != nullptr) {
        // popup returns at once, so the click handling finishes while the menu is open. Its top
        // left corner lies 4 pixels below the button.
        m_menu->popup(mapToGlobal(QPoint(0, height() + 4)));
    }
}

QMargins QuorinButton::padding() const
{
    if (m_padding) {
        return *m_padding;
    }
    switch (m_style) {
    case Style::primary:
        return {16, 9, 16, 9};
    case Style::secondary:
    case Style::secondaryOnDark:
        return {14, 8, 14, 8};
    case Style::plain:
        return {0, 0, 0, 0};
    }
    return {};
}

QColor QuorinButton::labelColor() const
{
    switch (m_style) {
    case Style::primary:
        return primaryText;
    case Style::secondary:
        return Brand::ink();
    case Style::secondaryOnDark:
        return Brand::strikeInk();
    case Style::plain:
        // A token comes first, then a valid fixed colour, and the brand red when neither was set.
        return m_textToken ? Brand::color(*m_textToken)
                           : (m_textFixed.isValid() ? m_textFixed : Brand::red());
    }
    return Brand::ink();
}

QSize QuorinButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal width = m_label.isEmpty() ? 0 : metrics.horizontalAdvance(m_label);
    qreal height = m_label.isEmpty() ? 0 : metrics.height();
    for (const std::string* symbol : {&m_symbol, &m_trailingSymbol}) {
        if (!symbol->empty()) {
            // The gap separates a symbol from the label, so a button with only a symbol gets none
            // and stays as narrow as its box and padding.
            width += symbolBox(m_symbolSize) + (m_label.isEmpty() ? 0 : symbolGap);
            height = std::max<qreal>(height, symbolBox(m_symbolSize));
        }
    }
    const QMargins pad = padding();
    const int minimumHeight = m_style == Style::plain ? 0 : m_minimumHeight;
    // A primary button with a label 50.2 wide and 17 high plus one symbol is 50.2 + 16 + 6 = 72.2,
    // rounded up to 73, plus 32, so 105 wide. Its height is 17 + 18 = 35; a secondary one reaches
    // only 33 and is raised to the minimum of 34.
    return {static_cast<int>(std::ceil(width)) + pad.left() + pad.right(),
            std::max(minimumHeight, static_cast<int>(std::ceil(height)) + pad.top() + pad.bottom())};
}

QSize QuorinButton::minimumSizeHint() const
{
    return sizeHint();
}

void QuorinButton::paintChrome(QPainter& painter, const QRectF& rect, Style style, bool pressed, bool hovered)
{
    // Pen, brush and hints are restored at the end for the caller's own drawing. The opacity set
    // before the call still applies, which is how a disabled button's shape is dimmed.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (style) {
    case Style::primary: {
        QColor fill = pressed ? Brand::redPressed() : Brand::redFill();
        // Pressed wins over hovered, so the lighter fill does not cover up the press.
        if (hovered && !pressed) {
            fill = fill.lighter(108);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
        break;
    }
    case Style::secondary:
    case Style::secondaryOnDark: {
        const bool dark = style == Style::secondaryOnDark;
        QColor fill = Qt::transparent;
        if (pressed) {
            fill = dark ? QColor(255, 255, 255, 31) : Brand::pressed();
        } else if (hovered) {
            fill = dark ? QColor(255, 255, 255, 15) : Brand::pressed();
            if (!dark) {
                fill.setAlphaF(0.55f);
            }
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
        // The border lies inside the shape, so it adds nothing to the size.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(dark ? onDarkBorder : Brand::line(), 1));
        // A 1 pixel pen is centred on its path; moved in by half a pixel it fills exactly the
        // outermost pixel, and the radius shrinks by the same half to stay parallel to the fill.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
        break;
    }
    case Style::plain:
        break;
    }
    painter.restore();
}

void QuorinButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    const bool pressed = isDown();
    const bool hovered = isEnabled() && underMouse();
    const QRectF bounds(rect());
    paintChrome(painter, bounds, m_style, pressed, hovered);

    QColor color = labelColor();
    // The plain style has no fill to darken, so a fainter label is its sign of being pressed.
    if (m_style == Style::plain && pressed) {
        color.setAlphaF(0.7f);
    }
    const QFontMetricsF metrics(font());
    const qreal box = symbolBox(m_symbolSize);
    qreal contentWidth = m_label.isEmpty() ? 0 : metrics.horizontalAdvance(m_label);
    for (const std::string* symbol : {&m_symbol, &m_trailingSymbol}) {
        if (!symbol->empty()) {
            contentWidth += box + (m_label.isEmpty() ? 0 : symbolGap);
        }
    }
    const QMargins pad = padding();
    const QRectF inner = bounds.adjusted(pad.left(), 0, -pad.right(), 0);
    // Centred in the padded area; a label wider than the button elides.
    qreal x = inner.left() + std::max<qreal>(0, (inner.width() - contentWidth) / 2);
    const qreal centerY = bounds.center().y();
    if (!m_symbol.empty()) {
        paintLeadingSymbol(painter, QRectF(x, centerY - box / 2, box, box), color);
        x += box + (m_label.isEmpty() ? 0 : symbolGap);
    }
    if (!m_label.isEmpty()) {
        // Room for the trailing symbol is set aside first, so a long label is shortened instead of
        // pushing the symbol out.
        const qreal trailing = m_trailingSymbol.empty() ? 0 : box + symbolGap;
        const qreal available = std::max<qreal>(0, inner.right() - x - trailing);
        // Half a pixel of tolerance keeps a label that fits from being elided over a rounding
        // difference.
        const QString shown = metrics.horizontalAdvance(m_label) > available + 0.5
                                  ? metrics.elidedText(m_label, Qt::ElideRight, available)
                                  : m_label;
        painter.setFont(font());
        painter.setPen(color);
        // Centres the line of text by its full height: centre 17, height 16 and ascent 12 put the
        // baseline at 21.
        const qreal baseline = centerY - metrics.height() / 2 + metrics.ascent();
        painter.drawText(QPointF(x, baseline), shown);
        // Advances by the text as drawn, so the trailing symbol follows an elided label directly.
        x += metrics.horizontalAdvance(shown) + (m_trailingSymbol.empty() ? 0 : symbolGap);
    }
    if (!m_trailingSymbol.empty()) {
        Symbols::paint(painter, QRectF(x, centerY - box / 2, box, box), m_trailingSymbol, color,
                       m_symbolSize);
    }

    if (showsFocusRing()) {
        // Undoes the dimming of a disabled button, so the ring has the same strength in either
        // state.
        painter.setOpacity(1.0);
        QColor ring = Brand::red();
        ring.setAlphaF(0.55f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        const qreal radius = m_style == Style::plain ? 4 : cornerRadius;
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

void QuorinButton::paintLeadingSymbol(QPainter& painter, const QRectF& box, const QColor& color)
{
    // paintEvent moves on by the width of the box whatever is drawn here, so an override should
    // stay inside it.
    Symbols::paint(painter, box, m_symbol, color, m_symbolSize);
}

bool QuorinButton::event(QEvent* event)
{
    // WA_Hover delivers these events; the repaint is needed because the fill depends on
    // underMouse().
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        update();
    }
    return QAbstractButton::event(event);
}

} // namespace tarnwell::ui
