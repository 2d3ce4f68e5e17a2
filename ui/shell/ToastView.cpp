#include "ui/shell/ToastView.h"

#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/TextLabel.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <algorithm>

namespace tarnwell::ui {

namespace {

constexpr int horizontalPadding = 18;
constexpr int verticalPadding = 11;
constexpr int bottomDistance = 22;
constexpr int widest = 560;

} // namespace

ToastView::ToastView(QWidget* parent)
    : QWidget(parent), m_label(new TextLabel(QString(), Typeface::strong(13), BrandColor::toastText, this))
{
    installAccessibility();
    setAccessibleName(QStringLiteral("Message"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 46));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QString ToastView::message() const
{
    return isHidden() ? QString() : m_label->text();
}

void ToastView::setMessage(const std::optional<std::string>& message)
{
    if (!message) {
        hide();
        return;
    }
    const QString text = QString::fromStdString(*message);
    if (!isHidden() && text == m_label->text()) {
        return;
    }
    m_label->setText(text);
    place();
    show();
    raise();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(m_label, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

QSize ToastView::sizeHint() const
{
    const int available = parentWidget() != nullptr ? parentWidget()->width() - 48 : widest;
    const int textWidth = std::max(40, std::min({m_label->sizeHint().width(), widest - 2 * horizontalPadding,
                                                 available - 2 * horizontalPadding}));
    return {textWidth + 2 * horizontalPadding, m_label->heightForWidth(textWidth) + 2 * verticalPadding};
}

void ToastView::place()
{
    if (parentWidget() != nullptr) {
        // Every line the message takes, as long as the toast stays inside the window.
        const int room = parentWidget()->height() - 2 * bottomDistance - 2 * verticalPadding;
        const int lineHeight = QFontMetrics(m_label->font()).height();
        m_label->setMaximumLines(std::max(1, room / std::max(1, lineHeight)));
    }
    const QSize size = sizeHint();
    resize(size);
    m_label->setGeometry(horizontalPadding, verticalPadding, size.width() - 2 * horizontalPadding,
                         size.height() - 2 * verticalPadding);
    if (parentWidget() != nullptr) {
        move((parentWidget()->width() - size.width()) / 2,
             parentWidget()->height() - bottomDistance - size.height());
    }
}

void ToastView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand::toastFill());
    const qreal radius = std::min(height(), 40) / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace tarnwell::ui
