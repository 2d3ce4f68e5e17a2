/*
 * Answers a page's questions about time and schedule through the functions its context carries
 * when they are set, and otherwise from the system clock or the snapshot passed in.
 */
#include "ui/shell/DashboardPage.h"

#include <QDateTime>

namespace tarnwell::ui {

double PageContext::now() const
{
    if (clock) {
        return clock();
    }
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

core::QuorinSchedule PageContext::schedule(const uimodel::DashboardModel& latest) const
{
    if (currentSchedule) {
        return currentSchedule();
    }
    return latest.schedule;
}

DashboardPage::DashboardPage(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
}

} // namespace tarnwell::ui
