/*
 * Turns a symbol name into a drawing. A table lookup yields either a code point, drawn as one
 * character of the symbol font, or the name of a shape stroked here with a pen. Icons take the
 * same path: their engine keeps the name and a source of colour, and calls the shared paint
 * function whenever Qt wants a picture. A name the table lacks raises no error on the way; its
 * icon is made as usual and paints nothing.
 */
#include "ui/theme/Symbols.h"

#include "ui/theme/Typeface.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>
#include <cmath>
#include <string>

namespace tarnwell::ui::Symbols {

namespace {

// The views point at string literals, so copies handed out by glyph() and names() stay valid for
// the whole run.
struct Entry
{
    std::string_view name;
    // A code point of 0 sends paint() to the shape name, which must then match one of the strings
    // compared there.
    Glyph glyph;
};

// The symbol names of the views and their Material Icons glyphs; "own" shapes are drawn below.
constexpr Entry table[] = {
    {"house", {0xe88a, {}}},
    {"calendar", {0xe935, {}}},
    {"chart.bar", {0xe26b, {}}},
    {"chart.bar.fill", {0xe24b, {}}},
    {"person.2", {0xe7ef, {}}},
    {"gearshape", {0xe8b8, {}}},
    {"gearshape.fill", {0xe8b8, {}}},
    {"sidebar.left", {0, "sidebar"}},
    {"sparkle", {0xe65f, {}}},
    {"terminal", {0xeb8e, {}}},
    {"checkmark.seal.fill", {0xef76, {}}},
    {"hourglass", {0xe88b, {}}},
    {"circle.dashed", {0, "dashedRing"}},
    {"exclamationmark.triangle.fill", {0xe002, {}}},
    {"questionmark.circle", {0xe8fd, {}}},
    {"exclamationmark.circle.fill", {0xe000, {}}},
    {"cup.and.saucer", {0xefef, {}}},
    {"cup.and.saucer.fill", {0xefef, {}}},
    {"play.fill", {0xe037, {}}},
    {"pause.fill", {0xe034, {}}},
    {"forward.end.fill", {0xe044, {}}},
    {"clock.arrow.circlepath", {0xe889, {}}},
    {"timer", {0xe425, {}}},
    {"stop.circle", {0xef71, {}}},
    {"arrow.counterclockwise", {0xf053, {}}},
    {"folder", {0xe2c7, {}}},
    {"arrow.clockwise", {0xe5d5, {}}},
    {"arrow.triangle.2.circlepath", {0xe627, {}}},
    {"pause.circle.fill", {0xe1a2, {}}},
    {"play.circle.fill", {0xe1c4, {}}},
    {"hand.raised.fill", {0xe764, {}}},
    {"arrow.right", {0xe5c8, {}}},
    {"seal", {0, "seal"}},
    {"exclamationmark.bubble", {0xe87f, {}}},
    {"exclamationmark.bubble.fill", {0xe85a, {}}},
    {"xmark", {0xe5cd, {}}},
    {"xmark.octagon.fill", {0xe99a, {}}},
    {"ellipsis.circle", {0xef64, {}}},
    {"hammer.fill", {0xea3c, {}}},
    {"moon.zzz.fill", {0xef44, {}}},
    {"macwindow", {0xe30c, {}}},
    {"info.circle", {0xe88e, {}}},
    {"power", {0xe8ac, {}}},
    {"arrow.down.circle", {0xf181, {}}},
    {"arrow.down.circle.fill", {0xf181, {}}},
    {"checkmark.circle.fill", {0xe86c, {}}},
    {"checkmark", {0xe5ca, {}}},
    {"clock", {0xe8b5, {}}},
    {"shield", {0xe9e0, {}}},
    {"square.and.arrow.up", {0xe6b8, {}}},
    {"wand.and.stars", {0xe663, {}}},
    {"laptopcomputer", {0xe31e, {}}},
    {"externaldrive", {0xe1db, {}}},
    // The disclosure arrows of our own controls.
    {"chevron.right", {0xe5cc, {}}},
    {"chevron.down", {0xe5cf, {}}},
};

// A rounded window with its left pane marked: the sidebar toggle.
void paintSidebar(QPainter& painter, const QRectF& box, const QColor& color)
{
    // The measures below are fractions of the shorter side, so the shape keeps its proportions at
    // any size.
    const qreal side = std::min(box.width(), box.height());
    const qreal w = side * 0.84;
    const qreal h = side * 0.68;
    const QRectF frame(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
    // The floor of 1.2 takes over below a side of 15.6, where a thirteenth would give too faint a
    // line.
    const qreal stroke = std::max(1.2, side / 13.0);
    QPen pen(color, stroke);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so the path moves in by half a stroke and the line's outer edge
    // lands on the frame.
    const QRectF inner = frame.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter.drawRoundedRect(inner, side * 0.12, side * 0.12);
    const qreal divider = inner.left() + inner.width() * 0.36;
    painter.drawLine(QPointF(divider, inner.top()), QPointF(divider, inner.bottom()));
    // Two short lines in the pane.
    const qreal inset = inner.width() * 0.09;
    QPen thin(color, stroke * 0.85);
    thin.setCapStyle(Qt::RoundCap);
    painter.setPen(thin);
    for (int i = 0; i < 2; ++i) {
        const qreal y = inner.top() + inner.height() * (0.3 + 0.2 * i);
        // The extra half stroke at the left clears the inner half of the frame's own line.
        painter.drawLine(QPointF(inner.left() + inset + stroke / 2, y), QPointF(divider - inset, y));
    }
}

// A ring of dashes: something that is ready but not yet running.
void paintDashedRing(QPainter& painter, const QRectF& box, const QColor& color)
{
    const qreal side = std::min(box.width(), box.height());
    const qreal stroke = std::max(1.3, side / 11.0);
    // Half a stroke less, so the ring's outer edge lies at 0.40 of the side.
    const qreal radius = side * 0.40 - stroke / 2;
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(box.center().x() - radius, box.center().y() - radius, radius * 2, radius * 2);
    constexpr int dashes = 8;
    for (int i = 0; i < dashes; ++i) {
        // Qt counts arc angles in sixteenths of a degree. The dashes start 45 degrees apart, and
        // each begins 8 degrees into its step and spans 26: for i = 1 that is 53 to 79 degrees.
        // The 19 degrees left over are the gap, which the round caps narrow a little.
        const int start = (i * 360 / dashes) * 16;
        painter.drawArc(ring, start + 8 * 16, 26 * 16);
    }
}

// A scalloped seal outline with a small ring inside: the pins.
void paintSeal(QPainter& painter, const QRectF& box, const QColor& color)
{
    const qreal side = std::min(box.width(), box.height());
    const qreal stroke = std::max(1.3, side / 12.0);
    const QPointF c = box.center();
    const qreal outer = side * 0.42 - stroke / 2;
    const qreal inner = outer * 0.86;
    QPainterPath path;
    // Must be even: even points lie on the outer radius and odd ones on the inner, so 24 gives 12
    // peaks, and the last step (i = 24) comes back to the outer point it started from. An odd
    // count would end on the inner radius instead.
    constexpr int points = 24;
    for (int i = 0; i <= points; ++i) {
        // The quarter turn taken off puts the first peak at the top, since y grows downwards.
        const qreal angle = (static_cast<qreal>(i) / points) * 2 * M_PI - M_PI / 2;
        const qreal r = (i % 2 == 0) ? outer : inner;
        const QPointF p(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    // Joins the end to the start, so the top peak gets the same round join as the others instead
    // of two loose line ends.
    path.closeSubpath();
    QPen pen(color, stroke);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    const qreal dot = outer * 0.42;
    painter.drawEllipse(c, dot, dot);
}

// Paints afresh on each request and keeps no pictures, so a tint taken from a token can't go stale
// here.
class SymbolEngine final : public QIconEngine
{
public:
    // The token wins when there is one; `color` is then ignored, and icon() passes an invalid one.
    SymbolEngine(std::string_view name, std::optional<BrandColor> token, QColor color)
        : m_name(name), m_token(token), m_color(color)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State /*state*/) override
    {
        QColor tint = m_token ? Brand::color(*m_token) : m_color;
        if (mode == QIcon::Disabled) {
            // Scales the tint's own alpha, so a colour that is already translucent fades further
            // instead of being set to 45%.
            tint.setAlphaF(tint.alphaF() * 0.45f);
        }
        // Four fifths of the shorter side, rounded, because Typeface::symbol() adds a quarter
        // again: a 20-pixel rect gives size 16, and that gives a 20-pixel font. The lower bound
        // keeps an empty rect from giving size 0.
        const int size = std::max(1, (std::min(rect.width(), rect.height()) * 4 + 2) / 5);
        Symbols::paint(*painter, QRectF(rect), m_name, tint, size);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined, so it has to be cleared before the symbol is
        // drawn over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // QIcon needs this to detach a shared icon; the members are plain values, so the copy is
    // independent.
    QIconEngine* clone() const override { return new SymbolEngine(*this); }

private:
    // An owned copy, as the icon may outlive the string behind the caller's view.
    std::string m_name;
    std::optional<BrandColor> m_token;
    QColor m_color;
};

} // namespace

std::optional<Glyph> glyph(std::string_view name)
{
    // The match is exact and case-sensitive, and the first entry wins, so a second entry with the
    // same name would have no effect.
    for (const Entry& entry : table) {
        if (entry.name == name) {
            return entry.glyph;
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> names()
{
    std::vector<std::string_view> result;
    result.reserve(std::size(table));
    for (const Entry& entry : table) {
        result.push_back(entry.name);
    }
    return result;
}

// `box` only places the symbol; its extent comes from `size`, so a small box doesn't shrink it.
void paint(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color, int size)
{
    const auto found = glyph(name);
    if (!found) {
        return;
    }
    // Paired with the restore at the end, so the caller's pen, brush, font and render hints
    // survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (found->codepoint == 0) {
        // The same enlargement by a quarter that Typeface::symbol() applies, so own shapes match
        // the glyphs, but without rounding down: size 16 gives 20.5 here and a 20-pixel font
        // there.
        const qreal side = (size * 5 + 2) / 4.0;
        const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        if (found->shape == "sidebar") {
            paintSidebar(painter, square, color);
        } else if (found->shape == "dashedRing") {
            paintDashedRing(painter, square, color);
        } else if (found->shape == "seal") {
            paintSeal(painter, square, color);
        }
    } else {
        painter.setFont(Typeface::symbol(size));
        painter.setPen(color);
        // One QChar holds a single UTF-16 unit, so a code point above 0xFFFF wouldn't fit in the
        // table.
        painter.drawText(box, Qt::AlignCenter, QString(QChar(found->codepoint)));
    }
    painter.restore();
}

QIcon icon(std::string_view name, const QColor& color)
{
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(name, std::nullopt, color));
}

QIcon icon(std::string_view name, BrandColor color)
{
    return QIcon(new SymbolEngine(name, color, QColor()));
}

} // namespace tarnwell::ui::Symbols
