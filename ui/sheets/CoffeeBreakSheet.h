#pragma once
// The coffee-break sheet, opened by the store when a break falls due. Before a break it says how
// long the agents have worked without one and offers "Start break" (Return) and "Snooze 5 min";
// during a break it says the agents are resting, counts the time left down once a second from the
// page clock, and offers "End break early" and "Close" (Return). Which of the two it shows follows
// the snapshot alone: "Start break" leaves the sheet open, and the next snapshot turns it into the
// countdown. Escape and the close button close it without any action. The snooze confirmation
// appears only when the store saved the snooze; otherwise the store's own failure toast stays.

#include "ui/shell/SheetView.h"

class QTimer;

namespace tarnwell::ui {

class ArtImage;
class MonoDigitLabel;
class QuorinButton;
class TextLabel;

class CoffeeBreakSheet : public SheetView
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 640;

    CoffeeBreakSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;
    [[nodiscard]] QAbstractButton* defaultButton() const override;
    [[nodiscard]] bool closesOnEscape() const override { return true; }

    // Whether the last snapshot had a break running.
    [[nodiscard]] bool showsBreak() const { return m_onBreak; }
    [[nodiscard]] MonoDigitLabel* countdown() const { return m_countdown; }
    // Runs only during a break; each timeout redraws the countdown from the page clock.
    [[nodiscard]] QTimer* ticker() const { return m_ticker; }
    // Redraws the countdown for the page clock's time now (what each tick does).
    void tick();

private:
    void snooze();
    void endBreakEarly();

    uimodel::DashboardActions m_actions;
    double m_breakUntil = 0;
    bool m_onBreak = false;

    ArtImage* m_art;
    TextLabel* m_title;
    TextLabel* m_message;
    MonoDigitLabel* m_countdown;
    QuorinButton* m_startBreak;
    QuorinButton* m_snooze;
    QuorinButton* m_endEarly;
    QuorinButton* m_close;
    QTimer* m_ticker;
};

} // namespace tarnwell::ui
