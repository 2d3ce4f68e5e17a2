#include "ui/shell/StatusChip.h"

#include "ui-model/StatusPresentation.h"
#include "ui/theme/Brand.h"
#include "ui/theme/StatusStyle.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/TextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnwell::ui {

class StatusChip::Dot : public QWidget
{
public:
    explicit Dot(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(9, 14);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(this);
    }
    void setColor(BrandColor color)
    {
        m_color = color;
        update();
    }
    [[nodiscard]] BrandColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::color(m_color));
        painter.drawEllipse(QRectF(0, 5, 9, 9));
    }

private:
    BrandColor m_color = BrandColor::muted;
};

StatusChip::StatusChip(QWidget* parent)
    : QAbstractButton(parent), m_dot(new Dot(this)),
      m_title(new TextLabel(QString(), Typeface::strong(13), BrandColor::ink, this)),
      m_detail(new TextLabel(QString(), Typeface::caption(12), BrandColor::muted, this))
{
    installAccessibility();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_title->setWordWrap(true);
    m_title->setMaximumLines(2);
    m_detail->setWordWrap(true);
    m_detail->setMaximumLines(2);
    for (QWidget* child : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_detail)}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(9);
    row->addWidget(m_dot, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    row->addLayout(column, 1);
}

void StatusChip::setModel(const uimodel::DashboardModel& model)
{
    const uimodel::StatusPresentation status(model);
    const QString title = QString::fromStdString(status.title);
    m_title->setText(title);
    m_detail->setText(QString::fromStdString(shortDetail(status.kind, model)));
    m_dot->setColor(statusColor(status.kind));
    setText(title);
    setAccessibleName(QStringLiteral("Quorin status: ") + title);
}

QColor StatusChip::dotColor() const
{
    return Brand::color(m_dot->color());
}

void StatusChip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand::card());
    painter.drawRoundedRect(bounds, 9, 9);
    painter.setBrush(Qt::NoBrush);
    QColor border = hasFocus() ? Brand::red() : Brand::line();
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
}

bool StatusChip::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        update();
    }
    return QAbstractButton::event(event);
}

} // namespace tarnwell::ui
