#pragma once
// The warm panel beside an onboarding step's main column: a rounded rectangle (radius 12) filled
// with Brand aside. It adds no layout of its own; its content's layout pads it.

#include <QWidget>

namespace tarnwell::ui {

class AsidePanel : public QWidget
{
    Q_OBJECT

public:
    explicit AsidePanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarnwell::ui
