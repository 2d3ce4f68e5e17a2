// The shared pieces on boards: buttons in every state, cards with their headings and links, the
// page header, the status chip of every status, toasts, the symbols and the art.
#include "Gallery.h"
#include "ui/shell/StatusChip.h"
#include "ui/shell/ToastView.h"
#include "ui/theme/ArtImage.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/BrandMark.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/CardHeading.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/PageHeader.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using tarnwell::gallery::Board;
using tarnwell::gallery::Size;
using tarnwell::gallery::Stage;
using tarnwell::ui::BrandColor;
using tarnwell::ui::QuorinButton;
using tarnwell::uimodel::StatusKind;
namespace testing = tarnwell::testing;
namespace gallery = tarnwell::gallery;
namespace ui = tarnwell::ui;

// A patch of the dark status panel to show the on-dark buttons where they live.
class DarkPatch final : public QWidget
{
public:
    // Passing this to the layout installs it as the widget's own layout, which add() depends on.
    DarkPatch()
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 18, 18, 18);
        row->setSpacing(10);
    }
    // The cast is valid only while the constructor installs a QHBoxLayout; change both together.
    // Adding a widget also makes the patch its parent, so the patch deletes it.
    void add(QWidget* widget) { static_cast<QHBoxLayout*>(layout())->addWidget(widget); }

protected:
    // Paints the panel by hand beneath the buttons, which are child widgets and so are drawn on
    // top of it. The area outside the rounded corners is left unpainted and shows whatever lies
    // behind.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would draw a thin outline around the fill.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::Brand::dynamic(0x2A231E, 0x120F0D));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

// Makes a button frozen in one state for a still picture. The result has no parent yet, so the
// caller must place it in a board, patch or card that takes it over. An empty symbol leaves the
// button with its label only.
QuorinButton* button(QuorinButton::Style style, const QString& label, std::string_view symbol = {},
                     bool enabled = true, bool down = false)
{
    auto* result = new QuorinButton(style, label);
    if (!symbol.empty()) {
        result->setSymbol(symbol);
    }
    result->setEnabled(enabled);
    // Shows the pressed look without a mouse, since nobody clicks while the board is drawn.
    result->setDown(down);
    return result;
}

QWidget* buttonsBoard(Stage&, const Size&)
{
    auto* board = new Board(QStringLiteral("Buttons"));
    board->addRow(
        QStringLiteral("Primary: normal, with symbol, pressed, disabled"),
        {button(QuorinButton::Style::primary, QStringLiteral("Resume agents")),
         button(QuorinButton::Style::primary, QStringLiteral("Start 15-min break"), "cup.and.saucer.fill"),
         button(QuorinButton::Style::primary, QStringLiteral("Connect"), {}, true, true),
         button(QuorinButton::Style::primary, QStringLiteral("Connect"), {}, false)});
    board->addRow(
        QStringLiteral("Secondary: normal, with symbol, pressed, disabled"),
        {button(QuorinButton::Style::secondary, QStringLiteral("Snooze 5 min")),
         button(QuorinButton::Style::secondary, QStringLiteral("Scan again"), "arrow.clockwise"),
         button(QuorinButton::Style::secondary, QStringLiteral("Pause all agents"), "pause.fill", true, true),
         button(QuorinButton::Style::secondary, QStringLiteral("Run test"), {}, false)});
    auto* patch = new DarkPatch;
    patch->add(button(QuorinButton::Style::primary, QStringLiteral("Resume agents"), "play.fill"));
    patch->add(button(QuorinButton::Style::secondaryOnDark, QStringLiteral("Open data folder"), "folder"));
    // The empty braces stand for "no symbol" and are needed to reach the two flags after it:
    // enabled, then down. Here both are true, giving a pressed button; the next one passes only
    // false and is disabled.
    patch->add(
        button(QuorinButton::Style::secondaryOnDark, QStringLiteral("Review schedule"), {}, true, true));
    patch->add(button(QuorinButton::Style::secondaryOnDark, QStringLiteral("Disabled"), {}, false));
    board->addRow(QStringLiteral("On the dark panel"), patch);
    // The last label holds tags and an ampersand, which Qt widgets may otherwise read as rich text
    // or as a shortcut mark, so a change in how labels are escaped shows up here.
    board->addRow(QStringLiteral("Links and plain text with markup"),
                  {new ui::LinkButton(QStringLiteral("Edit")), new ui::LinkButton(QStringLiteral("All pins")),
                   button(QuorinButton::Style::secondary, QStringLiteral("<b>Tom & Jerry</b>"))});
    return board;
}

