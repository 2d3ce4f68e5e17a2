#pragma once
// One illustration, scaled to fit the widget with its aspect ratio kept and centred. It has no
// size of its own: its container sizes it. A missing illustration shows the red raised-hand
// symbol instead. Decorative: hidden from assistive technology.

#include <QWidget>

namespace tarnwell::ui {

class ArtImage : public QWidget
{
    Q_OBJECT

public:
    explicit ArtImage(const QString& name, QWidget* parent = nullptr);

    void setName(const QString& name);
    [[nodiscard]] QString name() const { return m_name; }
    // Drawn without colour (the not-yet-earned pins).
    void setGrey(bool grey);
    void setOpacity(qreal opacity);

    // Draws the illustration of `name` fitted into `box`, or the fallback symbol.
    static void paint(QPainter& painter, const QRectF& box, const QString& name, bool grey = false,
                      qreal opacity = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    bool m_grey = false;
    qreal m_opacity = 1.0;
};

} // namespace tarnwell::ui
