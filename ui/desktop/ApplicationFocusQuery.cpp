/*
 * Asks Qt afresh on each call; an active application with no focus window counts as not focused.
 */
#include "ui/desktop/ApplicationFocusQuery.h"

#include <QGuiApplication>
#include <QWindow>

namespace tarnwell::ui {

bool ApplicationFocusQuery::applicationHasFocus() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive &&
           QGuiApplication::focusWindow() != nullptr;
}

} // namespace tarnwell::ui
