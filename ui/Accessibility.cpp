/*
 * Tells Qt's accessibility layer what to report for widgets that paint themselves. The two setters
 * store a role or a hidden mark as dynamic properties on the widget; the factory reads them when
 * Qt asks for an interface and picks the class that answers. Both values are copied into that
 * interface, so they have to be set before the first query.
 */
#include "ui/Accessibility.h"

#include "ui/TextLabel.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace tarnwell::ui {

namespace {

constexpr const char* roleProperty = "tarnwellAccessibleRole";
constexpr const char* hiddenProperty = "tarnwellAccessibleHidden";

class LabelInterface final : public QAccessibleWidget
{
public:
    explicit LabelInterface(TextLabel* label)
        : QAccessibleWidget(label, label->isHeading() ? QAccessible::Heading : QAccessible::StaticText)
    {
    }

    [[nodiscard]] QString text(QAccessible::Text type) const override
    {
        const auto* label = static_cast<const TextLabel*>(widget());
        if (type == QAccessible::Name) {
            // A name set by the program wins over the visible text.
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        }
        return QAccessibleWidget::text(type);
    }
};

class RoleInterface final : public QAccessibleWidget
{
public:
    RoleInterface(QWidget* widget, QAccessible::Role role, bool hidden)
        : QAccessibleWidget(widget, role), m_hidden(hidden)
    {
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (m_hidden) {
            state.invisible = true;
        }
        return state;
    }

private:
    bool m_hidden;
};

QAccessibleInterface* factory(const QString& /*className*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // A null result leaves the object to other factories and Qt's own widget interfaces.
    if (widget == nullptr) {
        return nullptr;
    }
    const bool hidden = widget->property(hiddenProperty).toBool();
    const QVariant role = widget->property(roleProperty);
    // Tested before the TextLabel case, so an explicit role or hidden mark wins there too; a
    // hidden widget without a role counts as a graphic.
    if (hidden || role.isValid()) {
        return new RoleInterface(
            widget, role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Graphic,
            hidden);
    }
    if (auto* label = qobject_cast<TextLabel*>(widget)) {
        return new LabelInterface(label);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // The initialiser of a function-local static runs once, so repeated calls do not add the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    widget->setProperty(roleProperty, static_cast<int>(role));
}

void hideFromAccessibility(QWidget* widget)
{
    widget->setProperty(hiddenProperty, true);
}

} // namespace tarnwell::ui
