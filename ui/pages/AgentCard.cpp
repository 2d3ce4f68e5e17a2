/*
 * Builds an agent's card once and refreshes it from each new snapshot. The constructor creates all
 * the widgets, stacks them from the header down to the details, and leaves the texts that depend
 * on data empty; setModel then fills those texts and decides what shows and what is enabled.
 * Clicks on connect, disconnect and dismiss do no work here: they call into the copy of the
 * actions that setModel stored, so setModel has to run before the first click. The card changes
 * its look only in setModel, not in the click handlers, so the result of a click appears with a
 * later snapshot.
 */
#include "ui/pages/AgentCard.h"

#include "ui-model/Format.h"
#include "ui-model/Upkeep.h"
#include "ui/theme/MenuLook.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/Disclosure.h"
#include "ui/widgets/PlainText.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SelectableLabel.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnwell::ui {

namespace {

using uimodel::AgentAction;
using uimodel::AgentID;
using uimodel::AgentTone;

QString fromUtf8(std::string_view text)
{
    // A string_view need not end in a null byte, so the length is passed along; without it Qt
    // would read on to the next null. The cast is there because Qt's sizes are signed.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The agent's symbol in red on a 36 x 36 tile.
class IconTile final : public QWidget
{
public:
    // Keeps only a view of the symbol's name and reads it again at every paint, so the text behind
    // it must outlive the tile. A view of a temporary string would dangle.
    IconTile(std::string_view symbol, QWidget* parent) : QWidget(parent), m_symbol(symbol)
    {
        setFixedSize(36, 36);
        // The picture adds nothing for a screen reader: the card's group already carries the
        // agent's name.
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would draw a thin outline around the tile.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::tile());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        // Drawn after the rounded rectangle, because later painting covers earlier painting.
        Symbols::paint(painter, QRectF(rect()), m_symbol, Brand::red(), 18);
    }

private:
    std::string_view m_symbol;
};

// A rounded panel in the tile colour behind the engine-update note.
class TilePanel final : public QWidget
{
public:
    // Needs no drawing code for the note itself: Qt paints a parent before its children, so the
    // icon, text and button land on top of this background.
    explicit TilePanel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::tile());
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
    }
};

// A labelled value of the details: the label small and muted over the value.
QWidget* evidenceRow(const QString& label, QWidget* value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new TextLabel(label, Typeface::caption(12), BrandColor::muted, row));
    // The value labels are created without a parent in the card's initializer list, so the row
    // takes ownership of them here.
    value->setParent(row);
    column->addWidget(value);
    setAccessibleRole(row, QAccessible::Grouping);
    row->setAccessibleName(label);
    return row;
}

} // namespace