// Builds a card from the top down: heading, a one-pixel rule, then one padded holder for each row
// of text. The symbol may be empty and the trailing widget null, as the Notes card does with both.
QWidget* card(const QString& title, std::string_view symbol, QWidget* trailing, const QStringList& rows)
{
    auto* frame = new ui::CardFrame;
    frame->setFixedWidth(280);
    auto* column = new QVBoxLayout(frame);
    // No side margins here, so the rule runs from edge to edge; each row brings its own 18-pixel
    // inset instead. The 8 pixels at the bottom add to the last row's own padding of 10.
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    column->addWidget(new ui::CardHeading(title, symbol, trailing));
    auto* rule = new QWidget;
    rule->setFixedHeight(1);
    // A plain child widget does not fill itself with its palette's window colour unless told to,
    // so without this the rule would be invisible.
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, ui::Brand::line());
    rule->setPalette(palette);
    column->addWidget(rule);
    for (const QString& text : rows) {
        auto* label = new ui::TextLabel(text, ui::Typeface::body(13), BrandColor::ink);
        // With the card fixed at 280 pixels and 18 taken on each side, a row has at most 244
        // pixels for text, so longer text has to wrap and the card grows in height.
        label->setWordWrap(true);
        auto* holder = new QWidget;
        auto* inner = new QVBoxLayout(holder);
        inner->setContentsMargins(18, 10, 18, 10);
        inner->addWidget(label);
        column->addWidget(holder);
    }
    return frame;
}

QWidget* cardsBoard(Stage&, const Size&)
{
    auto* board = new Board(QStringLiteral("Cards and headings"));
    board->addRow(
        QStringLiteral("Page header with art, and without"),
        new ui::PageHeader(QStringLiteral("Quorin members"),
                           QStringLiteral("Connect once. Each card shows whether your agent is actually "
                                          "checking in."),
                           QStringLiteral("quorin-offshift")));
    auto* plain =
        new ui::PageHeader(QStringLiteral("Weekly report"),
                           QStringLiteral("A week of agent time, breaks and turned-away overtime."));
    // The fixed width holds this header to 600 pixels, while the one with art above takes the
    // width its row gives it.
    plain->setFixedWidth(600);
    board->addRow(QStringLiteral("Page header without art"), plain);
    board->addRow(
        QStringLiteral("Cards: heading with symbol and link, without symbol, long text"),
        {card(QStringLiteral("Your agreement"), "calendar", new ui::LinkButton(QStringLiteral("Edit")),
              {QStringLiteral("Hours 9:00 AM – 10:00 PM"), QStringLiteral("Days Mon – Fri")}),
         card(QStringLiteral("Quorin pins"), "seal", new ui::LinkButton(QStringLiteral("All pins")),
              {QStringLiteral("2 of 8 earned")}),
         card(QStringLiteral("Notes"), {}, nullptr,
              {QStringLiteral("A long explanation wraps onto several lines inside the card and never "
                              "runs past its edge, however long it gets. <b>Markup</b> & entities "
                              "&amp; show as typed.")})});
    auto* marks = new QWidget;
    auto* row = new QHBoxLayout(marks);
    row->setSpacing(18);
    // The sides differ, so each mark is aligned to the bottom and they all stand on one line
    // instead of being centred against the 64-pixel one.
    for (int side : {26, 30, 36, 64}) {
        row->addWidget(new ui::BrandMark(side), 0, Qt::AlignBottom);
    }
    // The name is meant to match no art, to show what ArtImage draws in that case. The fixed size
    // reserves a 64-pixel square whatever size the widget would ask for.
    auto* missing = new ui::ArtImage(QStringLiteral("no-such-art"));
    missing->setFixedSize(64, 64);
    row->addWidget(missing, 0, Qt::AlignBottom);
    board->addRow(QStringLiteral("Brand mark at 26, 30, 36, 64; missing art"), marks);
    return board;
}

