#pragma once
// The application's questions as message boxes: plain text only, the buttons in the given order
// with the given default (Return) and cancel (Escape, closing) buttons, an optional check box,
// and the About panel.

#include "ui-model/Desktop.h"

#include <QPointer>

class QWidget;

namespace tarnwell::ui {

class MessageBoxPrompter final : public uimodel::Prompter
{
public:
    // Dialogs are centred over `parent` (the dashboard window) when it is visible.
    explicit MessageBoxPrompter(QWidget* parent = nullptr);
    void setParent(QWidget* parent);

    Answer ask(const Alert& alert) override;
    void about(const std::string& title, const std::string& text) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace tarnwell::ui
