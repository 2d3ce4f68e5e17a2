#pragma once
// The status summary at the foot of the full sidebar: a dot in the status colour, the status
// title and a one-line detail (at most two lines), on a small card. Clicking it shows Home.

#include "ui-model/Models.h"

#include <QAbstractButton>

namespace tarnwell::ui {

class TextLabel;

class StatusChip : public QAbstractButton
{
    Q_OBJECT

public:
    explicit StatusChip(QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model);
    [[nodiscard]] TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] TextLabel* detailLabel() const { return m_detail; }
    [[nodiscard]] QColor dotColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Dot;
    Dot* m_dot;
    TextLabel* m_title;
    TextLabel* m_detail;
};

} // namespace tarnwell::ui
