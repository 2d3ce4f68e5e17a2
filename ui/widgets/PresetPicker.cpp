/*
 * A combo box whose items carry their minutes as item data, with the text made from them by
 * choiceText. setMinutes brings list and selection in line with a saved value under blocked
 * signals, while a choice by the user leaves through the activated signal as minutesRequested.
 * Painting is taken over completely: the button shape comes from QuorinButton, and text, chevron
 * and focus ring are drawn on top.
 */
#include "ui/widgets/PresetPicker.h"

#include "ui-model/Format.h"
#include "ui-model/SchedulePresets.h"
#include "ui-model/WholeNumbers.h"
#include "ui/theme/Brand.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/QuorinButton.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <cmath>

namespace tarnwell::ui {

namespace {

// sizeHint and paintEvent both build on these widths; a change made in only one of them would
// elide the widest choice or leave a gap.
constexpr int padLeft = 12;
constexpr int padRight = 10;
constexpr int chevronBox = 16;
constexpr int chevronGap = 8;
constexpr int pickerHeight = 32;

} // namespace

PresetPicker::PresetPicker(const QString& accessibleName, std::vector<std::int64_t> presets, Unit unit,
                           QWidget* parent)
    : KeyboardFocus(parent), m_presets(std::move(presets)), m_unit(unit)
{
    setAccessibleName(accessibleName);
    // Named by its label, as the field's title reads, with the choice as its value.
    nameByAccessibleName(this);
    setFont(Typeface::strong(13));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    view()->setFont(Typeface::body(13));
    // Only a choice the user makes asks for a change; filling and selecting in code does not.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const QVariant value = itemData(index);
        if (value.isValid()) {
            emit minutesRequested(static_cast<double>(value.toLongLong()));
        }
    });
    // Gives the picker a list and a size before its owner passes in the saved value.
    setMinutes(0);
}

QString PresetPicker::choiceText(std::int64_t minutes, Unit unit)
{
    if (unit == Unit::longForm) {
        return QString::fromStdString(uimodel::Format::minutes(static_cast<double>(minutes)));
    }
    return QString::fromStdString(uimodel::decimal(minutes)) + QStringLiteral(" minutes");
}

void PresetPicker::setMinutes(double minutes)
{
    const std::vector<std::int64_t> choices = uimodel::SchedulePresets::options(m_presets, minutes);
    // The items hold whole minutes, so the selection is looked up by the rounded value: 22.5
    // selects 23.
    const std::int64_t selected = uimodel::roundedHalfAwayFromZero(minutes);
    const QSignalBlocker blocker(this);
    // The list is rebuilt only when a value or the count differs; otherwise just the selection
    // moves.
    bool same = count() == static_cast<int>(choices.size());
    for (int i = 0; same && i < count(); ++i) {
        same = itemData(i).toLongLong() == choices[static_cast<std::size_t>(i)];
    }
    if (!same) {
        clear();
        for (std::int64_t choice : choices) {
            addItem(choiceText(choice, m_unit), QVariant::fromValue<qlonglong>(choice));
        }
        updateGeometry();
    }
    // This runs for an unchanged list too. A value that is not among the items gives index -1,
    // which leaves nothing selected.
    setCurrentIndex(findData(QVariant::fromValue<qlonglong>(selected)));
    update();
}

std::int64_t PresetPicker::minutes() const
{
    // Without a selection the data is invalid and reads as 0, so 0 does not prove that an item of
    // zero minutes is chosen.
    return currentData().toLongLong();
}

QStringList PresetPicker::choiceTexts() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i) {
        texts << itemText(i);
    }
    return texts;
}

QSize PresetPicker::sizeHint() const
{
    // As wide as the widest choice, so the button keeps its size when the choice changes.
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    }
    // A widest text of 70.3 rounds up to 71 and gives 71 + 12 + 8 + 16 + 10 = 117.
    return {static_cast<int>(std::ceil(widest)) + padLeft + chevronGap + chevronBox + padRight, pickerHeight};
}

void PresetPicker::wheelEvent(QWheelEvent* event)
{
    // Left to the page under the picker.
    event->ignore();
}

void PresetPicker::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    const QRectF bounds(rect());
    // The button looks pressed for as long as its list is open.
    const bool pressed = view()->isVisible();
    QuorinButton::paintChrome(painter, bounds, QuorinButton::Style::secondary, pressed,
                              isEnabled() && underMouse());

    const QRectF chevron(bounds.right() - padRight - chevronBox, bounds.center().y() - chevronBox / 2.0,
                         chevronBox, chevronBox);
    // The text gets what the chevron and paddings leave over. At a width of 117 the chevron starts
    // at 91 and the text has 91 - 8 - 12 = 71, just what sizeHint measured.
    const QRectF text(bounds.left() + padLeft, bounds.top(),
                      chevron.left() - chevronGap - padLeft - bounds.left(), bounds.height());
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(Brand::ink());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(currentText(), Qt::ElideRight, text.width()));
    Symbols::paint(painter, chevron, "chevron.down", Brand::muted(), 13);

    if (showsFocusRing()) {
        QColor ring = Brand::red();
        ring.setAlphaF(0.55f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen's width of 2, so the ring is not clipped at the widget's edge.
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 6, 6);
    }
}

} // namespace tarnwell::ui
