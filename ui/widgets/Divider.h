#pragma once
// A 1 px horizontal rule in a Brand colour (Brand line by default), for the lines between a
// card's heading and body, between the rows of a list and between the parts of a page.
// Decorative: hidden from assistive technology.

#include "ui/theme/Brand.h"

#include <QWidget>

namespace tarnwell::ui {

class Divider : public QWidget
{
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr, BrandColor color = BrandColor::line);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BrandColor m_color;
};

} // namespace tarnwell::ui
