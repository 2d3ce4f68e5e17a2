#pragma once
// The card look shared by the pages' content blocks: a rounded rectangle (radius 12) filled with
// Brand card and a 1 px Brand line border drawn inside its edge. It adds no padding; the card's
// layout margins are the caller's.

#include <QWidget>

namespace tarnwell::ui {

class CardFrame : public QWidget
{
    Q_OBJECT

public:
    explicit CardFrame(QWidget* parent = nullptr);

    // Paints the card look into `rect` (for views that draw their own cards).
    static void paint(QPainter& painter, const QRectF& rect, qreal radius = 12);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarnwell::ui
