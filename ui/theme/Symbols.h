#pragma once
// The symbols of the views, looked up by the symbol names the presentation layer and the pages
// use ("house", "pause.fill", ...). Each name maps to a Material Icons glyph, a few to a shape of
// our own, and is drawn tinted in one colour. An unknown name draws nothing (and the tests keep
// every name the model can produce mapped).

#include "ui/theme/Brand.h"

#include <QIcon>
#include <QRectF>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace tarnwell::ui::Symbols {

// Where a symbol's drawing comes from.
struct Glyph
{
    char16_t codepoint = 0; // a Material Icons glyph, or 0 for a shape of our own
    std::string_view shape; // the own shape's name when codepoint is 0
};

// The glyph of a symbol name; no value for an unknown name.
[[nodiscard]] std::optional<Glyph> glyph(std::string_view name);
// Every symbol name with a glyph, in table order.
[[nodiscard]] std::vector<std::string_view> names();

// Draws the symbol centred in `box` at a design size (as a point size of text beside it).
void paint(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color, int size);

// An icon for menus, buttons and the tray: the symbol tinted in `color`, or in the Brand token
// as the appearance stands each time it is drawn.
[[nodiscard]] QIcon icon(std::string_view name, const QColor& color);
[[nodiscard]] QIcon icon(std::string_view name, BrandColor color);

} // namespace tarnwell::ui::Symbols
