#include "ui/widgets/MonoDigitLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tarnwell::ui {

MonoDigitLabel::MonoDigitLabel(const QString& text, const QFont& font, BrandColor color, QWidget* parent)
    : TextLabel(text, font, color, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal MonoDigitLabel::digitWidth() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QChar::fromLatin1(digit)));
    }
    return widest;
}

qreal MonoDigitLabel::advance(QChar character) const
{
    return character.isDigit() ? digitWidth() : QFontMetricsF(font()).horizontalAdvance(character);
}

qreal MonoDigitLabel::textWidth() const
{
    qreal width = 0;
    for (QChar character : text()) {
        width += advance(character);
    }
    return width;
}

QSize MonoDigitLabel::sizeHint() const
{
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
    const qreal cell = digitWidth();
    qreal x = 0;
    const qreal baseline = metrics.ascent();
    for (QChar character : text()) {
        const qreal own = metrics.horizontalAdvance(character);
        if (character.isDigit()) {
            painter.drawText(QPointF(x + (cell - own) / 2, baseline), QString(character));
            x += cell;
        } else {
            painter.drawText(QPointF(x, baseline), QString(character));
            x += own;
        }
    }
}

} // namespace tarnwell::ui
