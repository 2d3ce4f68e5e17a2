#include "app/scene/StatusIcon.h"

#include "ui/Symbols.h"

#include <QPainter>
#include <QPixmap>

namespace tarnwell::scene {

using uimodel::MenuTint;

QIcon applicationIcon()
{
    // The same picture when the row that shows it cannot be chosen (the menu's header).
    const QIcon mark(QStringLiteral(":/tarnwell/ui/Art/app-mark.svg"));
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QPixmap pixmap = mark.pixmap(side, side);
        icon.addPixmap(pixmap, QIcon::Normal);
        icon.addPixmap(pixmap, QIcon::Disabled);
    }
    return icon;
}

ui::BrandColor tintColor(MenuTint tint)
{
    switch (tint) {
    case MenuTint::none:
        return ui::BrandColor::ink;
    case MenuTint::green:
        return ui::BrandColor::green;
    case MenuTint::amber:
        return ui::BrandColor::amber;
    case MenuTint::red:
        return ui::BrandColor::red;
    }
    return ui::BrandColor::ink;
}

QIcon statusIcon(core::QuorinStatus status)
{
    // The light appearance's status colours: deep enough for a light symbol on them, and distinct
    // from both light and dark panels.
    const QColor disc = ui::Brand::color(tintColor(uimodel::statusTint(status)), ui::AppearanceMode::light);
    const QColor symbol = ui::Brand::color(ui::BrandColor::paper, ui::AppearanceMode::light);
    const std::string_view name = uimodel::statusSymbol(status);
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        const qreal inset = side / 32.0;
        painter.drawEllipse(QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
        const qreal glyph = side * 0.62;
        const QRectF box((side - glyph) / 2, (side - glyph) / 2, glyph, glyph);
        ui::Symbols::paint(painter, box, name, symbol, static_cast<int>(glyph));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tarnwell::scene
