#pragma once
// Roles and visibility for assistive technology (AT-SPI on Linux) of the widgets we paint
// ourselves. A TextLabel reads as static text (or a heading) named by its text; any widget can be
// given a role or hidden (decorations such as art), before it is first asked about.

#include <QAccessible>

class QWidget;

namespace tarnwell::ui {

// Installs the factory that answers for our widgets; once per run, harmless to repeat.
void installAccessibility();

// The role assistive technology reports for the widget (its name stays accessibleName()).
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
// Leaves the widget out of what assistive technology reads.
void hideFromAccessibility(QWidget* widget);

} // namespace tarnwell::ui
