/*
 * Makes a read-only QTextEdit behave like a label in a layout. The text is kept twice: m_text
 * answers text() and the width measurement, while the document is what is shown and what the
 * height is measured from, so both must change together in setText(). Colours go through the
 * palette, which applyColor() rebuilds when the colour or the appearance changes.
 */
#include "ui/widgets/SelectableLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>
#include <memory>

namespace tarnwell::ui {

SelectableLabel::SelectableLabel(const QString& text, const QFont& font, BrandColor color, QWidget* parent)
    : QTextEdit(parent), m_token(color)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // Click focus allows keyboard selection after a click but keeps the label out of the Tab
    // order.
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    // With no margin, the text width in naturalWidth() and the document's height need no
    // correction for padding.
    document()->setDocumentMargin(0);
    setFont(font);
    document()->setDefaultFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
    applyColor();
    connect(&Appearance::instance(), &Appearance::changed, this, &SelectableLabel::applyColor);
}

void SelectableLabel::setText(const QString& text)
{
    // The second condition lets the constructor's first call through even for an empty text, when
    // m_text already equals it. Replacing the document would drop the selection, hence the early
    // return.
    if (text == m_text && !document()->isEmpty()) {
        return;
    }
    m_text = text;
    setPlainText(text);
    setAccessibleName(text);
    updateGeometry();
}

void SelectableLabel::setColor(BrandColor color)
{
    m_token = color;
    applyColor();
}

void SelectableLabel::setFixedColor(const QColor& color)
{
    m_token.reset();
    m_fixed = color;
    applyColor();
}

void SelectableLabel::applyColor()
{
    const QColor color = m_token ? Brand::color(*m_token) : m_fixed;
    QPalette palette = this->palette();
    // All three groups get the same colour, so the text does not change shade when its window
    // loses focus or the label is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    setPalette(palette);
}

int SelectableLabel::naturalWidth() const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& line : m_text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // Rounded up with 2 pixels to spare, so a line given this width does not wrap over a fraction:
    // 100.3 becomes 103.
    return static_cast<int>(std::ceil(widest)) + 2;
}

int SelectableLabel::heightForWidth(int width) const
{
    // Measured on a copy, so asking never disturbs what is shown.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    // A negative text width would mean no wrapping at all to QTextDocument, so the width is kept
    // at 1 or more.
    copy->setTextWidth(std::max(1, width));
    return static_cast<int>(std::ceil(copy->size().height()));
}

QSize SelectableLabel::sizeHint() const
{
    const int width = naturalWidth();
    return {width, heightForWidth(width)};
}

QSize SelectableLabel::minimumSizeHint() const
{
    // As narrow as a few characters: long words wrap anywhere.
    const int width = QFontMetrics(font()).averageCharWidth() * 4;
    return {width, QFontMetrics(font()).height()};
}

void SelectableLabel::wheelEvent(QWheelEvent* event)
{
    // The text always fits, so scrolling belongs to the page around it.
    event->ignore();
}

void SelectableLabel::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // With the scroll bars hidden and the wheel ignored, a leftover offset would cut off the top
    // of the text, so each resize goes back to the start.
    verticalScrollBar()->setValue(0);
}

void SelectableLabel::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    // The document keeps its own default font. Without this copy the height would be measured in
    // the old font and the width in the new one.
    if (event->type() == QEvent::FontChange) {
        document()->setDefaultFont(font());
        updateGeometry();
    }
}

} // namespace tarnwell::ui
