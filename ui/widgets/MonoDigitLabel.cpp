/*
 * Measures and draws text one character at a time, with one cell width for the digits. textWidth
 * and paintEvent must use the same advances, or the text would be cut off or leave a gap. The
 * cached width is checked against the current text and font at each query, so no setter has to
 * clear it.
 */
#include "ui/widgets/MonoDigitLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarnwell::ui {

namespace {

// The width of the widest digit: the cell each digit is centred in.
qreal digitCell(const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QChar::fromLatin1(digit)));
    }
    return widest;
}

} // namespace

MonoDigitLabel::MonoDigitLabel(const QString& text, const QFont& font, BrandColor color, QWidget* parent)
    : TextLabel(text, font, color, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal MonoDigitLabel::textWidth() const
{
    if (m_measure && m_measure->text == text() && m_measure->font == font()) {
        return m_measure->width;
    }
    const QFontMetricsF metrics(font());
    const qreal cell = digitCell(metrics);
    qreal width = 0;
    for (QChar character : text()) {
        // With a 10 px cell and a 3 px colon, "12:34" measures 43 whatever its digits are.
        width += character.isDigit() ? cell : metrics.horizontalAdvance(character);
    }
    m_measure = Measure{text(), font(), width};
    return width;
}

QSize MonoDigitLabel::sizeHint() const
{
    // Rounded up with a pixel to spare: a width of 43.2 gives 45.
    return {static_cast<int>(std::ceil(textWidth())) + 1,
            static_cast<int>(std::ceil(QFontMetricsF(font()).height()))};
}

void MonoDigitLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(currentColor());
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const qreal cell = digitCell(metrics);
    qreal x = 0;
    const qreal baseline = metrics.ascent();
    for (QChar character : text()) {
        const qreal own = metrics.horizontalAdvance(character);
        if (character.isDigit()) {
            // A 6 px digit in a 10 px cell starts 2 px in, and the next character still starts at
            // 10.
            painter.drawText(QPointF(x + (cell - own) / 2, baseline), QString(character));
            x += cell;
        } else {
            painter.drawText(QPointF(x, baseline), QString(character));
            x += own;
        }
    }
}

} // namespace tarnwell::ui
