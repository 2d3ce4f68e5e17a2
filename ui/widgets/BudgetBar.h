#pragma once
// The today strip's budget bar: a 10 px capsule track (white at 15 % on a dark panel, ink at
// 12 % otherwise) with a capsule fill from the leading edge, green below 90 % of the daily limit
// and red from 90 % on, as wide as the share of the limit used but never shorter than 8 px, so
// an unused budget still shows a stub. Assistive technology reads it as "Today’s agent time"
// with "<whole percent> percent of the daily limit".

#include <QWidget>

namespace tarnwell::ui {

class BudgetBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 10;
    static constexpr int stubWidth = 8;
    static constexpr double warningShare = 0.9;

    explicit BudgetBar(QWidget* parent = nullptr);

    // The share of the limit used; outside 0 to 1 (or not a number) it is clamped.
    void setProgress(double progress);
    [[nodiscard]] double progress() const { return m_progress; }
    void setDark(bool dark);
    [[nodiscard]] bool isDark() const { return m_dark; }

    // "45 percent of the daily limit": the whole percentage, fractions dropped.
    [[nodiscard]] QString valueText() const;
    // The fill's rectangle for the current width.
    [[nodiscard]] QRectF fillRect() const;

    [[nodiscard]] QSize sizeHint() const override { return {160, barHeight}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {stubWidth, barHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
    bool m_dark = false;
};

} // namespace tarnwell::ui
