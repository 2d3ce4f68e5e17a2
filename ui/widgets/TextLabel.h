#pragma once
// A line or paragraph of text in one Brand colour, always shown as plain text: markup, entities
// and "&" from files, the engine or the agents appear exactly as they stand. It wraps at word
// boundaries (with height-for-width, so layouts grow it), can stop after a number of lines and
// elide the last, and paints itself, which keeps a page of many labels cheap to redraw. Wrapping
// never parts a time of day from its AM or PM ("9:00 AM" stays on one line); the text itself is
// left as it is.

#include "ui/theme/Brand.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace tarnwell::ui {

class TextLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TextLabel(QWidget* parent = nullptr);
    TextLabel(const QString& text, const QFont& font, BrandColor color = BrandColor::ink,
              QWidget* parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    // Same text: nothing happens (no relayout, no repaint).
    void setText(const QString& text);

    // A Brand token follows the appearance; a fixed colour does not.
    void setColor(BrandColor color);
    void setFixedColor(const QColor& color);
    [[nodiscard]] QColor currentColor() const;
    void setOpacity(qreal opacity);

    // Wrapping at word boundaries; off by default (one line at its natural width).
    void setWordWrap(bool wrap);
    [[nodiscard]] bool wordWrap() const { return m_wrap; }
    // At most this many lines (0 = all); the last one shown ends in "…" when text was cut. With
    // wrapping off, 1 makes the single line elide when narrower than its text.
    void setMaximumLines(int lines);
    void setAlignment(Qt::Alignment alignment);
    // Extra pixels between wrapped lines.
    void setLineSpacing(qreal extra);
    // Reports itself to assistive technology as a heading.
    void setHeading(bool heading);
    [[nodiscard]] bool isHeading() const { return m_heading; }
    // The lines as shown at the label's width.
    [[nodiscard]] QStringList shownLines() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return m_wrap; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the text as paintEvent does, with the painter's transform and opacity (for labels
    // that animate their text).
    void paintText(QPainter& painter) const;
    void changeEvent(QEvent* event) override;

private:
    struct Line
    {
        QString text;
        qreal width = 0;
    };
    [[nodiscard]] std::vector<Line> lines(int width) const;
    [[nodiscard]] int naturalWidth() const;
    [[nodiscard]] int lineHeight() const;
    void textChanged();

    QString m_text;
    std::optional<BrandColor> m_token = BrandColor::ink;
    QColor m_fixed;
    qreal m_opacity = 1.0;
    bool m_wrap = false;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    qreal m_lineSpacing = 0;
    bool m_heading = false;
    mutable int m_naturalWidth = -1;
    // The lines at the last few widths asked for: a layout asks at the natural width, at the
    // width it offers and at its own, over and over while it settles.
    struct CachedLines
    {
        int width = -1;
        std::vector<Line> lines;
    };
    mutable std::array<CachedLines, 4> m_cachedLines;
    mutable std::size_t m_nextCached = 0;
};

} // namespace tarnwell::ui