// Fills a grid of three columns from left to right, one chip for each status in the list, so a
// status added to that list gets a cell without any change here.
QWidget* chipsBoard(Stage&, const Size&)
{
    auto* board = new Board(QStringLiteral("Status chip"), 760);
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(14);
    int index = 0;
    for (StatusKind kind : testing::allStatusKinds) {
        auto* chip = new ui::StatusChip;
        chip->setModel(testing::modelFor(kind));
        // Three chips of 192 with two gaps of 14 need 604 pixels, which fits the board width of
        // 760.
        chip->setFixedWidth(192);
        // Row and column both come from the running index: the fifth chip has index 4, so it lands
        // in row 1, column 1, counting from zero. Top alignment keeps a short chip level with
        // taller neighbours.
        layout->addWidget(chip, index / 3, index % 3, Qt::AlignTop);
        ++index;
    }
    board->addRow(QStringLiteral("Every status, as the full sidebar shows it"), grid);
    return board;
}

// Gives each message a row of its own, from a short one to one long enough to test wrapping, and
// ends with markup that must appear as typed.
QWidget* toastsBoard(Stage&, const Size&)
{
    auto* board = new Board(QStringLiteral("Toasts"), 760);
    for (const char* text :
         {"Break reminder snoozed for 5 minutes.", "Overtime pass active for 30 minutes.",
          "No overtime pass was taken. Passes can’t be extended while one is active, and you "
          "can take 3 a day.",
          "<b>x</b> & friends: shown as typed."}) {
        auto* holder = new QWidget;
        // The toast is a child of the holder but in no layout, so it adds nothing to the holder's
        // size hint. The fixed size is what reserves its space on the board.
        holder->setFixedSize(680, 84);
        auto* toast = new ui::ToastView(holder);
        toast->setMessage(std::string(text));
        board->addRow(QString(), holder);
    }
    return board;
}

// Takes the names from the symbol table itself, so a newly added symbol appears here on its own,
// with its name beside it.
QWidget* symbolsBoard(Stage&, const Size&)
{
    auto* board = new Board(QStringLiteral("Symbols"), 960);
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(6);
    int index = 0;
    for (std::string_view name : ui::Symbols::names()) {
        auto* cell = new QWidget;
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        // The grid has four columns, so index % 4 == 0 picks the first column: symbols 0, 4, 8 and
        // so on are red and the others ink, which shows tinting in both colours.
        auto* symbol = new ui::SymbolView(name, 15, index % 4 == 0 ? BrandColor::red : BrandColor::ink);
        // Symbols differ in width; a common column of 22 pixels makes the names beside them start
        // at the same place.
        symbol->setColumnWidth(22);
        row->addWidget(symbol);
        // A string_view need not end in a null byte, so the length is passed along with the
        // pointer.
        auto* label = new ui::TextLabel(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                                        ui::Typeface::caption(11), BrandColor::muted);
        row->addWidget(label);
        layout->addWidget(cell, index / 4, index % 4);
        ++index;
    }
    board->addRow(QStringLiteral("Every symbol name the views use"), grid);
    return board;
}

// Hands over the board functions without calling them, so no widget is created during
// registration. A new board needs its own line here, or it will not appear in the gallery.
void componentScenes()
{
    gallery::addScene({"components-buttons", gallery::naturalSize, buttonsBoard});
    gallery::addScene({"components-cards", gallery::naturalSize, cardsBoard});
    gallery::addScene({"components-status-chips", gallery::naturalSize, chipsBoard});
    gallery::addScene({"components-toasts", gallery::naturalSize, toastsBoard});
    gallery::addScene({"components-symbols", gallery::naturalSize, symbolsBoard});
}

} // namespace

TW_GALLERY_SCENES(componentScenes)
