/*
 * Lays out and paints plain text, with wrapping, a line limit and elision. lines() does the
 * central work: it splits the text for a width and caches the result, and both the height reported
 * to layouts and paintText() use it, so what is measured is what is drawn. Setters that affect
 * measurement go through textChanged(), which empties the caches and asks for a new layout; those
 * that affect painting alone just repaint.
 */
#include "ui/widgets/TextLabel.h"

#include "ui/widgets/Accessibility.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tarnwell::ui {

namespace {

// Whether `text` holds an AM or PM word at `at` that ends there or before a non-letter.
bool amPmAt(const QString& text, qsizetype at, const QStringList& words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString& word) {
        const qsizetype end = at + word.size();
        // An empty word would match anywhere, so it is skipped. Near the end of the text mid()
        // returns fewer characters, which then compare unequal.
        return !word.isEmpty() && text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
               (end == text.size() || !text.at(end).isLetter());
    });
}

// The AM or PM word that ends just before `end`, after a non-letter or at the start.
bool amPmBefore(const QString& text, qsizetype end, const QStringList& words)
{
    return std::any_of(words.begin(), words.end(), [&](const QString& word) {
        const qsizetype at = end - word.size();
        // A start before the text rules the word out before amPmAt() reads there. The letter check
        // keeps the end of a longer word from counting.
        return !word.isEmpty() && at >= 0 && amPmAt(text, at, {word}) &&
               (at == 0 || !text.at(at - 1).isLetter());
    });
}

// The text to lay out: every space between a time's digits and its AM or PM a no-break space, so
// the two stay on one line. The same length as the text, so positions in one are positions in the
// other.
QString keepTimesTogether(const QString& text)
{
    QString laidOut = text;
    QStringList words;
    // The bounds leave out the first and last characters, so the neighbours at i - 1 and i + 1
    // exist.
    for (qsizetype i = 1; i + 1 < laidOut.size(); ++i) {
        if (laidOut.at(i) != QLatin1Char(' ')) {
            continue;
        }
        const bool digitBefore = laidOut.at(i - 1).isDigit();
        const bool digitAfter = laidOut.at(i + 1).isDigit();
        if (!digitBefore && !digitAfter) {
            continue;
        }
        // The locale is asked at the first space next to a digit, so text without one skips the
        // lookup.
        if (words.isEmpty()) {
            const QLocale locale;
            words = {QStringLiteral("AM"), QStringLiteral("PM"), locale.amText(), locale.pmText()};
        }
        // In "9:30 PM" the space at 4 follows a digit and "PM" ends the text, so it is replaced.
        // In "5 amps" the "am" is followed by a letter, so the space stays.
        if ((digitBefore && amPmAt(laidOut, i + 1, words)) || (digitAfter && amPmBefore(laidOut, i, words))) {
            laidOut[i] = QChar::Nbsp;
        }
    }
    return laidOut;
}

} // namespace

TextLabel::TextLabel(QWidget* parent) : QWidget(parent)
{
    installAccessibility();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

TextLabel::TextLabel(const QString& text, const QFont& font, BrandColor color, QWidget* parent)
    : TextLabel(parent)
{
    setFont(font);
    m_token = color;
    m_text = text;
}

void TextLabel::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    textChanged();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TextLabel::setColor(BrandColor color)
{
    // An empty token equals no colour, so going back from a fixed colour gets past this check.
    if (m_token == color) {
        return;
    }
    m_token = color;
    update();
}

void TextLabel::setFixedColor(const QColor& color)
{
    m_token.reset();
    m_fixed = color;
    update();
}

QColor TextLabel::currentColor() const
{
    return m_token ? Brand::color(*m_token) : m_fixed;
}

void TextLabel::setOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity)) {
        return;
    }
    m_opacity = opacity;
    update();
}

void TextLabel::setWordWrap(bool wrap)
{
    if (wrap == m_wrap) {
        return;
    }
    m_wrap = wrap;
    QSizePolicy policy = sizePolicy();
    // Layouts ask for heightForWidth() when the size policy says so; without this, wrapped text
    // would get the height of its size hint at any width.
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    textChanged();
}

void TextLabel::setMaximumLines(int lines)
{
    // Zero means no limit, and negative values count as zero.
    m_maxLines = std::max(0, lines);
    textChanged();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // Alignment is applied while painting, so the cached lines stay valid.
    update();
}

void TextLabel::setLineSpacing(qreal extra)
{
    m_lineSpacing = extra;
    textChanged();
}

void TextLabel::setHeading(bool heading)
{
    m_heading = heading;
}

void TextLabel::textChanged()
{
    // The caches are keyed by width alone, so any change to the text, font, wrapping or line limit
    // has to come through here. A negative width marks the natural width as not measured.
    m_naturalWidth = -1;
    m_cachedLines.fill({});
    updateGeometry();
    update();
}

int TextLabel::naturalWidth() const
{
    if (m_naturalWidth < 0) {
        const QFontMetricsF metrics(font());
        qreal widest = 0;
        for (const QString& part : m_text.split(QLatin1Char('\n'))) {
            widest = std::max(widest, metrics.horizontalAdvance(part));
            if (m_wrap) {
                // Wrapping measures with a text layout, which can take a little more than the
                // metrics say (ligatures such as "ff"): a line given its natural width must
                // not wrap.
                QTextLayout layout(part, font());
                layout.beginLayout();
                QTextLine line = layout.createLine();
                if (line.isValid()) {
                    line.setLineWidth(qreal(1 << 30)); // wider than any text: one natural line
                    widest = std::max(widest, line.naturalTextWidth());
                }
                layout.endLayout();
            }
        }
        m_naturalWidth = static_cast<int>(std::ceil(widest));
    }
    return m_naturalWidth;
}

