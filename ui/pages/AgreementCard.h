#pragma once
// The Home page's "Your agreement" card: the schedule in four labelled rows ("Hours", "Days",
// "Daily limit", "Breaks"), a rule between rows, and an "Edit" link to the Schedule page.

#include "ui-model/Models.h"
#include "ui/pages/HomeCard.h"

#include <vector>

namespace tarnwell::ui {

class Divider;
class TextLabel;

class AgreementCard : public HomeCard
{
    Q_OBJECT

public:
    static constexpr int minimumCardWidth = 220;

    explicit AgreementCard(QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model);

private:
    struct Row
    {
        QWidget* row;
        TextLabel* title;
        TextLabel* value;
        Divider* divider; // under the row; shown for every row but the last
    };
    Row& row(std::size_t index);

    QWidget* m_rows;
    std::vector<Row> m_rowWidgets;
};

} // namespace tarnwell::ui
