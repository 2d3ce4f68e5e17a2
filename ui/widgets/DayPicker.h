#pragma once
// The row of weekday buttons of the schedule editor: M T W T F S S, Monday first. A working day
// is a filled red button, a day off an outlined one. Like every control of the editor it shows
// the days its owner sets and reports a press through dayPressed; the owner works out the new
// list with toggled() from the schedule it writes, so the buttons never show days that were not
// saved. Days follow the schedule: 0 = Sunday ... 6 = Saturday.

#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

namespace tarnwell::ui {

class DayPicker : public QWidget
{
    Q_OBJECT

public:
    // The buttons' order on screen.
    static constexpr std::array<int, 7> order{1, 2, 3, 4, 5, 6, 0};

    explicit DayPicker(QWidget* parent = nullptr);

    void setDays(const std::vector<std::int64_t>& days);
    [[nodiscard]] const std::vector<std::int64_t>& days() const { return m_days; }
    // The button of a day (0 = Sunday).
    [[nodiscard]] QWidget* button(int day) const;

    // The list after pressing the button of `day`: a working day is removed (every time it
    // occurs, the other days keep their order); a day off is added and the list sorted.
    [[nodiscard]] static std::vector<std::int64_t> toggled(const std::vector<std::int64_t>& days, int day);

signals:
    // The button of `day` was pressed (0 = Sunday).
    void dayPressed(int day);

private:
    class DayButton;

    std::vector<std::int64_t> m_days;
    std::array<DayButton*, 7> m_buttons{}; // by day number
};

} // namespace tarnwell::ui
