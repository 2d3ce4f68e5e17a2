/*
 * Shows seven buttons whose checked state comes from setDays. A click runs from the button's
 * clicked signal to dayPressed with the day number and leaves the button as it was, because
 * nextCheckState does nothing; the new state shows once the owner calls setDays again. Buttons are
 * stored by day number but laid out in screen order, so an index into m_buttons is not a position
 * in the row.
 */
#include "ui/widgets/DayPicker.h"

#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/KeyboardFocus.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

namespace tarnwell::ui {

namespace {

constexpr std::array<const char*, 7> shortNames{"S", "M", "T", "W", "T", "F", "S"};
// Two pairs of days share a letter above, so the accessible name comes from here.
constexpr std::array<const char*, 7> fullNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
const QColor onText(255, 245, 223);
constexpr qreal radius = 7;

} // namespace

class DayPicker::DayButton final : public KeyboardFocus<QAbstractButton>
{
public:
    DayButton(int day, QWidget* parent) : KeyboardFocus(parent)
    {
        setCheckable(true);
        setText(QString::fromUtf8(shortNames[static_cast<std::size_t>(day)]));
        setAccessibleName(QString::fromUtf8(fullNames[static_cast<std::size_t>(day)]));
        setFont(Typeface::strong(13));
        setFixedSize(34, 32);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        // A new button is unchecked already; this call is for the description, which is written
        // only in setOn.
        setOn(false);
    }

    void setOn(bool on)
    {
        // A change here emits toggled, but the picker listens to clicked, so setDays does not come
        // back as dayPressed.
        setChecked(on);
        setAccessibleDescription(on ? QStringLiteral("Working day") : QStringLiteral("Day off"));
        update();
    }

protected:
    // The owner sets the state from the saved days.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        if (!isEnabled()) {
            painter.setOpacity(0.45);
        }
        const QRectF bounds(rect());
        const bool on = isChecked();
        QColor fill = on ? Brand::redFill() : QColor(Qt::transparent);
        // Pressed goes before hover. The hover tint is left to enabled days off; a working day
        // keeps its red under the pointer.
        if (isDown()) {
            fill = on ? Brand::redPressed() : Brand::pressed();
        } else if (underMouse() && isEnabled() && !on) {
            fill = Brand::pressed();
            fill.setAlphaF(0.55f);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(bounds, radius, radius);
        // The border lies inside the shape.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(on ? Brand::redPressed() : Brand::line(), 1));
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

        painter.setFont(font());
        painter.setPen(on ? onText : Brand::ink());
        painter.drawText(bounds, Qt::AlignCenter, text());

        if (showsFocusRing()) {
            QColor ring = Brand::red();
            ring.setAlphaF(0.55f);
            // Half of the 2 px pen falls outside its path, so the ring moves in by 1 px to stay
            // within the widget. The brush is still empty from the border; a filled one would
            // cover the letter.
            painter.setPen(QPen(ring, 2));
            painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
    }
};

DayPicker::DayPicker(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (int day : order) {
        auto* button = new DayButton(day, this);
        m_buttons[static_cast<std::size_t>(day)] = button;
        row->addWidget(button);
        // The day is captured by value, as the loop variable is gone by the time a click arrives.
        connect(button, &QAbstractButton::clicked, this, [this, day] { emit dayPressed(day); });
    }
    row->addStretch(1);
}

void DayPicker::setDays(const std::vector<std::int64_t>& days)
{
    // Kept as given, with duplicates and values outside 0 to 6, which light no button.
    m_days = days;
    for (int day = 0; day < 7; ++day) {
        const bool on = std::find(days.begin(), days.end(), day) != days.end();
        m_buttons[static_cast<std::size_t>(day)]->setOn(on);
    }
}

QWidget* DayPicker::button(int day) const
{
    // Checked before the array is indexed; a day outside 0 to 6 gives null.
    if (day < 0 || day > 6) {
        return nullptr;
    }
    return m_buttons[static_cast<std::size_t>(day)];
}

std::vector<std::int64_t> DayPicker::toggled(const std::vector<std::int64_t>& days, int day)
{
    std::vector<std::int64_t> result = days;
    // Pressing 5 with {5, 1, 5} gives {1}; pressing 3 with {5, 1} gives {1, 3, 5}.
    if (std::find(result.begin(), result.end(), day) != result.end()) {
        result.erase(std::remove(result.begin(), result.end(), day), result.end());
    } else {
        result.push_back(day);
        std::sort(result.begin(), result.end());
    }
    return result;
}

} // namespace tarnwell::ui
