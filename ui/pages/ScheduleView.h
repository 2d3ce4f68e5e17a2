#pragma once
// The Schedule page, "Your agreement": the page header and the schedule editor with the balanced
// preset. Every change saves at once; there is no Save button.

#include "ui/shell/DashboardPage.h"

namespace tarnwell::ui {

class PageHeader;
class ScheduleEditor;

class ScheduleView : public DashboardPage
{
    Q_OBJECT

public:
    explicit ScheduleView(PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;

    [[nodiscard]] PageHeader* header() const { return m_header; }
    [[nodiscard]] ScheduleEditor* editor() const { return m_editor; }

private:
    PageHeader* m_header;
    ScheduleEditor* m_editor;
};

} // namespace tarnwell::ui
