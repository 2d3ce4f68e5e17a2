/*
 * Assembles the shared card frame of heading, rule and body layout, and keeps its minimum width in
 * step with the heading.
 */
#include "ui/pages/HomeCard.h"

#include "ui/widgets/Accessibility.h"
#include "ui/widgets/CardHeading.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/LinkButton.h"

#include <QVBoxLayout>
#include <algorithm>

namespace tarnwell::ui {

// The link is created first, without a parent, because the heading takes it as an argument.
HomeCard::HomeCard(const QString& title, std::string_view symbol, const QString& link, int minimumWidth,
                   QWidget* parent)
    : CardFrame(parent), m_link(new LinkButton(link)), m_minimumWidth(minimumWidth)
{
    m_heading = new CardHeading(title, symbol, m_link, this);
    installAccessibility();
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_heading);
    column->addWidget(new Divider(this));
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body);
    // Keeps the body at the top when the card is taller than its content.
    column->addStretch(1);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The widest of three wins: a minimum of 220, a heading of 260 and content of 200 give 260. The
// height comes from the content alone.
QSize HomeCard::minimumSizeHint() const
{
    const QSize content = CardFrame::minimumSizeHint();
    return {std::max({m_minimumWidth, m_heading->sizeHint().width(), content.width()}), content.height()};
}

} // namespace tarnwell::ui
