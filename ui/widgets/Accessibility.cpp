/*
 * Lets widgets tell assistive technology more than Qt would work out from their class. The setters
 * store marks as dynamic properties on the widget, and a factory registered with Qt reads those
 * marks to choose which interface to make. Qt caches interfaces, so a setter writes its property
 * first and then has a cached one of Qt's own dropped; in the other order the factory would not
 * see the mark. The interfaces look the properties up at each query, so later changes of a value
 * need no new interface.
 */
#include "ui/widgets/Accessibility.h"

#include "ui/widgets/PlainText.h"
#include "ui/widgets/TextLabel.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>

namespace tarnwell::ui {

namespace {

// Dynamic properties work on any widget without a common base class. An unset one reads as an
// invalid QVariant, which for role, selected and expanded means "not marked"; hidden and picker
// are read as booleans, so unset counts as false.
constexpr const char* roleProperty = "tarnwellAccessibleRole";
constexpr const char* hiddenProperty = "tarnwellAccessibleHidden";
constexpr const char* selectedProperty = "tarnwellAccessibleSelected";
constexpr const char* expandedProperty = "tarnwellAccessibleExpanded";
constexpr const char* pickerProperty = "tarnwellAccessiblePicker";

// The interfaces the factory makes, told apart from Qt's own.
class OwnInterface
{
public:
    // Holds nothing: the type itself is the mark, which renew() looks for with dynamic_cast.
    OwnInterface() = default;
    OwnInterface(const OwnInterface&) = delete;
    OwnInterface& operator=(const OwnInterface&) = delete;
    virtual ~OwnInterface() = default;
};

class LabelInterface final : public QAccessibleWidget, public OwnInterface
{
public:
    // Accepting only a TextLabel is what makes the static casts below valid.
    explicit LabelInterface(TextLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    [[nodiscard]] QAccessible::Role role() const override
    {
        return static_cast<const TextLabel*>(widget())->isHeading() ? QAccessible::Heading
                                                                    : QAccessible::StaticText;
    }

    [[nodiscard]] QString text(QAccessible::Text type) const override
    {
        const auto* label = static_cast<const TextLabel*>(widget());
        if (type == QAccessible::Name) {
            // An accessible name set on the label wins over the text it shows.
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        }
        return QAccessibleWidget::text(type);
    }
};

// The role and visibility are read when asked, so a later call changes them in place.
class RoleInterface final : public QAccessibleWidget, public OwnInterface
{
public:
    explicit RoleInterface(QWidget* widget) : QAccessibleWidget(widget) {}

