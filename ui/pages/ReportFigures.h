#pragma once
// The Report page's four headline figures ("Agent time", "Breaks taken", "Overtime turned away",
// "Overtime passes"), each a card framed only by a 2 px ink rule on top: the label with its
// symbol, the value in large condensed digits of equal width, and a detail line. They stand in one
// row, 24 apart and sharing the width, when every card gets at least its natural width (and at
// least 170); otherwise in a 2 x 2 grid with the same spacing. Each card reads as one element to
// assistive technology.

#include "ui-model/WeeklyReport.h"

#include <QWidget>
#include <array>

namespace tarnwell::ui {

class ReportFigures : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 24;
    static constexpr int minimumCardWidth = 170;

    // One figure as shown.
    struct Figure
    {
        QString label;
        QString value;
        const char* symbol;
        QString detail;
    };

    explicit ReportFigures(QWidget* parent = nullptr);

    void setReport(const uimodel::WeeklyReport& report);
    // The four figures of a report, in order (counts with the fraction dropped, no grouping).
    [[nodiscard]] static std::array<Figure, 4> figures(const uimodel::WeeklyReport& report);

    // Whether the cards stand in one row at this width.
    [[nodiscard]] bool fitsInRow(int width) const;
    [[nodiscard]] bool isRow() const { return fitsInRow(width()); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Card;
    [[nodiscard]] int rowWidth() const;
    [[nodiscard]] int cardHeight() const;
    void arrange();

    std::array<Card*, 4> m_cards{};
};

} // namespace tarnwell::ui
