#pragma once
// The GoogleTest side of the window-layer fixtures: a test with a stage, the appearance forced
// for its duration and widgets shown off screen.

#include "testsupport/qt/UiFixture.h"
#include "testsupport/qt/WidgetProbe.h"
#include "ui/theme/Appearance.h"
#include "ui/theme/Brand.h"

#include <QApplication>
#include <QPainter>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

// Texts print as text in failure messages (found by argument-dependent lookup, so it lives
// beside QString in the global namespace).
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tarnwell::testing {

// WCAG's contrast ratio of two colours.
inline double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& color) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
               0.0722 * channel(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A key pressed as a person presses it: to whatever has the focus, and the events it causes run.
inline void pressOnFocus(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
    settle();
}

// A surface in the page colour to put a control on, so grabs see what a person sees.
class Surface final : public QWidget
{
public:
    Surface()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
    }
    void add(QWidget* widget) { layout()->addWidget(widget); }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ui::Brand::cream());
    }
};

// Turns the mouse wheel by `notches` (positive: away from the user, up the page) over the middle of
// `over`, as the desktop delivers it: to the widget under the pointer first, then, while ignored,
// to each parent (Qt passes on only wheel events that came from the desktop).
inline void wheel(QWidget* over, int notches)
{
    const QPoint middle = over->rect().center();
    QWidget* target = over->childAt(middle);
    target = target != nullptr ? target : over;
    const QPointF at = target->mapFrom(over, middle);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Straight to notify, as QTest does: sendEvent would mark the event as not from the desktop.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

// Forces an appearance and restores the previous choice afterwards.
class ScopedAppearance
{
public:
    explicit ScopedAppearance(ui::AppearanceMode mode) : m_previous(ui::Appearance::instance().forced())
    {
        ui::Appearance::instance().setForced(mode);
    }
    ~ScopedAppearance() { ui::Appearance::instance().setForced(m_previous); }
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

private:
    std::optional<ui::AppearanceMode> m_previous;
};

class UiTest : public ::testing::Test
{
protected:
    UiStage stage;
    ScopedAppearance appearance{ui::AppearanceMode::light};

    // Shows a top-level widget off screen at a size and lets it settle.
    static void showAt(QWidget* widget, int width, int height)
    {
        widget->resize(width, height);
        widget->show();
        settle();
    }
};

} // namespace tarnwell::testing
