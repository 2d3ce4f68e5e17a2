#pragma once
// The text styles of every view, as fonts at a size in pixels: one pixel per point of the
// original design, so sizes are set with setPixelSize and never drift with the screen's DPI.
// The families are those QuorinResources compiles in; symbol() registers its font when first
// asked for it.

#include <QFont>

namespace tarnwell::ui::Typeface {

inline constexpr const char* barlowCondensed = "Barlow Condensed";
inline constexpr const char* openSans = "Open Sans";
inline constexpr const char* materialIcons = "Material Icons";

// Page titles, large figures, documents: Barlow Condensed ExtraBold (800).
[[nodiscard]] QFont display(int size);
// Card and section headings: Barlow Condensed Bold (700).
[[nodiscard]] QFont heading(int size);
// Running text: Open Sans Regular.
[[nodiscard]] QFont body(int size);
// Small explanatory text: Open Sans Regular.
[[nodiscard]] QFont caption(int size);
// Emphasised text and button labels: Open Sans Semibold (600).
[[nodiscard]] QFont strong(int size);
// Small emphasised labels: Open Sans Semibold (600).
[[nodiscard]] QFont eyebrow(int size);
// The symbol font (Material Icons) for a symbol of the given design size; see Symbols.
[[nodiscard]] QFont symbol(int size);

} // namespace tarnwell::ui::Typeface
