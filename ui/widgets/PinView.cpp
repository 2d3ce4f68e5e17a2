/*
 * Shows one badge as a pin: a spacer reserves a square at the top of a column, the labels below it
 * paint themselves, and paintEvent draws the art into the square. setBadge is the single way in
 * for data; the constructor uses it too, so texts, tooltip and accessible name change together
 * with the stored badge that painting reads. An earned badge also gets a blurred silhouette under
 * its art, built once per picture, pixel size and blur and then taken from a cache shared by the
 * pins. The size methods repeat the column's spacing by hand, so layout and sizes must change
 * together.
 */
#include "ui/widgets/PinView.h"

#include "ui/theme/ArtImage.h"
#include "ui/theme/Brand.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/TextLabel.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwell::ui {

namespace {

constexpr qreal unearnedOpacity = 0.38;
// Both lengths are in logical pixels; paintEvent scales the blur to device pixels before the
// shadow is built.
constexpr int shadowBlur = 3;    // the shadow's blur radius
constexpr int shadowOffsetY = 2; // and how far it falls below the art
const QColor shadowColor(75, 56, 37);
constexpr qreal shadowOpacity = 0.2;

// One pass of a box blur over the alpha channel, along rows or columns.
void boxBlur(std::vector<int>& alpha, int width, int height, int radius, bool rows)
{
    const int length = rows ? width : height;
    const int lines = rows ? height : width;
    std::vector<int> source(static_cast<std::size_t>(length));
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) -> int& {
            const int x = rows ? i : line;
            const int y = rows ? line : i;
            return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)];
        };
        // The results overwrite the line in place, so the window has to read from an untouched
        // copy; otherwise values already blurred would enter the sum again.
        for (int i = 0; i < length; ++i) {
            source[static_cast<std::size_t>(i)] = at(i);
        }
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            sum += i >= 0 && i < length ? source[static_cast<std::size_t>(i)] : 0;
        }
        for (int i = 0; i < length; ++i) {
            at(i) = sum / (2 * radius + 1);
            // Moves the window on for the next cell: the value at its left end drops out and the
            // one just past its right end comes in.
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            sum -= leaving >= 0 ? source[static_cast<std::size_t>(leaving)] : 0;
            sum += entering < length ? source[static_cast<std::size_t>(entering)] : 0;
        }
    }
}

// The art's soft shadow: its silhouette in the shadow colour at 20 %, blurred, on a canvas with
// room for the blur on every side. Kept per picture and size.
QImage shadowImage(const QString& name, QSize pixels, int blur)
{
    // The cache has no lock, which suits its one caller, a paint event on the GUI thread.
    static QHash<QString, QImage> cache;
    // The blur belongs in the key because it sets both the margin and the softness. Art of 96 x 96
    // with blur 3 gives a key ending in "@96x96/3".
    const QString key = name + QLatin1Char('@') + QString::number(pixels.width()) + QLatin1Char('x') +
                        QString::number(pixels.height()) + QLatin1Char('/') + QString::number(blur);
    if (const auto found = cache.constFind(key); found != cache.constEnd()) {
        return *found;
    }
    const QImage art = QuorinResources::artImage(name, pixels, false);
    // A failed load is not cached, so the next paint tries again; the caller draws no shadow for a
    // null image.
    if (art.isNull()) {
        return {};
    }
    // The margin has to hold the spread of three passes, which is three times the radius. Blur 3
    // gives radius 1, a spread of 3 and a margin of 6, so 96 pixels of art sit on a canvas of 108.
    const int margin = blur * 2;
    const int width = pixels.width() + 2 * margin;
    const int height = pixels.height() + 2 * margin;
    std::vector<int> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < art.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        for (int x = 0; x < art.width(); ++x) {
            alpha[static_cast<std::size_t>(y + margin) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x + margin)] = qAlpha(line[x]);
        }
    }
    // Three box passes each way come close to a Gaussian.
    const int radius = std::max(1, blur / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, width, height, radius, true);
        boxBlur(alpha, width, height, radius, false);
    }
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The format is premultiplied, so each colour channel is scaled by the final alpha.
            // Full coverage of 255 becomes alpha 51, and the red of 75 is stored as 75 * 51 / 255
            // = 15.
            const int a = static_cast<int>(
                std::lround(alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)] *
                            shadowOpacity));
            line[x] = qRgba(shadowColor.red() * a / 255, shadowColor.green() * a / 255,
                            shadowColor.blue() * a / 255, a);
        }
    }
    cache.insert(key, shadow);
    return shadow;
}

// The widest word of a text, so a name never breaks inside a word when the pin has its way.
int widestWord(const QString& text, const QFont& font)
{
    // Rounding up keeps a fraction of a pixel from forcing a break. A text without words gives 0,
    // which leaves the art's size to decide in sizeHint.
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        widest = std::max(widest, metrics.horizontalAdvance(word));
    }
    return static_cast<int>(std::ceil(widest));
}

} // namespace

