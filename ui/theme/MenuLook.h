#pragma once
// The look of the menus that buttons open (the overtime pass, an agent's more actions): items in
// Open Sans with room around them on the paper colour, a thin line around the menu and the pressed
// fill under the item in focus, in the current appearance. The font is set when the menu is made,
// the rest each time it opens (aboutToShow), so it follows a change of appearance.

#include "ui/theme/Brand.h"

class QMenu;

namespace tarnwell::ui {

// `text` colours the items: ink for ordinary choices, red where the only item is destructive.
void applyMenuLook(QMenu* menu, BrandColor text = BrandColor::ink);

} // namespace tarnwell::ui
