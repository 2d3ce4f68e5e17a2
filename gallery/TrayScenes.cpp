// The tray: its menu for the statuses with the most and the fewest rows (and an update offer
// whose version text holds an "&"), and the tray icon of every status at panel sizes.
#include "Gallery.h"
#include "app/QuorinMenu.h"
#include "app/StatusIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace {

using tarnwell::core::QuorinStatus;
using tarnwell::gallery::Board;
using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
namespace gallery = tarnwell::gallery;
namespace app = tarnwell::app;
namespace uimodel = tarnwell::uimodel;

// Builds one menu as a plain widget that a board can hold. The same QMenu is passed both as the
// menu the rows go into and as the last argument of the QuorinMenu.
QWidget* menuFor(const uimodel::MenuState& state)
{
    auto* menu = new QMenu();
    auto* rows = new app::QuorinMenu(menu, nullptr, {}, menu);
    rows->setRows(uimodel::menuRows(state));
    // The hint is taken after the rows are in, because it measures them; fixing it keeps the
    // board's layout from stretching the menu.
    menu->setFixedSize(menu->sizeHint());
    return menu;
}

// The common starting point of the menus: an updater that can check and a daily limit switched on.
// Paused follows from the status so that the two agree, and callers change only what differs.
uimodel::MenuState state(QuorinStatus status, const char* detail)
{
    uimodel::MenuState result;
    result.status = status;
    result.statusDetail = detail;
    result.paused = status == QuorinStatus::paused;
    result.minutes = 95;
    result.schedule.set("limitEnabled", tarnwell::core::JSONValue(true));
    result.schedule.set("dailyLimit", tarnwell::core::JSONValue::number(240));
    result.updaterEnabled = true;
    result.canCheck = true;
    return result;
}

QWidget* trayMenuBoard(Stage&, const Size&)
{
    auto* board = new Board(QStringLiteral("Tray menu"), 760);
    uimodel::MenuState offer = state(QuorinStatus::working, "9:00 AM – 10:00 PM");
    // Qt menus read a single "&" as the mark of a shortcut letter, so this text shows whether the
    // row keeps the character.
    offer.pendingVersion = "2.0 & more";
    uimodel::MenuState checking = state(QuorinStatus::offShift, "Next shift Tomorrow, 9:00 AM");
    // The updater itself stays enabled here; only starting a check is ruled out.
    checking.canCheck = false;
    board->addRow(
        QStringLiteral("Working with an update found; on strike"),
        {menuFor(offer), menuFor(state(QuorinStatus::paused, "New requests wait until you resume"))});
    board->addRow(QStringLiteral("Break due; off shift while no check can start"),
                  {menuFor(state(QuorinStatus::breakDue, "Start a break or snooze it")), menuFor(checking)});

    for (const int side : {22, 48}) {
        auto* icons = new QWidget();
        auto* row = new QHBoxLayout(icons);
        row->setContentsMargins(0, 0, 0, 0);
        // The gap grows with the icons: 11 pixels at 22, 24 at 48.
        row->setSpacing(side / 2);
        // Keep this order in step with the caption below, which names the icons from left to
        // right; there invalid reads as attention and resting as break.
        for (const QuorinStatus status :
             {QuorinStatus::invalid, QuorinStatus::working, QuorinStatus::paused, QuorinStatus::resting,
              QuorinStatus::overtime, QuorinStatus::offShift, QuorinStatus::dailyLimit,
              QuorinStatus::breakDue}) {
            auto* label = new QLabel();
            label->setPixmap(app::statusIcon(status).pixmap(side, side));
            row->addWidget(label);
        }
        // Takes up the spare width, so the icons stay together at the left.
        row->addStretch(1);
        board->addRow(
            QStringLiteral("Tray icons at %1 px: attention, working, strike, break, overtime, off shift, "
                           "limit, break due")
                .arg(side),
            icons);
    }
    return board;
}

void trayScenes()
{
    gallery::addScene({"tray-menu", gallery::naturalSize, trayMenuBoard});
}

} // namespace

TW_GALLERY_SCENES(trayScenes)
