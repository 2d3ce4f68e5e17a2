/*
 * Lays a symbol beside a wrapping message and paints the panel behind both; child widgets are
 * drawn after their parent, so they end up on top. The message is held by the label alone, which
 * setText writes and text() reads.
 */
#include "ui/widgets/Notice.h"

#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tarnwell::ui {

namespace {

constexpr qreal radius = 10;

} // namespace

Notice::Notice(const QString& text, std::string_view symbol, QWidget* parent)
    : QWidget(parent), m_symbol(new SymbolView(symbol, 13, BrandColor::noticeText, this)),
      m_label(new TextLabel(text, Typeface::body(13), BrandColor::noticeText, this))
{
    installAccessibility();
    m_label->setWordWrap(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(8);
    // The symbol sits on the first line of the message, however many lines follow.
    auto* symbolColumn = new QVBoxLayout;
    symbolColumn->setContentsMargins(0, 1, 0, 0);
    symbolColumn->addWidget(m_symbol);
    // Takes the height that further lines of the message add; without it the symbol would drift
    // away from the first line.
    symbolColumn->addStretch(1);
    row->addLayout(symbolColumn);
    // The stretch factor gives the label the width the symbol leaves, and the message wraps to
    // that.
    row->addWidget(m_label, 1);
}

void Notice::setText(const QString& text)
{
    m_label->setText(text);
}

QString Notice::text() const
{
    return m_label->text();
}

void Notice::setSymbol(std::string_view symbol)
{
    m_symbol->setSymbol(symbol);
}

void Notice::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand::noticeFill());
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    // The border lies inside the shape.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Brand::noticeStroke(), 1));
    // At a width of 300 the border's path runs from 0.5 to 299.5, so the 1 px pen covers exactly
    // the outermost pixels. The radius shrinks by the same half pixel to keep the corners parallel
    // to the fill.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

} // namespace tarnwell::ui