    [[nodiscard]] QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(roleProperty);
        // No role is stored when the widget was only hidden; it then reports as a graphic.
        return role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Graphic;
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->property(hiddenProperty).toBool()) {
            // Only what is reported changes; the widget itself stays on screen.
            state.invisible = true;
        }
        return state;
    }
};

// A button that is selected, or expanded, rather than checked; pressing it clicks it.
class ButtonInterface final : public QAccessibleWidget, public OwnInterface
{
public:
    explicit ButtonInterface(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    [[nodiscard]] QString text(QAccessible::Text type) const override
    {
        // Only a missing name is filled in from the caption; an explicit one comes from the base
        // class.
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return stripMnemonic(button()->text());
        }
        return QAccessibleWidget::text(type);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Validity and value say different things: a stored false reports a button that can be
        // selected but isn't, while an unset property leaves both flags as the base class has
        // them.
        if (const QVariant selected = widget()->property(selectedProperty); selected.isValid()) {
            state.selectable = true;
            state.selected = selected.toBool();
        }
        if (const QVariant expanded = widget()->property(expandedProperty); expanded.isValid()) {
            state.expandable = true;
            state.expanded = expanded.toBool();
            // Both flags derive from the one property, so they can't contradict each other.
            state.collapsed = !expanded.toBool();
        }
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        // Press goes in front of the base class's actions, and doAction() has to handle each name
        // added here.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction()) {
            if (button()->isEnabled()) {
                // Goes through the button's normal click, so its signals fire as they do for the
                // mouse.
                button()->click();
            }
            // Outside the check, so a press on a disabled button ends here and isn't passed to the
            // base class.
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    [[nodiscard]] QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A pop-up picker: named by its label, its choice as its value; pressing it opens the choices.
class PickerInterface final : public QAccessibleWidget, public OwnInterface
{
public:
    explicit PickerInterface(QComboBox* picker) : QAccessibleWidget(picker, QAccessible::ComboBox) {}

    [[nodiscard]] QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value) {
            // Read from the combo box at each query, so it follows the current choice.
            return picker()->currentText();
        }
        return QAccessibleWidget::text(type);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        // Both names open the list; they are offered together so that a client may ask for either.
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == showMenuAction() || actionName == pressAction()) {
            if (picker()->isEnabled()) {
                picker()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    [[nodiscard]] QComboBox* picker() const { return static_cast<QComboBox*>(widget()); }
};

// Returning null leaves the object to Qt's other factories and its built-in interfaces. A returned
// interface passes to Qt's cache, which owns it from then on.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // Qt asks once for each class the object derives from, most derived first; the answer depends
    // on the object alone, so it is given the first time and the later asks are let through.
    auto* widget = qobject_cast<QWidget*>(object);
    // The null test must come first, as it also keeps a null object from being dereferenced for
    // its class name. For a subclass of QPushButton, only the ask with the subclass's name gets
    // past this.
    if (widget == nullptr || className != QLatin1StringView(object->metaObject()->className())) {
        return nullptr;
    }
    // Tested before the widget's type, so a button with both a role and a selected mark gets the
    // role interface.
    if (widget->property(hiddenProperty).toBool() || widget->property(roleProperty).isValid()) {
        return new RoleInterface(widget);
    }
    // A button with neither mark falls through and keeps Qt's own interface, as does a combo box
    // that isn't marked below.
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        button != nullptr &&
        (widget->property(selectedProperty).isValid() || widget->property(expandedProperty).isValid())) {
        return new ButtonInterface(button);
    }
    if (auto* picker = qobject_cast<QComboBox*>(widget);
        picker != nullptr && widget->property(pickerProperty).toBool()) {
        return new PickerInterface(picker);
    }
    if (auto* label = qobject_cast<TextLabel*>(widget)) {
        return new LabelInterface(label);
    }
    return nullptr;
}

// Drops an interface Qt made for the widget before it was marked (setting a name or a text makes
// one), so the next query goes to the factory.
void renew(QWidget* widget)
{
    // The query below can reach the factory only once it is registered, and a setter may run
    // before installTheme().
    installAccessibility();
    // Makes an interface if none is cached yet; the property is already set by then, so the
    // factory sees it.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget);
    // An interface from the factory is kept, along with the id that clients may hold for it.
    if (current != nullptr && dynamic_cast<OwnInterface*>(current) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
}

// Tells assistive technology that a state of the widget changed.
void announce(QWidget* widget, QAccessible::State changed)
{
    // Skips building the event when no assistive technology is listening.
    if (QAccessible::isActive()) {
        // The flags say which states changed, not their new values; a client reads those back
        // through state().
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

void installAccessibility()
{
    // The static's initialiser runs once, so renew() can call this on each marking without
    // registering the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    // Stored as an int, which RoleInterface::role() casts back.
    widget->setProperty(roleProperty, static_cast<int>(role));
    renew(widget);
}

void hideFromAccessibility(QWidget* widget)
{
    // Nothing here sets this back to false, so hiding lasts unless the property is changed
    // directly.
    widget->setProperty(hiddenProperty, true);
    renew(widget);
}

void setAccessibleSelected(QAbstractButton* button, bool selected)
{
    // Read before the write, since the old value decides what follows. For the calls false, false,
    // true: the first finds no value and renews the interface, the second changes nothing and
    // stays silent, and the third announces the change.
    const QVariant before = button->property(selectedProperty);
    button->setProperty(selectedProperty, selected);
    if (!before.isValid()) {
        renew(button);
    } else if (before.toBool() != selected) {
        QAccessible::State changed;
        changed.selected = true;
        announce(button, changed);
    }
}

void setAccessibleExpanded(QAbstractButton* button, bool expanded)
{
    const QVariant before = button->property(expandedProperty);
    button->setProperty(expandedProperty, expanded);
    if (!before.isValid()) {
        renew(button);
    } else if (before.toBool() != expanded) {
        QAccessible::State changed;
        // Both flags are named because state() flips them together.
        changed.expanded = true;
        changed.collapsed = true;
        announce(button, changed);
    }
}

// Affects the choice of interface only; the name itself has to be set on the picker separately.
void nameByAccessibleName(QComboBox* picker)
{
    picker->setProperty(pickerProperty, true);
    renew(picker);
}

} // namespace tarnwell::ui
