// The Agents page in every agent tone and card state, busy, with the migration note, engine
// errors and invalid saved data, before the first scan, with the disclosures open; and a board
// of its shared pieces (scan button, notice, self-test card) in each of their states.
#include "Gallery.h"
#include "ui/Notice.h"
#include "ui/ScanButton.h"
#include "ui/SetupCheck.h"

#include <QHBoxLayout>

namespace {

using tarnwell::gallery::Board;
using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::uimodel::DashboardModel;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;
namespace ui = tarnwell::ui;
namespace uimodel = tarnwell::uimodel;

constexpr int boardWidth = 836;

QWidget* notice(const char* text)
{
    auto* banner = new ui::Notice(QString::fromUtf8(text), "exclamationmark.triangle.fill");
    banner->setFixedWidth(boardWidth);
    return banner;
}

QWidget* scanButton(Stage& stage, bool busy)
{
    uimodel::IntegrationInfo integration;
    integration.busy = busy;
    auto* button = new ui::ScanButton;
    button->setModel(integration, stage.actions());
    return button;
}

QWidget* setupCheck(Stage& stage, std::optional<bool> passed, bool busy, bool runtime)
{
    DashboardModel model = testing::baseModel();
    if (passed) {
        model.integration.selfTest = uimodel::IntegrationInfo::SelfTest{*passed};
    }
    model.integration.busy = busy;
    model.integration.runtimeScriptExists = runtime;
    auto* check = new ui::SetupCheck;
    check->setModel(model, stage.actions());
    check->setFixedWidth(boardWidth);
    return check;
}

QWidget* componentsBoard(Stage& stage, const Size&)
{
    auto* board = new Board(QStringLiteral("Agents page components"), 900);
    board->addRow(QStringLiteral("Scan button: idle, while a command runs"),
                  {scanButton(stage, false), scanButton(stage, true)});
    board->addRow(QStringLiteral("Notice: short, long, with markup from the engine"),
                  notice("The last engine command failed without a message. Choose Scan again to retry."));
    board->addRow(QString(),
                  notice("Saved schedule is invalid: working hours. Requests are blocked until the "
                         "schedule is repaired; open Schedule and save a valid one, or reset "
                         "today’s activity if the activity file is damaged. Nothing else was "
                         "changed."));
    board->addRow(QString(), notice("<b>x</b> & <i>friends</i> Choose Scan again to retry."));
    board->addRow(QStringLiteral("Self-test: never run, passed, failed"),
                  setupCheck(stage, std::nullopt, false, true));
    board->addRow(QString(), setupCheck(stage, true, false, true));
    board->addRow(QString(), setupCheck(stage, false, false, true));
    board->addRow(QStringLiteral("Self-test: busy, no engine copy yet"), setupCheck(stage, true, true, true));
    board->addRow(QString(), setupCheck(stage, std::nullopt, false, false));
    return board;
}

void agentsScenes()
{
    gallery::addScene({"components-agents", gallery::naturalSize, componentsBoard});
}

} // namespace

TW_GALLERY_SCENES(agentsScenes)
