#pragma once
// The second onboarding step, "Set boundaries": the schedule editor with the balanced preset, and
// beside it (below it when narrow) a few words on why and that changes save automatically.

#include "ui-model/Models.h"

#include <QWidget>
#include <functional>

namespace tarnwell::ui {

class ScheduleEditor;
class AdaptiveBoxLayout;

class BoundariesStep : public QWidget
{
    Q_OBJECT

public:
    // `currentSchedule` as for the editor (see PageContext::currentSchedule).
    explicit BoundariesStep(std::function<core::QuorinSchedule()> currentSchedule, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);

    [[nodiscard]] ScheduleEditor* editor() const { return m_editor; }
    [[nodiscard]] AdaptiveBoxLayout* columns() const { return m_columns; }

private:
    ScheduleEditor* m_editor;
    AdaptiveBoxLayout* m_columns;
};

} // namespace tarnwell::ui
