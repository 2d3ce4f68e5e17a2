/*
 * Shows the setup steps as a row of numbered badges with names and marks which is current and
 * which are done. The owner calls setState with the current step; stateOf turns that into a state
 * per item, and each item passes it to its badge, its label and its accessible name. Positions
 * count from 0 while step numbers count from 1, and stateOf is where the two meet.
 */
#include "ui/onboarding/StepIndicator.h"

#include "ui/theme/Brand.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tarnwell::ui {

namespace {

const QColor currentMark(255, 245, 223);

// The round badge of one step.
class Badge final : public QWidget
{
public:
    Badge(int number, QWidget* parent) : QWidget(parent), m_number(number)
    {
        setFixedSize(24, 24);
        // The item around the badge speaks the number and the state, so the badge stays silent.
        hideFromAccessibility(this);
    }

    void setState(StepIndicator::State state)
    {
        // Repaints only on a real change, as the owner may set the same state again with every
        // refresh.
        if (state != m_state) {
            m_state = state;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const QRectF circle(rect());
        // These are the colours of a step that is neither current nor done: an outline with no
        // fill and a muted number.
        QColor fill = Qt::transparent;
        QColor stroke = Brand::stepStroke();
        QColor mark = Brand::muted();
        switch (m_state) {
        case StepIndicator::State::current:
            fill = Brand::redFill();
            stroke = Brand::redFill();
            mark = currentMark;
            break;
        case StepIndicator::State::done:
            fill = Brand::doneFill();
            stroke = Brand::doneStroke();
            mark = Brand::doneMark();
            break;
        case StepIndicator::State::none:
            break;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        // The ring lies inside the circle's edge.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(stroke, 1));
        // A 1-pixel pen straddles its path, so the path is drawn in by half a pixel: from 0.5 to
        // 23.5 in the 24-pixel badge, with the stroke ending exactly at the edge.
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        // A finished step shows a checkmark in place of its number.
        if (m_state == StepIndicator::State::done) {
            Symbols::paint(painter, circle, "checkmark", mark, 11);
        } else {
            painter.setPen(mark);
            painter.setFont(Typeface::strong(12));
            painter.drawText(circle, Qt::AlignCenter, QString::number(m_number));
        }
    }

private:
    int m_number;
    StepIndicator::State m_state = StepIndicator::State::none;
};

} // namespace

class StepIndicator::Item final : public QWidget
{
public:
    Item(int number, const QString& name, QWidget* parent)
        : QWidget(parent), m_number(number), m_name(name), m_badge(new Badge(number, this)),
          m_label(new TextLabel(name, Typeface::body(13), BrandColor::muted, this))
    {
        // The item presents itself as a single piece of text, built in setState; its label is
        // hidden so the name isn't read twice.
        setAccessibleRole(this, QAccessible::StaticText);
        hideFromAccessibility(m_label);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(m_badge, 0, Qt::AlignVCenter);
        row->addWidget(m_label, 0, Qt::AlignVCenter);
        // Sets the font, the colour and the accessible name, so the item is complete even before
        // its owner first calls setState.
        setState(State::none);
    }

    void setState(State state)
    {
        m_state = state;
        m_badge->setState(state);
        const bool current = state == State::current;
        m_label->setFont(current ? Typeface::strong(13) : Typeface::body(13));
        m_label->setColor(current ? BrandColor::red : BrandColor::muted);
        // Gives, for example, "Step 2: Set boundaries, current", so the state doesn't rest on
        // colour alone. The name is inserted last, so a percent marker inside it would stay as it
        // is.
        QString name = QStringLiteral("Step %1: %2").arg(m_number).arg(m_name);
        if (state == State::current) {
            name += QStringLiteral(", current");
        } else if (state == State::done) {
            name += QStringLiteral(", done");
        }
        setAccessibleName(name);
    }

    [[nodiscard]] State state() const { return m_state; }

private:
    int m_number;
    QString m_name;
    Badge* m_badge;
    TextLabel* m_label;
    State m_state = State::none;
};

StepIndicator::StepIndicator(const QStringList& steps, QWidget* parent) : QWidget(parent)
{
    installAccessibility();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(26);
    for (int i = 0; i < steps.size(); ++i) {
        auto* item = new Item(i + 1, steps.at(i), this);
        // The pointers only refer to the items; as children of this widget they are deleted with
        // it.
        m_items.push_back(item);
        row->addWidget(item);
    }
    row->addStretch(1);
}

// The first step counts as done only when firstDone says so; later ones are done as soon as they
// are passed. With current 3 and firstDone false, the three steps come out as none, done and
// current. Being current wins over firstDone.
StepIndicator::State StepIndicator::stateOf(int index, int current, bool firstDone)
{
    const int number = index + 1;
    if (number == current) {
        return State::current;
    }
    if ((index > 0 || firstDone) && number < current) {
        return State::done;
    }
    return State::none;
}

void StepIndicator::setState(int current, bool firstDone)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_items[i]->setState(stateOf(static_cast<int>(i), current, firstDone));
    }
}

StepIndicator::State StepIndicator::state(int index) const
{
    // A negative index must be caught before the cast to an unsigned type, where it would become a
    // huge number.
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return State::none;
    }
    return m_items[static_cast<std::size_t>(index)]->state();
}

QWidget* StepIndicator::item(int index) const
{
    // A position outside the row gives null, so callers must check the result.
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        return nullptr;
    }
    return m_items[static_cast<std::size_t>(index)];
}

} // namespace tarnwell::ui
