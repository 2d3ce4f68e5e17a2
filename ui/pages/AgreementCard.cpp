/*
 * Shows the schedule summary as labelled rows under the card's heading. Row widgets are created on
 * demand by row() and kept for reuse, while setModel fills as many as the summary has and hides
 * the rest.
 */
#include "ui/pages/AgreementCard.h"

#include "ui-model/ScheduleSummary.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

AgreementCard::AgreementCard(QWidget* parent)
    : HomeCard(QStringLiteral("Your agreement"), "calendar", QStringLiteral("Edit"), minimumCardWidth,
               parent),
      m_rows(new QWidget(this))
{
    setObjectName(QStringLiteral("agreementCard"));
    link()->setAccessibleName(QStringLiteral("Edit schedule"));
    auto* column = new QVBoxLayout(m_rows);
    column->setContentsMargins(18, 0, 18, 8);
    column->setSpacing(0);
    body()->addWidget(m_rows);
}

// Adds rows until the index exists, so a row's place in the vector matches its place in the
// layout. The returned reference holds only until the next growth, since push_back may move the
// elements.
AgreementCard::Row& AgreementCard::row(std::size_t index)
{
    while (m_rowWidgets.size() <= index) {
        auto* line = new QWidget(m_rows);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 10, 0, 10);
        auto* title = new TextLabel(QString(), Typeface::body(13), BrandColor::muted, line);
        auto* value = new TextLabel(QString(), Typeface::strong(13), BrandColor::ink, line);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        layout->addWidget(title, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        layout->addWidget(value, 0, Qt::AlignVCenter);
        auto* divider = new Divider(m_rows);
        // The cast relies on the constructor having given this widget a QVBoxLayout; both must
        // change together.
        auto* column = static_cast<QVBoxLayout*>(m_rows->layout());
        column->addWidget(line);
        column->addWidget(divider);
        m_rowWidgets.push_back({line, title, value, divider});
    }
    return m_rowWidgets[index];
}

void AgreementCard::setModel(const uimodel::DashboardModel& model)
{
    const uimodel::ScheduleSummary summary(model.schedule, model.locale, model.calendar);
    const auto& rows = summary.rows();
    // With four rows the rules show under indexes 0, 1 and 2; with two rows only under 0.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& shown = row(i);
        shown.title->setText(QString::fromStdString(rows[i].title));
        shown.value->setText(QString::fromStdString(rows[i].value));
        shown.row->show();
        // Rules under the first three rows (the summary has four), none under the last.
        shown.divider->setVisible(i < 3 && i + 1 < rows.size());
    }
    // Going from four rows to two hides indexes 2 and 3 with their rules, ready for a later,
    // longer summary.
    for (std::size_t i = rows.size(); i < m_rowWidgets.size(); ++i) {
        m_rowWidgets[i].row->hide();
        m_rowWidgets[i].divider->hide();
    }
}

} // namespace tarnwell::ui