PinView::PinView(const uimodel::Badge& badge, int size, bool showsCriteria, QWidget* parent)
    : QWidget(parent), m_size(size),
      m_artSlot(new QSpacerItem(size, size, QSizePolicy::Fixed, QSizePolicy::Fixed)),
      m_name(new TextLabel(QString(), Typeface::strong(12), BrandColor::ink, this))
{
    installAccessibility();
    setAccessibleRole(this, QAccessible::Graphic);
    m_name->setWordWrap(true);
    m_name->setMaximumLines(2);
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The labels are hidden from assistive technology because the pin carries their text in its
    // own accessible name; otherwise it would be read twice.
    hideFromAccessibility(m_name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The layout takes ownership of the spacer; the pin keeps the pointer only to ask where the
    // slot ended up.
    column->addItem(m_artSlot);
    column->addWidget(m_name);
    if (showsCriteria) {
        m_criteria = new TextLabel(QString(), Typeface::caption(12), BrandColor::muted, this);
        m_criteria->setWordWrap(true);
        m_criteria->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        hideFromAccessibility(m_criteria);
        column->addWidget(m_criteria);
    }
    // Takes up surplus height, so art and name stay at the top when the pin is taller than it
    // needs to be.
    column->addStretch(1);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_badge.id = -1; // so the first setBadge fills everything
    setBadge(badge);
}

QString PinView::accessibleText(const uimodel::Badge& badge)
{
    return QString::fromStdString(badge.name) +
           (badge.earned ? QStringLiteral(", earned. ") : QStringLiteral(", not yet earned. ")) +
           QString::fromStdString(badge.criteria);
}

void PinView::setBadge(const uimodel::Badge& badge)
{
    // An unchanged badge causes no new layout or repaint, so callers may pass the same one
    // repeatedly.
    if (badge == m_badge) {
        return;
    }
    m_badge = badge;
    m_name->setText(QString::fromStdString(badge.name));
    m_name->setColor(badge.earned ? BrandColor::ink : BrandColor::muted);
    const QString criteria = QString::fromStdString(badge.criteria);
    if (m_criteria != nullptr) {
        m_criteria->setText(criteria);
    }
    setToolTip(plainToolTip(criteria));
    setAccessibleName(accessibleText(badge));
    // New texts may wrap to another number of lines, so the parent layout has to ask for the size
    // again.
    updateGeometry();
    update();
}

QRect PinView::artRect() const
{
    // Only the slot's top is taken from the layout. The left edge comes from the pin's own width:
    // 120 wide with art of 96 starts at 12.
    const QRect slot = m_artSlot->geometry();
    return {(width() - m_size) / 2, slot.top(), m_size, m_size};
}

QSize PinView::sizeHint() const
{
    int width = std::max(m_size, widestWord(m_name->text(), m_name->font()));
    if (m_criteria != nullptr) {
        width = std::max(width, widestWord(m_criteria->text(), m_criteria->font()));
    }
    return {width, heightForWidth(width)};
}

QSize PinView::minimumSizeHint() const
{
    // The height at the preferred width; the real one follows heightForWidth.
    return {m_size, heightForWidth(sizeHint().width())};
}

int PinView::heightForWidth(int width) const
{
    // The 6s are the column's spacing, and its margins are zero. Art of 96 with a name 16 high
    // needs 118; criteria 32 high bring that to 156.
    int height = m_size + 6 + m_name->heightForWidth(width);
    if (m_criteria != nullptr) {
        height += 6 + m_criteria->heightForWidth(width);
    }
    return height;
}

void PinView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect art = artRect();
    const QString name = QString::fromStdString(m_badge.art());
    if (m_badge.earned) {
        const qreal ratio = devicePixelRatioF();
        // The shadow is built in device pixels so that it stays sharp on scaled screens. At a
        // ratio of 1.5, art of 96 becomes 144 pixels and the blur of 4.5 rounds to 5.
        const QSize pixels(static_cast<int>(std::ceil(m_size * ratio)),
                           static_cast<int>(std::ceil(m_size * ratio)));
        const int blur = static_cast<int>(std::lround(shadowBlur * ratio));
        const QImage shadow = shadowImage(name, pixels, blur);
        if (!shadow.isNull()) {
            // The same margin that shadowImage adds, brought back to logical pixels, so the
            // silhouette lies exactly under the art apart from the drop of shadowOffsetY.
            const qreal margin = 2.0 * blur / ratio;
            painter.drawImage(QRectF(art.left() - margin, art.top() + shadowOffsetY - margin,
                                     shadow.width() / ratio, shadow.height() / ratio),
                              shadow);
        }
    }
    ArtImage::paint(painter, QRectF(art), name, !m_badge.earned, m_badge.earned ? 1.0 : unearnedOpacity);
}

} // namespace tarnwell::ui
