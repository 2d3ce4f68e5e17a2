#pragma once
// The pictures of the windows, the tray and the menus: the application's mark, the windows' icon,
// the colour of a menu row's icon, and the tray icon of a status, its symbol on a disc of the
// status colour.

#include "core/QuorinPolicy.h"
#include "ui-model/MenuModel.h"
#include "ui/theme/Brand.h"

#include <QIcon>

namespace tarnwell::app {

// The application's mark (the tray menu's header).
[[nodiscard]] QIcon applicationIcon();
// The windows' icon: the desktop icon the launcher shows, from its renderings at the sizes the
// window system takes (nothing to draw at start).
[[nodiscard]] QIcon desktopIcon();
// A row icon's colour: the status colours, the text colour for rows without a tint.
[[nodiscard]] ui::BrandColor tintColor(uimodel::MenuTint tint);
// The tray icon of a status, drawn for the sizes panels ask for (16 to 64 pixels). The colours
// are fixed, so the icon reads the same on light and dark panels.
[[nodiscard]] QIcon statusIcon(core::QuorinStatus status);

} // namespace tarnwell::app
