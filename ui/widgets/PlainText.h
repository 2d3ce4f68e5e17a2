#pragma once
// Text from files, the engine or the agents must reach the screen exactly as it stands. Qt reads
// "&" in button and menu texts as a mnemonic and anything that looks like markup in tooltips as
// rich text; these helpers neutralise both.

#include <QString>

namespace tarnwell::ui {

// For QAbstractButton and QAction texts: every "&" doubled, so it shows as "&" and makes no
// keyboard mnemonic.
[[nodiscard]] QString escapeMnemonic(const QString& text);
// The text as Qt shows it on a button or menu item: "&&" as "&", a lone mnemonic "&" removed.
[[nodiscard]] QString stripMnemonic(const QString& text);
// For setToolTip: the text shown literally, also when it contains tags or entities.
[[nodiscard]] QString plainToolTip(const QString& text);

} // namespace tarnwell::ui
