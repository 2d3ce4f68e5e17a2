#pragma once
// The badges sheet: "Quorin pins", how many of the eight are earned, the eight pins in a grid of
// four columns in catalogue order (earned and not yet earned stay mixed), each with its criteria,
// and "Done" (Return), the only way to close it: no close button, and Escape does nothing. The
// pins follow every snapshot in place.

#include "ui-model/Badge.h"
#include "ui/shell/SheetView.h"

#include <vector>

class QGridLayout;

namespace tarnwell::ui {

class PinView;
class TextLabel;

class BadgesSheet : public SheetView
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 720;
    static constexpr int columns = 4;

    BadgesSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;
    [[nodiscard]] QAbstractButton* defaultButton() const override;
    [[nodiscard]] bool closesOnEscape() const override { return false; }
    // The sheet's width and the height its content takes there.
    [[nodiscard]] QSize sizeHint() const override;

    [[nodiscard]] const std::vector<PinView*>& pins() const { return m_pins; }

    // "Earned from your recorded activity. E of N so far."
    [[nodiscard]] static QString summary(const std::vector<uimodel::Badge>& badges);

private:
    TextLabel* m_summary;
    QGridLayout* m_grid;
    std::vector<PinView*> m_pins;
    QAbstractButton* m_done;
};

} // namespace tarnwell::ui
