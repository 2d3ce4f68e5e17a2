#pragma once
// Sets up the application for the window layer: registers the fonts, picks the Fusion style (so
// the few standard controls look alike on every desktop; the menu bar's extension icon, which only
// an overflowing menu bar shows, is decoded when it shows), gives the application a palette and
// font from Brand and Typeface for the current appearance, starts following the desktop's
// appearance, and on every change of it renews the palette and repaints every widget. Call once
// after the QApplication exists.

class QApplication;

namespace tarnwell::ui {

void installTheme(QApplication& application);
// The palette of the current appearance (also used by tests).
void applyPalette(QApplication& application);

} // namespace tarnwell::ui
