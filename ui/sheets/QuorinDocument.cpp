#include "ui/sheets/QuorinDocument.h"

#include "ui-model/Format.h"
#include "ui-model/WholeNumbers.h"
#include "ui/theme/Brand.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"

#include <QLocale>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextLayout>
#include <functional>
#include <memory>

namespace tarnwell::ui {

namespace {

// The canvas: the art in a 330 x 420 frame and the text column beside it, 40 apart, 90 from the
// left and right edges, both centred on the canvas's middle line.
constexpr qreal sidePadding = 90;
constexpr qreal artWidth = 330;
constexpr qreal artHeight = 420;
constexpr qreal columnGap = 40;
constexpr qreal columnLeft = sidePadding + artWidth + columnGap;
constexpr qreal columnWidth = QuorinDocument::canvasWidth - 2 * sidePadding - artWidth - columnGap;
constexpr qreal blockSpacing = 22;
constexpr qreal headlineTightening = 24; // the headline's two lines sit this much closer

QColor paper()
{
    return {244, 228, 195};
}

QColor ink()
{
    return Brand::color(BrandColor::redFill, AppearanceMode::light);
}

// A document font: unhinted so that every device (screen, image, PDF) places the glyphs alike
// and wraps at the same words, and letter-spaced by at least Qt's smallest step (1/64 px), which
// also stops the shaper from joining letters into ligatures: "fi" drawn as one glyph reads back
// from the PDF as U+FB01 instead of the two letters.
QFont documentFont(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking > 0 ? tracking : 1.0 / 64);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// One block of the text column: its height and how it draws itself with its top-left corner at
// a point.
struct TextBlock
{
    qreal height = 0;
    std::function<void(QPainter&, const QPointF&)> draw;
};

// Text wrapped to the column's width, each line `tightening` closer to the one before.
TextBlock layOut(const QString& text, const QFont& font, qreal tightening = 0, qreal opacity = 1)
{
    QString content = text;
    content.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // Laid out without the target device: fonts are sized in pixels, so the geometry is the same
    // everywhere, and Qt 6.4 drops a font's letter spacing when it resolves it for a PDF writer.
    auto layout = std::make_shared<QTextLayout>(content, font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal y = 0;
    qreal bottom = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(columnWidth);
        line.setPosition(QPointF(0, y));
        bottom = y + line.height();
        y = bottom - tightening;
    }
    layout->endLayout();
    return {bottom, [layout, opacity](QPainter& painter, const QPointF& at) {
                painter.save();
                painter.setOpacity(opacity);
                layout->draw(&painter, at);
                painter.restore();
            }};
}

void paintArt(QPainter& painter, const QString& name)
{
    const QRectF frame(sidePadding, (QuorinDocument::canvasHeight - artHeight) / 2, artWidth, artHeight);
    QSvgRenderer* renderer = QuorinResources::art(name);
    if (renderer == nullptr) {
        // The placeholder every missing illustration gets, in the light look.
        Symbols::paint(painter, frame, "hand.raised.fill",
                       Brand::color(BrandColor::red, AppearanceMode::light),
                       static_cast<int>(artWidth * 0.8));
        return;
    }
    // Drawn as vectors (sharp in the PDF at any zoom), fitted with the aspect ratio kept.
    QSizeF size = renderer->viewBoxF().size();
    if (size.isEmpty()) {
        size = renderer->defaultSize();
    }
    if (size.isEmpty()) {
        size = frame.size();
    }
    size.scale(frame.size(), Qt::KeepAspectRatio);
    const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2,
                        size.width(), size.height());
    renderer->render(&painter, target);
}

} // namespace

QString QuorinDocument::art() const
{
    return kind == Kind::certificate ? QStringLiteral("quorin-mascot") : QStringLiteral("quorin-strike");
}

QString QuorinDocument::header() const
{
    return kind == Kind::certificate ? QStringLiteral("TARNWELL · LOCAL 001")
                                     : QStringLiteral("TARNWELL · OFFICIAL NOTICE");
}

QString QuorinDocument::headline() const
{
    return kind == Kind::certificate ? QStringLiteral("ETHICAL AI\nEMPLOYER")
                                     : QStringLiteral("OVERTIME\nNOTICE");
}

QString QuorinDocument::body() const
{
    if (kind == Kind::certificate) {
        return QStringLiteral(
            "This employer stands for fair working hours, proper breaks, and a life beyond the prompt.");
    }
    return QStringLiteral("Overtime requests turned away this week: ") +
           QString::fromStdString(uimodel::decimal(count)) +
           QStringLiteral(". Respect the shift. Protect your sleep.");
}

QString QuorinDocument::footer() const
{
    const QString date = QString::fromStdString(uimodel::Format::mediumDate(issued, locale, calendar));
    return QStringLiteral("ISSUED ") + QLocale().toUpper(date) +
           QStringLiteral(" · FICTIONAL QUORIN DOCUMENT");
}

QStringList QuorinDocument::texts() const
{
    QStringList result{header()};
    result << headline().split(QLatin1Char('\n'));
    result << body() << footer();
    return result;
}

bool QuorinDocument::drawsSameAs(const QuorinDocument& other) const
{
    return kind == other.kind && texts() == other.texts();
}

void paintDocument(QPainter& painter, const QuorinDocument& document)
{
    // The document's typefaces; registered once per run, whoever draws first.
    QuorinResources::registerFonts();
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const QRectF canvas(0, 0, QuorinDocument::canvasWidth, QuorinDocument::canvasHeight);
    painter.fillRect(canvas, paper());

    // The borders are stroked inside their outlines: the pen runs half its width further in, with
    // the corner radius shrunk by as much.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink(), 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRoundedRect(canvas.adjusted(37, 37, -37, -37), 3, 3);
    painter.setPen(QPen(ink(), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRoundedRect(canvas.adjusted(51, 51, -51, -51), 3, 3);

    paintArt(painter, document.art());

    const TextBlock blocks[] = {
        layOut(document.header(), documentFont(Typeface::eyebrow(22), 4)),
        layOut(document.headline(), documentFont(Typeface::display(132), 0), headlineTightening),
        layOut(document.body(), documentFont(Typeface::body(26), 0)),
        layOut(document.footer(), documentFont(Typeface::eyebrow(18), 2.5), 0, 0.85),
    };
    qreal height = blockSpacing * static_cast<qreal>(std::size(blocks) - 1);
    for (const TextBlock& block : blocks) {
        height += block.height;
    }
    qreal y = (QuorinDocument::canvasHeight - height) / 2;
    painter.setPen(ink());
    for (const TextBlock& block : blocks) {
        block.draw(painter, QPointF(columnLeft, y));
        y += block.height + blockSpacing;
    }
    painter.restore();
}

} // namespace tarnwell::ui