int TextLabel::lineHeight() const
{
    return static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
}

std::vector<TextLabel::Line> TextLabel::lines(int width) const
{
    // Layouts ask for the same few widths again and again, so a repeated width skips the text
    // layout.
    for (const CachedLines& cached : m_cachedLines) {
        if (cached.width == width) {
            return cached.lines;
        }
    }
    std::vector<Line> result;
    const QFontMetricsF metrics(font());
    const bool limited = m_maxLines > 0;
    if (!m_wrap) {
        QString text = m_text;
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Without a limit a line that is too long is kept whole and runs past the edge.
        if (limited && metrics.horizontalAdvance(text) > width) {
            text = metrics.elidedText(text, Qt::ElideRight, width);
        }
        result.push_back({text, metrics.horizontalAdvance(text)});
    } else {
        // A line feed in the text starts a new line (the layout itself would take it for a space).
        QString laidOut = keepTimesTogether(m_text);
        // One character replaces another, so positions in the layout still match m_text, from
        // which the lines are cut below.
        laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(laidOut, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(width);
            // With a limit of 3, this is reached when two lines are stored. If the rest fits,
            // elidedText() returns it unchanged, so no ellipsis appears.
            if (limited && static_cast<int>(result.size()) == m_maxLines - 1) {
                // The last line allowed takes the rest of the text and elides it.
                QString rest = m_text.mid(line.textStart());
                rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
                const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
                result.push_back({shown, metrics.horizontalAdvance(shown)});
                break;
            }
            QString text = m_text.mid(line.textStart(), line.textLength());
            // The space or line feed where a line broke belongs to it in the layout but should not
            // be part of the shown text.
            while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char(' '))) {
                text.chop(1);
            }
            result.push_back({text, line.naturalTextWidth()});
        }
        layout.endLayout();
        // An empty text still has one line, so the label keeps its height.
        if (result.empty()) {
            result.push_back({QString(), 0});
        }
    }
    // The slots are filled in turn, so a new width replaces the oldest entry.
    m_cachedLines[m_nextCached] = {width, result};
    m_nextCached = (m_nextCached + 1) % m_cachedLines.size();
    return result;
}

QStringList TextLabel::shownLines() const
{
    QStringList shown;
    for (const Line& line : lines(width())) {
        shown << line.text;
    }
    return shown;
}

QSize TextLabel::sizeHint() const
{
    // The extra pixel gives a line room beyond its rounded width. A maximum width caps the hint,
    // and wrapped text then gets its height for that narrower width.
    const int width = std::min(naturalWidth() + 1, maximumWidth());
    if (!m_wrap) {
        return {width, lineHeight()};
    }
    return {width, heightForWidth(width)};
}

QSize TextLabel::minimumSizeHint() const
{
    if (!m_wrap) {
        // A single line with a limit can be elided, so it may shrink to about four characters;
        // otherwise the full width is asked for.
        if (m_maxLines == 1) {
            return {std::min(naturalWidth() + 1, QFontMetrics(font()).averageCharWidth() * 4), lineHeight()};
        }
        return {naturalWidth() + 1, lineHeight()};
    }
    // Wrapped text can be narrow; the height then follows heightForWidth.
    const int narrow = std::min(naturalWidth() + 1, QFontMetrics(font()).averageCharWidth() * 10);
    return {narrow, lineHeight()};
}

int TextLabel::heightForWidth(int width) const
{
    if (!m_wrap) {
        return lineHeight();
    }
    const auto count = static_cast<int>(lines(std::max(1, width)).size());
    // Spacing goes between lines and not after the last: three lines of 20 with 4 extra give 60 +
    // 8 = 68. paintText() gets the same total as 3 * 24 - 4.
    const qreal height = count * QFontMetricsF(font()).height() + std::max(0, count - 1) * m_lineSpacing;
    return static_cast<int>(std::ceil(height));
}

void TextLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paintText(painter);
}

void TextLabel::paintText(QPainter& painter) const
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Multiplied with what the painter already has, so a subclass can fade the text on top: 0.5
    // and 0.8 give 0.4. The painter is not restored afterwards.
    painter.setOpacity(painter.opacity() * m_opacity);
    painter.setPen(currentColor());
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const auto shown = lines(width());
    const qreal step = metrics.height() + m_lineSpacing;
    const qreal total = static_cast<qreal>(shown.size()) * step - m_lineSpacing;
    qreal y = 0;
    if (m_alignment & Qt::AlignVCenter) {
        // Text taller than the widget gives a negative start, so it is cut equally at top and
        // bottom.
        y = (height() - total) / 2;
    } else if (m_alignment & Qt::AlignBottom) {
        y = height() - total;
    }
    for (const Line& line : shown) {
        qreal x = 0;
        if (m_alignment & Qt::AlignHCenter) {
            x = (width() - line.width) / 2;
        } else if (m_alignment & Qt::AlignRight) {
            x = width() - line.width;
        }
        // drawText() takes the baseline, so the ascent is added to the line's top.
        painter.drawText(QPointF(x, y + metrics.ascent()), line.text);
        y += step;
    }
}

void TextLabel::changeEvent(QEvent* event)
{
    // A new font changes every measurement, including one inherited from a parent widget.
    if (event->type() == QEvent::FontChange) {
        textChanged();
    }
    QWidget::changeEvent(event);
}

} // namespace tarnwell::ui
