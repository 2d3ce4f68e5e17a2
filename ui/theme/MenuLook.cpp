#include "ui/theme/MenuLook.h"

#include "ui/theme/Typeface.h"

#include <QMenu>

namespace tarnwell::ui {

namespace {

constexpr const char* lookApplied = "tarnwellMenuLook";

void style(QMenu* menu, BrandColor text)
{
    const auto hex = [](const QColor& color) { return color.name(QColor::HexRgb); };
    // Square corners on the menu itself: a pop-up window cannot show rounded corners on a desktop
    // without a compositor.
    menu->setStyleSheet(
        QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; padding: 5px; }"
                       "QMenu::item { color: %3; background-color: transparent; padding: 7px 28px 7px 12px;"
                       " border-radius: 5px; }"
                       "QMenu::item:selected { background-color: %4; }"
                       "QMenu::item:disabled { color: %5; }")
            .arg(hex(Brand::paper()), hex(Brand::line()), hex(Brand::color(text)), hex(Brand::pressed()),
                 hex(Brand::muted())));
}

} // namespace

void applyMenuLook(QMenu* menu, BrandColor text)
{
    menu->setFont(Typeface::body(13));
    // The style sheet itself waits until the menu opens (a menu can only be seen after it has
    // asked for its look): most windows are drawn without opening their menus at all.
    if (!menu->property(lookApplied).toBool()) {
        menu->setProperty(lookApplied, true);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, text] { style(menu, text); });
    }
}

} // namespace tarnwell::ui
