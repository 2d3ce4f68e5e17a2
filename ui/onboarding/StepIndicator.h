#pragma once
// The onboarding's row of steps: for each step a round badge and the step's name. The current
// step has a red badge with its number and its name in red; a step already passed has a green
// badge with a check mark; any other shows its number in a plain ring. The first step counts as
// passed only when an agent is connected, so skipping the connection does not tick it. Each item
// reads to assistive technology as "Step 2: Set boundaries, current".

#include <QStringList>
#include <QWidget>
#include <vector>

namespace tarnwell::ui {

class StepIndicator : public QWidget
{
    Q_OBJECT

public:
    enum class State
    {
        none,
        current,
        done
    };

    explicit StepIndicator(const QStringList& steps, QWidget* parent = nullptr);

    // `current` counts from 1; `firstDone` whether the first step counts as done once passed.
    void setState(int current, bool firstDone);

    // The state of the step at `index` (from 0).
    [[nodiscard]] static State stateOf(int index, int current, bool firstDone);
    [[nodiscard]] State state(int index) const;
    // The step's item (badge and name) as assistive technology sees it.
    [[nodiscard]] QWidget* item(int index) const;

private:
    class Item;

    std::vector<Item*> m_items;
};

} // namespace tarnwell::ui
