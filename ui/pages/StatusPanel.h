#pragma once
// The large card at the top of the Home page: what the agents may do right now. An illustration
// (the first thing to give up width when the window is narrow), the stamped title, a live
// countdown while a coffee break runs, the explanation, the status actions and, under a thin
// rule, today's figures. Attention and paused turn the whole card dark in both appearances.
// Everything shown comes from the status presentation of the snapshot; the panel's only state
// is the stamp, replayed when the status kind changes (not for a new snapshot of the same kind).
// The countdown is redrawn from the page's clock once a second between snapshots.

#include "ui-model/DashboardUIState.h"
#include "ui-model/Models.h"
#include "ui-model/StatusPresentation.h"
#include "ui/shell/DashboardPage.h"

#include <QWidget>
#include <optional>

class QTimer;

namespace tarnwell::ui {

class ArtImage;
class MonoDigitLabel;
class StampTitle;
class StatusActions;
class TextLabel;
class TodayStrip;

class StatusPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int artWidth = 150;
    static constexpr int artHeight = 180;
    static constexpr int detailMaximumWidth = 520;
    static constexpr qreal cornerRadius = 14;

    // context.ui must be set; the clock drives the countdown.
    explicit StatusPanel(const PageContext& context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);

    // The break countdown from `now` to `end` (seconds since 1970): the seconds left rounded up,
    // never below 0, as "%02d:%02d" minutes and seconds; the minutes are not capped ("100:00").
    [[nodiscard]] static QString countdown(double end, double now);

    // Redraws the countdown from the page's clock (the timer calls it once a second).
    void refreshCountdown();
    [[nodiscard]] bool countdownRunning() const;

    [[nodiscard]] uimodel::StatusKind kind() const { return m_kind; }
    [[nodiscard]] bool isDark() const;
    [[nodiscard]] StampTitle* title() const { return m_title; }
    [[nodiscard]] MonoDigitLabel* countdownLabel() const { return m_countdown; }
    [[nodiscard]] TextLabel* detail() const { return m_detail; }
    [[nodiscard]] StatusActions* statusActions() const { return m_actions; }
    [[nodiscard]] TodayStrip* todayStrip() const { return m_strip; }
    [[nodiscard]] ArtImage* art() const { return m_art; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class MainRow;
    class Rule;

    PageContext m_context;
    std::optional<uimodel::StatusKind> m_shownKind;
    uimodel::StatusKind m_kind = uimodel::StatusKind::working;
    std::optional<double> m_breakEnds;

    MainRow* m_row;
    ArtImage* m_art;
    StampTitle* m_title;
    MonoDigitLabel* m_countdown;
    TextLabel* m_detail;
    StatusActions* m_actions;
    Rule* m_rule;
    TodayStrip* m_strip;
    QTimer* m_tick;
};

} // namespace tarnwell::ui
