/*
 * Lays out the notice as one row: a symbol, a title over a wrapping summary, a review link and a
 * close button. It only displays the change handed to setChange; the clicks are connected, and the
 * notice shown or hidden, by the page that reaches its buttons through the accessors.
 */
#include "ui/pages/OutsideChangeLine.h"

#include "ui-model/Format.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

OutsideChangeLine::OutsideChangeLine(QWidget* parent)
    : CardFrame(parent), m_summary(new TextLabel(QString(), Typeface::body(13), BrandColor::muted)),
      m_review(new LinkButton(QStringLiteral("Review"))),
      m_dismiss(new QuorinButton(QuorinButton::Style::plain, QString()))
{
    installAccessibility();
    setObjectName(QStringLiteral("outsideChange"));
    setAccessibleRole(this, QAccessible::Grouping);
    // The group carries the title as its name, so assistive technology can announce what the
    // summary and the two buttons belong to.
    setAccessibleName(QStringLiteral("Changed outside Tarnwell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new SymbolView("exclamationmark.bubble.fill", 13, BrandColor::amber, this), 0,
                   Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextLabel(QStringLiteral("Changed outside Tarnwell"), Typeface::strong(13),
                                   BrandColor::ink, this));
    // The summary and both buttons were created without a parent in the initializer list; each is
    // adopted before it goes into the row.
    m_summary->setParent(this);
    m_summary->setWordWrap(true);
    texts->addWidget(m_summary);
    // The texts take the free width; the row spacing keeps them at least 12 from the link.
    row->addLayout(texts, 1);

    m_review->setParent(this);
    m_review->setAccessibleName(QStringLiteral("Review changes"));
    row->addWidget(m_review, 0, Qt::AlignVCenter);

    m_dismiss->setParent(this);
    m_dismiss->setSymbol("xmark");
    m_dismiss->setSymbolSize(11);
    m_dismiss->setPadding(6, 6);
    m_dismiss->setTextColor(BrandColor::muted);
    // The button shows a symbol and no text, so the accessible name and the tool tip are what say
    // what it does.
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    m_dismiss->setToolTip(QStringLiteral("Dismiss"));
    row->addWidget(m_dismiss, 0, Qt::AlignVCenter);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The summary wraps, so a narrower notice needs more height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void OutsideChangeLine::setChange(const uimodel::OutsideChange& change, const uimodel::DashboardModel& model)
{
    // Joins the sentence and the time into one text, as in "Hours edited · " followed by the
    // timestamp in the model's locale and calendar. Visibility is left to the caller.
    m_summary->setText(
        QString::fromStdString(change.summary) + QStringLiteral(" · ") +
        QString::fromStdString(uimodel::Format::timestamp(change.date, model.locale, model.calendar)));
}

} // namespace tarnwell::ui
