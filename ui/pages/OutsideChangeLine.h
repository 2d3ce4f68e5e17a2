#pragma once
// The Home page's notice that the schedule file or the agents' hooks were changed outside
// Tarnwell: "Changed outside Tarnwell", the change's sentence and when it was noticed, a "Review"
// link to the Report page and a close button that dismisses the changes recorded so far. The
// sentence comes from the outside-change log and is shown as plain text.

#include "ui-model/Models.h"
#include "ui/widgets/CardFrame.h"

namespace tarnwell::ui {

class LinkButton;
class QuorinButton;
class TextLabel;

class OutsideChangeLine : public CardFrame
{
    Q_OBJECT

public:
    explicit OutsideChangeLine(QWidget* parent = nullptr);

    void setChange(const uimodel::OutsideChange& change, const uimodel::DashboardModel& model);

    [[nodiscard]] TextLabel* summary() const { return m_summary; }
    [[nodiscard]] LinkButton* review() const { return m_review; }
    [[nodiscard]] QuorinButton* dismiss() const { return m_dismiss; }

private:
    TextLabel* m_summary;
    LinkButton* m_review;
    QuorinButton* m_dismiss;
};

} // namespace tarnwell::ui
