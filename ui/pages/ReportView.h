#pragma once
// The Report page: how the agents worked this week, Monday to Sunday. From the top: the page
// header with the "Export…" button (the week as JSON through the save panel), the four headline
// figures, the chart card ("Agent time by day" with the average and the legend in its heading),
// the card of changes made outside Tarnwell (only when there are any; the newest 8) and a
// footnote on how agent time is counted. Everything is rebuilt in place from each snapshot; the
// page calls no action, only the exporter, whose message becomes the toast.

#include "ui/shell/DashboardPage.h"

#include <array>

namespace tarnwell::ui {

class CardFrame;
class Divider;
class QuorinButton;
class ReportFigures;
class TextLabel;
class WeeklyChart;

class ReportView : public DashboardPage
{
    Q_OBJECT

public:
    static constexpr std::size_t maximumChanges = 8;

    explicit ReportView(PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;

    [[nodiscard]] QuorinButton* exportButton() const { return m_export; }
    [[nodiscard]] ReportFigures* figures() const { return m_figures; }
    [[nodiscard]] WeeklyChart* chart() const { return m_chart; }
    // Null-free; hidden while there are no outside changes.
    [[nodiscard]] CardFrame* changesCard() const { return m_changesCard; }

private:
    class Accessories;
    class ChangeRow;

    void exportReport();

    uimodel::DashboardModel m_model;
    QuorinButton* m_export;
    ReportFigures* m_figures;
    WeeklyChart* m_chart;
    Accessories* m_accessories;
    CardFrame* m_changesCard;
    std::array<ChangeRow*, maximumChanges> m_rows{};
    std::array<Divider*, maximumChanges - 1> m_rowRules{};
};

} // namespace tarnwell::ui
