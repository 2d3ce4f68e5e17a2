/*
 * Stacks a page header above the schedule editor and passes each snapshot and action table
 * straight to that editor, keeping no copy of either here.
 */
#include "ui/pages/ScheduleView.h"

#include "ui/pages/ScheduleEditor.h"
#include "ui/widgets/PageHeader.h"

#include <QVBoxLayout>

namespace tarnwell::ui {

// The editor reads its schedule source through this->context(), not the parameter of that name,
// which has already been moved into the base class.
ScheduleView::ScheduleView(PageContext context, QWidget* parent)
    : DashboardPage(std::move(context), parent),
      m_header(
          new PageHeader(QStringLiteral("Your agreement"),
                         QStringLiteral("When your agents may work, how much, and when they rest. Changes "
                                        "save automatically."),
                         QStringLiteral("quorin-breakdue"), this)),
      m_editor(new ScheduleEditor(true, this->context().currentSchedule, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_editor, 0, Qt::AlignLeft);
    column->addStretch(1);
}

void ScheduleView::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    m_editor->setModel(model, actions);
}

} // namespace tarnwell::ui
