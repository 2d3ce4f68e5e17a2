#pragma once
// A horizontal 1 px rule in Brand line between rows of a list or the parts of a page.
// Decorative: hidden from assistive technology.

#include <QWidget>

namespace tarnwell::ui {

class LineDivider : public QWidget
{
    Q_OBJECT

public:
    explicit LineDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarnwell::ui