// The initializers run in the order the header declares the members. The dismiss button takes the
// migration panel as its parent, so the panel must stay declared before it. The disconnect action
// and the version and executable rows start as null and are assigned in the body, once the menu
// and the details container are ready for them.
AgentCard::AgentCard(AgentID agent, QWidget* parent)
    : CardFrame(parent), m_agent(agent), m_tone(new ToneLabel(QString(), AgentTone::absent, this)),
      m_primary(new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Connect"), this)),
      m_more(new QuorinButton(QuorinButton::Style::plain, QString(), this)), m_menu(new QMenu(this)),
      m_disconnect(nullptr), m_migration(new TilePanel(this)),
      m_dismiss(new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Dismiss"), m_migration)),
      m_explanation(new TextLabel(QString(), Typeface::body(13), BrandColor::ink, this)),
      m_checkLine(new TextLabel(QString(), Typeface::caption(12), BrandColor::muted, this)),
      m_launcherWarning(new TextLabel(QString(), Typeface::caption(12), BrandColor::muted, this)),
      m_details(new Disclosure(QStringLiteral("Details"), Typeface::caption(12), BrandColor::muted, this)),
      m_lastAllowed(new TextLabel(QString(), Typeface::body(13), BrandColor::ink)), m_versionRow(nullptr),
      m_version(new TextLabel(QString(), Typeface::body(13), BrandColor::ink)), m_executableRow(nullptr),
      m_executable(new SelectableLabel(QString(), Typeface::body(13), BrandColor::ink))
{
    const QString name = fromUtf8(uimodel::name(agent));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The card reads as one group named after the agent, its parts inside it.
    setAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(name);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    // Header: icon, name over tone, then the card's controls at the trailing edge.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    header->addWidget(new IconTile(uimodel::symbol(agent), this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(3);
    auto* title = new TextLabel(name, Typeface::heading(22), BrandColor::ink, this);
    title->setHeading(true);
    titles->addWidget(title);
    titles->addWidget(m_tone);
    // The stretch of 1 hands all spare width to the titles, which pushes the two buttons to the
    // trailing edge.
    header->addLayout(titles, 1);
    header->addWidget(m_primary, 0, Qt::AlignVCenter);
    m_more->setSymbol("ellipsis.circle");
    m_more->setSymbolSize(17);
    m_more->setPadding(4, 4);
    // The button has an empty label and shows only a symbol, so its meaning has to come from the
    // accessible name and the tooltip.
    m_more->setAccessibleName(QStringLiteral("More actions for ") + name);
    m_more->setToolTip(plainToolTip(QStringLiteral("More actions for ") + name));
    m_more->setMenu(m_menu);
    header->addWidget(m_more, 0, Qt::AlignVCenter);
    column->addLayout(header);
    connect(m_primary, &QAbstractButton::clicked, this, &AgentCard::connectAgent);

    // The one item is destructive, so the menu draws in red.
    m_disconnect = m_menu->addAction(escapeMnemonic(QStringLiteral("Disconnect ") + name));
    connect(m_disconnect, &QAction::triggered, this, &AgentCard::disconnectAgent);
    applyMenuLook(m_menu, BrandColor::red);

    // The engine-update note, in place of the explanation while it applies.
    auto* note = new QHBoxLayout(m_migration);
    note->setContentsMargins(12, 12, 12, 12);
    note->setSpacing(10);
    note->addWidget(new SymbolView("arrow.triangle.2.circlepath", 13, BrandColor::amber, m_migration), 0,
                    Qt::AlignTop);
    auto* noteText = new TextLabel(fromUtf8(uimodel::EngineMigration::followUp(agent)), Typeface::body(13),
                                   BrandColor::ink, m_migration);
    noteText->setWordWrap(true);
    note->addWidget(noteText, 1);
    note->addSpacing(8);
    note->addWidget(m_dismiss, 0, Qt::AlignTop);
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss ") + name + QStringLiteral(" update note"));
    m_dismiss->setToolTip(
        QStringLiteral("Hide this note. Protection is confirmed when both hook checks arrive."));
    setAccessibleRole(m_migration, QAccessible::Grouping);
    m_migration->setAccessibleName(noteText->text());
    // Hidden from the start, so the note cannot flash up before setModel has decided whether it
    // applies.
    m_migration->hide();
    // The lambda reads the stored actions at click time, so it uses those of the latest snapshot.
    // Passing the card as context ends the connection when the card is destroyed.
    connect(m_dismiss, &QAbstractButton::clicked, this,
            [this] { m_actions.dismissMigrationNotice(m_agent); });
    column->addWidget(m_migration);

    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    column->addWidget(m_checkLine);
    m_launcherWarning->setWordWrap(true);
    column->addWidget(m_launcherWarning);

    // Details: the evidence that the hooks report in.
    auto* evidence = new QWidget;
    auto* rows = new QVBoxLayout(evidence);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    m_lastAllowed->setWordWrap(true);
    m_version->setWordWrap(true);
    rows->addWidget(evidenceRow(QStringLiteral("Last allowed request"), m_lastAllowed, evidence));
    // The version and executable rows are remembered so that setModel can hide label and value
    // together. The row above is not, because it shows whenever the details do.
    m_versionRow = evidenceRow(QStringLiteral("Version"), m_version, evidence);
    rows->addWidget(m_versionRow);
    m_executableRow = evidenceRow(QStringLiteral("Executable"), m_executable, evidence);
    rows->addWidget(m_executableRow);
    m_details->setContent(evidence, 8);
    column->addWidget(m_details);
}

// Sets every text and visibility anew on each call, so nothing lingers from an earlier snapshot.
// The one exception is the primary button's label, which stays as it was while the button is
// hidden.
void AgentCard::setModel(const uimodel::AgentCardPresentation& card, const uimodel::AgentInfo& info,
                         const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    // Copied, because the click handlers run long after this call has returned and the caller's
    // reference may be gone by then.
    m_actions = actions;
    const bool busy = model.integration.busy;
    const QString name = fromUtf8(uimodel::name(m_agent));

    m_tone->setText(QString::fromStdString(card.status));
    m_tone->setTone(card.tone);

    m_primary->setVisible(card.primary.has_value());
    if (card.primary) {
        // Any action other than reconnect gets the "Connect" title. Both titles lead to the same
        // slot, so only the wording differs.
        const QString title =
            *card.primary == AgentAction::reconnect ? QStringLiteral("Reconnect") : QStringLiteral("Connect");
        m_primary->setLabel(title);
        m_primary->setAccessibleName(title + QLatin1Char(' ') + name);
        // Absent validity (no engine result yet) does not block connecting; known-bad data does.
        m_primary->setEnabled(!busy && model.integration.stateValid != false);
    }
    m_more->setVisible(card.canDisconnect);
    m_more->setEnabled(!busy);
    // The item is disabled as well as its button: a menu that is already open when a command
    // starts would otherwise still accept the click.
    m_disconnect->setEnabled(!busy);

    // Only whether a note is stored counts, and only while the agent waits for its checks.
    const bool migrating = model.migrationNotices.count(m_agent) > 0 && card.tone == AgentTone::waiting;
    // The note and the explanation swap places, so exactly one of them is set to show. With a
    // stored note and a waiting tone the note appears; once the tone changes, the explanation
    // returns even if the note is still stored.
    m_migration->setVisible(migrating);
    m_explanation->setVisible(!migrating);
    m_explanation->setText(QString::fromStdString(card.explanation));

    // A time of zero or less counts as no check yet. An installed agent with 0 shows the waiting
    // sentence, an agent that is not installed with 0 shows no line, and one that was removed
    // after a check still shows when that check came.
    const bool checked = card.lastCheck > 0;
    m_checkLine->setVisible(info.installed || checked);
    m_checkLine->setText(checked ? QStringLiteral("Last checked ") +
                                       QString::fromStdString(uimodel::Format::timestamp(
                                           card.lastCheck, model.locale, model.calendar))
                                 : QStringLiteral("Waiting for the first policy check."));

    m_launcherWarning->setVisible(info.launcherWarning.has_value());
    m_launcherWarning->setText(QString::fromStdString(info.launcherWarning.value_or(std::string())));

    // Details appear as soon as one fact is known, so a version or executable found on an agent
    // without hooks is enough.
    m_details->setVisible(info.installed || checked || info.version.has_value() ||
                          info.executable.has_value());
    m_lastAllowed->setText(
        QString::fromStdString(uimodel::Format::timestamp(card.lastAllowed, model.locale, model.calendar)));
    // Hides the whole row, so no "Version" label is left standing over an empty value.
    m_versionRow->setVisible(info.version.has_value());
    m_version->setText(QString::fromStdString(info.version.value_or(std::string())));
    m_executableRow->setVisible(info.executable.has_value());
    m_executable->setText(QString::fromStdString(info.executable.value_or(std::string())));
}

// The command is the same for both agents, so the agent's key goes along as the single argument.
void AgentCard::connectAgent()
{
    // Reconnecting sends exactly what connecting does: the engine repairs in place.
    m_actions.integration(core::EngineCommand::connect, {std::string(uimodel::rawValue(m_agent))});
}

// Here the command itself names the agent, so the argument list stays empty. Every agent other
// than claude takes the codex branch, so a new agent ID would need its own case.
void AgentCard::disconnectAgent()
{
    m_actions.integration(m_agent == AgentID::claude ? core::EngineCommand::uninstallClaude
                                                     : core::EngineCommand::uninstallCodex,
                          {});
}

} // namespace tarnwell::ui
