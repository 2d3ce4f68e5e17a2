#pragma once
// A pop-up picker over a few durations in minutes (the schedule editor's daily limit and break
// choices), drawn as an outlined button with the chosen value and a chevron. The choices are the
// presets plus the saved value when it is none of them, so the picker always shows what is saved.
// Choosing an item asks for it through minutesRequested; showing a value never does. The wheel
// never changes the choice: it passes on to the page, which scrolls.

#include "ui/widgets/KeyboardFocus.h"

#include <QComboBox>
#include <cstdint>
#include <vector>

namespace tarnwell::ui {

class PresetPicker : public KeyboardFocus<QComboBox>
{
    Q_OBJECT

public:
    // How a choice reads: long as hours and minutes ("1h 30m"), short as "15 minutes".
    enum class Unit
    {
        longForm,
        shortForm
    };

    PresetPicker(const QString& accessibleName, std::vector<std::int64_t> presets, Unit unit,
                 QWidget* parent = nullptr);

    // The choices for a saved value and that value selected (rounded half away from zero).
    void setMinutes(double minutes);
    [[nodiscard]] std::int64_t minutes() const;
    // The choice texts in order.
    [[nodiscard]] QStringList choiceTexts() const;
    // How the unit writes a number of minutes.
    [[nodiscard]] static QString choiceText(std::int64_t minutes, Unit unit);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void minutesRequested(double minutes);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::vector<std::int64_t> m_presets;
    Unit m_unit;
};

} // namespace tarnwell::ui
