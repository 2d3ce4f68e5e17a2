#pragma once
// Roles, names and states for assistive technology (AT-SPI on Linux) of the widgets we paint
// ourselves. A TextLabel reads as static text (or a heading) named by its text; any widget can be
// given a role or hidden (decorations such as art); a button can read as selected (a sidebar row)
// or as expanded or collapsed (a disclosure) rather than as a check box; a pop-up picker can be
// named by its label.
//
// Qt keeps the first interface it makes for a widget, and it makes one as soon as a widget's name
// or text is set. Each function here therefore drops an interface made before it was called, so
// the order of the calls does not matter; the next query makes the right one.

#include <QAccessible>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace tarnwell::ui {

// Installs the factory that answers for our widgets; once per run, harmless to repeat.
void installAccessibility();

// The role assistive technology reports for the widget (its name stays accessibleName()).
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
// Leaves the widget out of what assistive technology reads.
void hideFromAccessibility(QWidget* widget);
// A button that is selected or not, such as a sidebar row: a button with the selected state, where
// Qt would report a checkable button as a check box, checked.
void setAccessibleSelected(QAbstractButton* button, bool selected);
// A button that shows or hides what is under it: a button, expanded or collapsed.
void setAccessibleExpanded(QAbstractButton* button, bool expanded);
// A pop-up picker named by its accessible name (the label before it), its choice as its value:
// Qt on Linux names a combo box by its current choice ("4h") and leaves the label to a relation
// that only a QLabel buddy makes.
void nameByAccessibleName(QComboBox* picker);

} // namespace tarnwell::ui
