#pragma once
// The X side of a desktop test: the top-level windows a process has on screen, a window manager's
// close request, and pictures of windows. Needs a QGuiApplication on the xcb platform.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace tarnwell::testing {

namespace XWindows {

// The process's top-level windows that are mapped (on screen), largest first.
[[nodiscard]] std::vector<std::uint32_t> shownWindows(qint64 pid);
// Whether the window is mapped and viewable.
[[nodiscard]] bool isShown(std::uint32_t window);
// What a window manager sends when the user closes the window (WM_DELETE_WINDOW).
void requestClose(std::uint32_t window);
// The window's contents now.
[[nodiscard]] QImage grab(std::uint32_t window);
// The window's size in pixels.
[[nodiscard]] QSize size(std::uint32_t window);
// The window's place on the screen.
[[nodiscard]] QRect geometry(std::uint32_t window);
// The part of the screen that holds all the windows, as it shows now (menus that pop up over a
// window are windows of their own).
[[nodiscard]] QImage grabScreen(const std::vector<std::uint32_t>& windows);

} // namespace XWindows

} // namespace tarnwell::testing
