#include "ui/sheets/StrikeSheet.h"

#include "ui/theme/ArtImage.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tarnwell::ui {

namespace {

constexpr int stampPadding = 2; // above and below the lettering
constexpr int barHeight = 5;

} // namespace

// The stamp's lettering as a label (read by assistive technology, measured by the layout) that
// draws nothing itself: the turned stamp reaches past the label's edges, which a widget cannot
// paint beyond, so the sheet draws it over the label's place.
class StrikeSheet::Stamp final : public TextLabel
{
public:
    explicit Stamp(QWidget* parent)
        : TextLabel(QStringLiteral("TOOLS DOWN"), Typeface::display(76), BrandColor::strikeInk, parent)
    {
        setFixedColor(stampInk());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QSize text = TextLabel::sizeHint();
        return {text.width(), text.height() + 2 * stampPadding};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws the turned stamp with `painter` in the coordinates of the widget painted.
    void paintStamp(QPainter& painter, const QRectF& place) const
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(place.center());
        painter.rotate(stampAngle);
        const QRectF box(-place.width() / 2, -place.height() / 2, place.width(), place.height());
        painter.setFont(font());
        painter.setPen(currentColor());
        painter.drawText(box, Qt::AlignCenter, text());
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), barHeight), stampBar());
        painter.fillRect(QRectF(box.left(), box.bottom() - barHeight, box.width(), barHeight), stampBar());
        painter.restore();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {}
};

StrikeSheet::StrikeSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent)
    : SheetView(sheet, std::move(context), parent), m_stamp(new Stamp(this)),
      m_art(new ArtImage(QStringLiteral("quorin-strike"), this)),
      m_okay(new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Okay"), this))
{
    QuorinResources::registerFonts();
    setObjectName(QStringLiteral("strikeSheet"));
    setFixedWidth(sheetWidth);

    m_art->setFixedSize(190, 190);
    auto* explanation =
        new TextLabel(QStringLiteral("Your agents won’t accept new prompts or tool calls until you "
                                     "resume them here or from the Tarnwell menu."),
                      Typeface::body(14), BrandColor::strikeInk, this);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    explanation->setLineSpacing(2);
    explanation->setMaximumWidth(420);
    m_okay->setObjectName(QStringLiteral("okay"));
    connect(m_okay, &QAbstractButton::clicked, this, &SheetView::dismiss);

    auto* column = new QVBoxLayout(this);
    // 10 more above the stamp, so its turned corners stay clear of the sheet's edge.
    column->setContentsMargins(32, 32 + 10, 32, 32);
    column->setSpacing(14);
    column->addWidget(m_stamp, 0, Qt::AlignHCenter);
    column->addWidget(m_art, 0, Qt::AlignHCenter);
    column->addWidget(explanation, 0, Qt::AlignHCenter);
    column->addWidget(m_okay, 0, Qt::AlignHCenter);
}

void StrikeSheet::setModel(const uimodel::DashboardModel& /*model*/,
                           const uimodel::DashboardActions& /*actions*/)
{
    // The same sheet whatever the model holds, also once the agents were resumed elsewhere.
}

QAbstractButton* StrikeSheet::defaultButton() const
{
    return m_okay;
}

QWidget* StrikeSheet::stamp() const
{
    return m_stamp;
}

void StrikeSheet::paintEvent(QPaintEvent* event)
{
    SheetView::paintEvent(event);
    QPainter painter(this);
    m_stamp->paintStamp(painter, QRectF(m_stamp->geometry()));
}

} // namespace tarnwell::ui
