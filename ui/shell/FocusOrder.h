#pragma once
// The order in which Tab visits the controls of a part of the window: the order a person reads
// them on screen, whatever order they were made in. Controls whose heights overlap by at least
// half the smaller one stand in one row; rows go from top to bottom, and a row from left to right.

#include <QList>

class QWidget;

namespace tarnwell::ui {

// Whether Tab stops at the widget: shown, enabled, taking focus by Tab, and not handing its focus
// to another widget.
[[nodiscard]] bool isTabStop(const QWidget* widget);

// The Tab stops inside `region`, in reading order. `also`, when given and inside the region, is
// placed among them even if it is no Tab stop (the widget that has the focus, so Tab goes on from
// where it is).
[[nodiscard]] QList<QWidget*> readingOrder(QWidget* region, QWidget* also = nullptr);

} // namespace tarnwell::ui
