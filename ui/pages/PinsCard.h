#pragma once
// The Home page's "Quorin pins" card: the first four badges, earned ones first (each group in
// catalogue order), as pins, the count of badges earned ("3 of 8 earned"), and an "All pins"
// link that opens the badges sheet.

#include "ui-model/Badge.h"
#include "ui-model/Models.h"
#include "ui/pages/HomeCard.h"

#include <array>
#include <vector>

namespace tarnwell::ui {

class PinView;
class TextLabel;

class PinsCard : public HomeCard
{
    Q_OBJECT

public:
    static constexpr int minimumCardWidth = 280;
    static constexpr int pinSize = 58;
    static constexpr std::size_t shownCount = 4;

    explicit PinsCard(QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model);

    // The earned badges in their order, then the others in theirs, cut to the first four.
    [[nodiscard]] static std::vector<uimodel::Badge> shownPins(const std::vector<uimodel::Badge>& badges);

    [[nodiscard]] PinView* pin(std::size_t index) const { return m_pins.at(index); }
    [[nodiscard]] TextLabel* count() const { return m_count; }

private:
    std::array<PinView*, shownCount> m_pins{};
    TextLabel* m_count;
};

} // namespace tarnwell::ui
