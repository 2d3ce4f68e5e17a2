/*
 * Turns a colour token and an appearance into an opaque QColor. A named function such as ink()
 * passes its token to color(), which reads the current mode from the Appearance singleton, takes
 * the table row at the token's position and lets dynamic() pick the half that rgb() unpacks. The
 * overloads that take a mode skip the singleton, so a caller can ask for either appearance. No
 * result is cached: a QColor that a caller keeps holds its old value after the appearance changes,
 * and has to be asked for again.
 */
#pragma once
// The one palette of every view: 24 colours that come in a light and a dark value and follow the
// appearance, and 4 fixed colours that are the same in both. Values are sRGB.

#include "ui/theme/Appearance.h"

#include <QColor>
#include <array>
#include <cstdint>
#include <string_view>

namespace tarnwell::ui {

// The order matters: a token's numeric value is its row in Brand::table, so cream (0) reads the
// first row and redFill (24) the first of the fixed colours. A token added, moved or removed here
// needs the same change in the table.
enum class BrandColor
{
    cream,
    paper,
    card,
    sidebar,
    sidebarSelected,
    sidebarHover,
    red,
    ink,
    muted,
    line,
    green,
    amber,
    tile,
    pressed,
    aside,
    noticeText,
    noticeFill,
    noticeStroke,
    toastFill,
    toastText,
    doneFill,
    doneStroke,
    doneMark,
    stepStroke,
    // Fixed: the same in both appearances.
    redFill,
    redPressed,
    strikeInk,
    strikeRed
};

namespace Brand {

struct Entry
{
    // Labels the row for the reader; color() and name() go by position and don't compare it.
    BrandColor token;
    std::string_view name;
    std::uint32_t light; // 0xRRGGBB
    std::uint32_t dark;  // equal to light for the fixed colours
};

// Rows stand in the order of BrandColor. A row too many does not compile, but a row too few does:
// the array is filled up with zeros, and the last token would come out black with an empty name.
inline constexpr std::array<Entry, 28> table{{
    {BrandColor::cream, "cream", 0xF7EEDC, 0x1C1916},
    {BrandColor::paper, "paper", 0xFFF8E9, 0x221E1A},
    {BrandColor::card, "card", 0xFCF5E7, 0x26211D},
    {BrandColor::sidebar, "sidebar", 0xF0E5CF, 0x211D19},
    {BrandColor::sidebarSelected, "sidebarSelected", 0xE6D4B4, 0x3A3027},
    {BrandColor::sidebarHover, "sidebarHover", 0xE9DCC2, 0x2E2721},
    {BrandColor::red, "red", 0xAC3528, 0xEF7A63},
    {BrandColor::ink, "ink", 0x28271F, 0xF4E8D0},
    {BrandColor::muted, "muted", 0x5F5646, 0xB9AB92},
    {BrandColor::line, "line", 0xDFD2B9, 0x3D352D},
    {BrandColor::green, "green", 0x416B64, 0x86B8A9},
    {BrandColor::amber, "amber", 0x8A5A12, 0xE2A85C},
    {BrandColor::tile, "tile", 0xF5E7CD, 0x332B23},
    {BrandColor::pressed, "pressed", 0xEDDFC4, 0x332B23},
    {BrandColor::aside, "aside", 0xEFDFBF, 0x2C261F},
    {BrandColor::noticeText, "noticeText", 0x7C2C22, 0xF2A898},
    {BrandColor::noticeFill, "noticeFill", 0xF0DCCB, 0x3A211C},
    {BrandColor::noticeStroke, "noticeStroke", 0xBA7C63, 0x7A3A2E},
    {BrandColor::toastFill, "toastFill", 0x292C22, 0xF4E8D0},
    {BrandColor::toastText, "toastText", 0xF7EDDB, 0x1C1916},
    {BrandColor::doneFill, "doneFill", 0xE2E7D7, 0x2B3A31},
    {BrandColor::doneStroke, "doneStroke", 0xA5B499, 0x5E7A68},
    {BrandColor::doneMark, "doneMark", 0x355237, 0xA9D1B6},
    {BrandColor::stepStroke, "stepStroke", 0xB8A78A, 0x6B5E4C},
    {BrandColor::redFill, "redFill", 0xAC3528, 0xAC3528},
    {BrandColor::redPressed, "redPressed", 0x912B20, 0x912B20},
    {BrandColor::strikeInk, "strikeInk", 0xF4E0B9, 0xF4E0B9},
    {BrandColor::strikeRed, "strikeRed", 0xE0563F, 0xE0563F},
}};

// An opaque sRGB colour from 0xRRGGBB.
[[nodiscard]] inline QColor rgb(std::uint32_t value)
{
    // Each channel is shifted down to the low byte and masked: 0xF7EEDC gives red 247, green 238
    // and blue 220.
    return QColor::fromRgb(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                           static_cast<int>(value & 0xFF));
}

// The colour of a pair for an appearance; the one place that picks a half.
[[nodiscard]] inline QColor dynamic(std::uint32_t light, std::uint32_t dark, AppearanceMode mode)
{
    return rgb(mode == AppearanceMode::dark ? dark : light);
}
// The same for the current appearance.
[[nodiscard]] inline QColor dynamic(std::uint32_t light, std::uint32_t dark)
{
    return dynamic(light, dark, Appearance::instance().mode());
}

[[nodiscard]] inline QColor color(BrandColor token, AppearanceMode mode)
{
    // There is no bounds check, so the token must be one of the enumerators and not a number cast
    // to the type.
    const Entry& entry = table[static_cast<std::size_t>(token)];
    return dynamic(entry.light, entry.dark, mode);
}
[[nodiscard]] inline QColor color(BrandColor token)
{
    return color(token, Appearance::instance().mode());
}
[[nodiscard]] inline std::string_view name(BrandColor token)
{
    // The view points at a string literal, so it stays valid for the whole run.
    return table[static_cast<std::size_t>(token)].name;
}

// The tokens by name, for readable call sites: Brand::ink(), Brand::cream() ...
inline QColor cream()
{
    return color(BrandColor::cream);
}
inline QColor paper()
{
    return color(BrandColor::paper);
}
inline QColor card()
{
    return color(BrandColor::card);
}
inline QColor sidebar()
{
    return color(BrandColor::sidebar);
}
inline QColor sidebarSelected()
{
    return color(BrandColor::sidebarSelected);
}
inline QColor sidebarHover()
{
    return color(BrandColor::sidebarHover);
}
// Brightens from 0xAC3528 to 0xEF7A63 in the dark appearance, whereas redFill() stays at 0xAC3528
// in both.
inline QColor red()
{
    return color(BrandColor::red);
}
inline QColor ink()
{
    return color(BrandColor::ink);
}
inline QColor muted()
{
    return color(BrandColor::muted);
}
inline QColor line()
{
    return color(BrandColor::line);
}
inline QColor green()
{
    return color(BrandColor::green);
}
inline QColor amber()
{
    return color(BrandColor::amber);
}
inline QColor tile()
{
    return color(BrandColor::tile);
}
// Differs from tile() in the light appearance only; the dark values of the two are equal.
inline QColor pressed()
{
    return color(BrandColor::pressed);
}
inline QColor aside()
{
    return color(BrandColor::aside);
}
inline QColor noticeText()
{
    return color(BrandColor::noticeText);
}
inline QColor noticeFill()
{
    return color(BrandColor::noticeFill);
}
inline QColor noticeStroke()
{
    return color(BrandColor::noticeStroke);
}
// Runs against the appearance: nearly black in light and pale in dark. toastText() is reversed in
// the same way, so the two belong together.
inline QColor toastFill()
{
    return color(BrandColor::toastFill);
}
inline QColor toastText()
{
    return color(BrandColor::toastText);
}
inline QColor doneFill()
{
    return color(BrandColor::doneFill);
}
inline QColor doneStroke()
{
    return color(BrandColor::doneStroke);
}
inline QColor doneMark()
{
    return color(BrandColor::doneMark);
}
inline QColor stepStroke()
{
    return color(BrandColor::stepStroke);
}
inline QColor redFill()
{
    return color(BrandColor::redFill);
}
inline QColor redPressed()
{
    return color(BrandColor::redPressed);
}
inline QColor strikeInk()
{
    return color(BrandColor::strikeInk);
}
inline QColor strikeRed()
{
    return color(BrandColor::strikeRed);
}

} // namespace Brand

} // namespace tarnwell::ui
