#pragma once
// The Report page's bar chart of agent time per day, painted from a WeeklyChartLayout: value
// labels at the leading side with grid lines in Brand line, one rounded bar per day (sRGB
// (180, 69, 49), opaque for today, half opacity otherwise, the over-limit colour above the
// limit) with its time above it, the dashed daily-limit rule, the day names under the bars
// ("Today" in red semibold) and, for an empty week, a note over the middle.

#include "ui/pages/WeeklyChartLayout.h"

#include <QWidget>

namespace tarnwell::ui {

class TextLabel;

class WeeklyChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr int chartHeight = 240;

    explicit WeeklyChart(QWidget* parent = nullptr);

    void setChart(const WeeklyChartLayout& layout);
    [[nodiscard]] const WeeklyChartLayout& chartLayout() const { return m_layout; }

    // The rectangle the bars stand in, for the current size and labels.
    [[nodiscard]] QRectF plotRect() const;

    // The bar colour and the over-limit colour (the latter follows the appearance).
    [[nodiscard]] static QColor barColor();
    [[nodiscard]] static QColor overLimitColor();
    [[nodiscard]] static QColor colorFor(WeeklyChartLayout::BarTone tone);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WeeklyChartLayout m_layout;
    TextLabel* m_emptyNote;
};

} // namespace tarnwell::ui
