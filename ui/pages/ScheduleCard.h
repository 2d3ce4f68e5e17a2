#pragma once
// One card of the schedule editor: the title with its symbol, a switch at the trailing edge, and
// under them the card's controls, shown only while the switch is on (the hidden settings keep
// their saved values). Padded 18, 14 between the heading row and the controls.

#include "ui/widgets/CardFrame.h"

#include <string_view>

class QVBoxLayout;

namespace tarnwell::ui {

class SwitchButton;
class SymbolView;
class TextLabel;

class ScheduleCard : public CardFrame
{
    Q_OBJECT

public:
    // `switchName` is the switch's accessible name ("Limit working hours").
    ScheduleCard(const QString& title, std::string_view symbol, const QString& switchName,
                 QWidget* parent = nullptr);

    // The switch's state and with it whether the controls show.
    void setOn(bool on);
    [[nodiscard]] bool isOn() const;

    [[nodiscard]] SwitchButton* switchButton() const { return m_switch; }
    [[nodiscard]] TextLabel* titleLabel() const { return m_title; }
    // The controls' container; its layout is the caller's.
    [[nodiscard]] QWidget* content() const { return m_content; }

signals:
    // The user flipped the switch.
    void switchRequested(bool on);

private:
    TextLabel* m_title;
    SwitchButton* m_switch;
    QWidget* m_content;
};

} // namespace tarnwell::ui
