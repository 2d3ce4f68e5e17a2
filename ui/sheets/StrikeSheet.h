#pragma once
// The strike sheet, shown right after the user paused every agent: the "TOOLS DOWN" stamp turned
// a little anticlockwise between two red bars, the mascot on the picket line, a sentence saying
// that nothing new is accepted until the agents are resumed, and "Okay" (Return). Dark, in the
// strike colours. It only informs: it neither pauses nor resumes, shows the same whatever the
// model holds, and closes only through its button (no close button, Escape does nothing).

#include "ui/shell/SheetView.h"

namespace tarnwell::ui {

class QuorinButton;
class TextLabel;

class StrikeSheet : public SheetView
{
    Q_OBJECT

public:
    static constexpr int sheetWidth = 560;
    static constexpr qreal stampAngle = -5; // degrees; negative turns anticlockwise on screen

    StrikeSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;
    [[nodiscard]] QAbstractButton* defaultButton() const override;
    [[nodiscard]] Look look() const override { return Look::strike; }

    // The stamp's place before its turn (the layout keeps this much room for it).
    [[nodiscard]] QWidget* stamp() const;
    [[nodiscard]] QWidget* art() const { return m_art; }

    // The stamp's colours: the lettering and the bars over its top and bottom edges.
    [[nodiscard]] static QColor stampInk() { return {200, 68, 50}; }
    [[nodiscard]] static QColor stampBar() { return {181, 54, 42}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Stamp;

    Stamp* m_stamp;
    QWidget* m_art;
    QuorinButton* m_okay;
};

} // namespace tarnwell::ui
