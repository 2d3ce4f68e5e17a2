#pragma once
// The short message at the bottom centre of the dashboard: Open Sans Semibold 13 on a dark
// capsule (light in the dark appearance) with a soft shadow. The same text keeps the same toast
// on screen; new text replaces it; no text hides it. Plain text, wrapped onto as many lines as it
// takes (an engine's error can be long), short of the window's own height.

#include <QWidget>
#include <optional>
#include <string>

namespace tarnwell::ui {

class TextLabel;

class ToastView : public QWidget
{
    Q_OBJECT

public:
    explicit ToastView(QWidget* parent = nullptr);

    void setMessage(const std::optional<std::string>& message);
    [[nodiscard]] QString message() const;
    // Places the toast centred 22 px above the bottom of its parent.
    void place();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_label;
};

} // namespace tarnwell::ui
