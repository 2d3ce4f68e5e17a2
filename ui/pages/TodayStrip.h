#pragma once
// The bottom row of the status panel: today's agent time ("TODAY 1h 35m of 4h", one baseline),
// the budget bar when the daily limit is on, and the facts ("Since last break" when breaks are
// on, "Turned away" always). Side by side when everything fits with the bar at least 160 wide;
// otherwise the figure and the facts share a row and the bar runs full width under them. Texts
// take the panel's ink; only the bar's track changes on the dark panel. No state, no actions.

#include "ui-model/Models.h"

#include <QWidget>

namespace tarnwell::ui {

class BudgetBar;
class MonoDigitLabel;
class TextLabel;

class TodayStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 24;
    static constexpr int barMinimumWidth = 160;
    static constexpr int narrowSpacing = 10;

    explicit TodayStrip(QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, bool dark);

    // The share of the daily limit used today, 0 to 1; 0 while the limit is off.
    [[nodiscard]] static double progress(const uimodel::DashboardModel& model);

    [[nodiscard]] BudgetBar* bar() const { return m_bar; }
    // Whether the wide arrangement (one row) is in use at the current width.
    [[nodiscard]] bool isWide() const { return fitsInRow(width()); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Figure;
    class Fact;

    [[nodiscard]] bool fitsInRow(int width) const;
    [[nodiscard]] int rowHeight() const;
    void arrange();

    Figure* m_figure;
    BudgetBar* m_bar;
    QWidget* m_facts;
    Fact* m_sinceBreak;
    Fact* m_turnedAway;
    bool m_limit = true;
};

} // namespace tarnwell::ui
