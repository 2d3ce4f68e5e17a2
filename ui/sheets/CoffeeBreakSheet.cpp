/*
 * Shows either the offer of a break or a running break with its countdown. setModel() alone
 * switches between the two: it reads the snapshot, swaps the buttons, and either stops the timer
 * or calls tick(). tick() redraws the time left and starts the single-shot timer again for the
 * next change, until nothing is left to count. The buttons run the actions of the latest snapshot
 * and leave m_onBreak alone, so the sheet changes state only when a new snapshot arrives.
 */
#include "ui/sheets/CoffeeBreakSheet.h"

#include "ui-model/CoffeeBreakPresentation.h"
#include "ui/theme/ArtImage.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/MonoDigitLabel.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/TextLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace tarnwell::ui {

namespace presentation = uimodel::CoffeeBreakPresentation;

CoffeeBreakSheet::CoffeeBreakSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent)
    : SheetView(sheet, std::move(context), parent),
      m_art(new ArtImage(QStringLiteral("quorin-mascot"), this)),
      m_title(new TextLabel(QStringLiteral("Coffee break"), Typeface::display(46), BrandColor::red, this)),
      m_message(new TextLabel(QString(), Typeface::body(14), BrandColor::ink, this)),
      m_countdown(new MonoDigitLabel(QString(), Typeface::display(60), BrandColor::ink, this)),
      m_startBreak(new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Start break"), this)),
      m_snooze(new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Snooze 5 min"), this)),
      m_endEarly(new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("End break early"), this)),
      m_close(new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Close"), this)),
      m_ticker(new QTimer(this))
{
    QuorinResources::registerFonts();
    setObjectName(QStringLiteral("coffeeBreakSheet"));
    setFixedWidth(sheetWidth);

    m_art->setFixedSize(200, 220);
    m_title->setHeading(true);
    m_message->setWordWrap(true);
    m_message->setLineSpacing(2);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    // Stays hidden until tick() has a text to show.
    m_countdown->hide();

    m_startBreak->setObjectName(QStringLiteral("startBreak"));
    m_snooze->setObjectName(QStringLiteral("snooze"));
    m_endEarly->setObjectName(QStringLiteral("endBreakEarly"));
    m_close->setObjectName(QStringLiteral("closeBreak"));
    m_startBreak->setSymbol("cup.and.saucer.fill");
    // Reads m_actions at the time of the click, so it uses the actions of the latest snapshot.
    // Unlike the other buttons it does not dismiss the sheet.
    connect(m_startBreak, &QAbstractButton::clicked, this, [this] { m_actions.startBreak(); });
    connect(m_snooze, &QAbstractButton::clicked, this, &CoffeeBreakSheet::snooze);
    connect(m_endEarly, &QAbstractButton::clicked, this, &CoffeeBreakSheet::endBreakEarly);
    connect(m_close, &QAbstractButton::clicked, this, &SheetView::dismiss);

    // tick() works out a new delay each time and starts the timer again itself, so a repeating
    // timer would not fit.
    m_ticker->setSingleShot(true);
    connect(m_ticker, &QTimer::timeout, this, &CoffeeBreakSheet::tick);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(32, 32, 32, 32);
    row->setSpacing(24);
    row->addWidget(m_art, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Centred on the art by equal stretches (an aligned column would get only its one-line height).
    column->addStretch(1);
    column->addWidget(m_title);
    column->addWidget(m_message);
    column->addWidget(m_countdown);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(10);
    // Each state shows its two: Start break and Snooze, or End break early and Close.
    buttons->addWidget(m_startBreak);
    buttons->addWidget(m_endEarly);
    buttons->addWidget(m_snooze);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    row->addLayout(column, 1);

    addCloseButton();
}

void CoffeeBreakSheet::setModel(const uimodel::DashboardModel& model,
                                const uimodel::DashboardActions& actions)
{
    m_actions = actions;
    // Must be read before the next line overwrites it; the focus rule below needs both the old and
    // the new state. m_onBreak starts as false, so a first snapshot with a break running counts as
    // a change.
    const bool wasOnBreak = m_onBreak;
    m_onBreak = presentation::onBreak(model);
    m_breakUntil = model.schedule.breakUntil;
    m_message->setText(QString::fromStdString(presentation::message(model)));

    m_startBreak->setVisible(!m_onBreak);
    m_snooze->setVisible(!m_onBreak);
    m_endEarly->setVisible(m_onBreak);
    m_close->setVisible(m_onBreak);
    // The button that had the focus may just have gone (the window then holds the focus); the new
    // state's Return button takes it.
    const QWidget* focus = window()->focusWidget();
    // Focus moves only when the state changes; otherwise every snapshot would pull it away from a
    // button the user had tabbed to. It must also lie inside the sheet or on a widget that
    // contains it, so focus in an unrelated part of the window is left alone.
    if (wasOnBreak != m_onBreak && focus != nullptr && (isAncestorOf(focus) || focus->isAncestorOf(this))) {
        defaultButton()->setFocus(Qt::OtherFocusReason);
    }
    if (!m_onBreak) {
        m_ticker->stop();
        m_countdown->hide();
        return;
    }
    // Shows the right time at once instead of after the first timeout. Starting a QTimer that is
    // already running restarts it, so repeated snapshots do not add up to several timers.
    tick();
}

void CoffeeBreakSheet::tick()
{
    if (!m_onBreak) {
        m_ticker->stop();
        return;
    }
    // The clock is read once, so the text and the delay below belong to the same moment.
    const double now = context().now();
    const std::optional<std::string> text = presentation::countdown(m_breakUntil, now);
    m_countdown->setText(QString::fromStdString(text.value_or(std::string())));
    m_countdown->setVisible(text.has_value());
    // Once a second, timed to the moment the shown second runs out (a few milliseconds late, so
    // the next reading already lies in the next second); nothing more to count at 00:00.
    const double left = m_breakUntil - now;
    // Written as a negation so that a NaN also stops the timer; NaN would pass a test for zero or
    // less.
    if (!text || !(left > 0)) {
        m_ticker->stop();
        return;
    }
    // With 90.25 seconds left the fraction is 0.25, so the delay is 250 + 5 = 255 ms and the next
    // reading is near 89.995. With exactly 90 left it is a full 1000 ms.
    const double fraction = left - std::floor(left);
    const int delay = fraction > 0 ? static_cast<int>(std::ceil(fraction * 1000)) + 5 : 1000;
    // The cap matters for fractions close to 1: 0.999 would give 999 + 5 = 1004 ms.
    m_ticker->start(std::min(delay, 1000));
}

// Depends on m_onBreak, so setModel() must update that field before it asks for the button to
// focus.
QAbstractButton* CoffeeBreakSheet::defaultButton() const
{
    return m_onBreak ? m_close : m_startBreak;
}

void CoffeeBreakSheet::snooze()
{
    // Copies: closing the sheet deletes it later, and the UI state outlives every sheet.
    const uimodel::DashboardActions actions = m_actions;
    uimodel::DashboardUIState& state = ui();
    const bool saved = actions.snooze();
    // From here on only the locals taken above are used, not members of the sheet.
    dismiss();
    if (saved) {
        state.show(presentation::snoozedToast);
    }
}

void CoffeeBreakSheet::endBreakEarly()
{
    // A copy keeps the running action intact if it leads to a new snapshot before it returns,
    // since setModel() replaces m_actions. The sheet is dismissed whatever the action's outcome.
    const uimodel::DashboardActions actions = m_actions;
    actions.endBreak();
    dismiss();
}

} // namespace tarnwell::ui
