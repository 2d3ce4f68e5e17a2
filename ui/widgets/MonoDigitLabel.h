#pragma once
// A single line of text whose digits all take the width of the widest digit, so a countdown or a
// clock does not shake as its digits change. The fonts have proportional digits and Qt 6.4 cannot
// ask a font for its tabular ones, so each digit is centred in a cell of its own; other characters
// keep their own width. Otherwise a TextLabel: plain text, one Brand colour, read as static text.

#include "ui/widgets/TextLabel.h"

#include <QFont>
#include <optional>

namespace tarnwell::ui {

class MonoDigitLabel : public TextLabel
{
    Q_OBJECT

public:
    MonoDigitLabel(const QString& text, const QFont& font, BrandColor color = BrandColor::ink,
                   QWidget* parent = nullptr);

    // The width of the text as drawn with its digits in equal cells.
    [[nodiscard]] qreal textWidth() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    [[nodiscard]] bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text's width, kept for the text and font it was measured in (layouts ask many times).
    struct Measure
    {
        QString text;
        QFont font;
        qreal width = 0;
    };
    mutable std::optional<Measure> m_measure;
};

} // namespace tarnwell::ui
