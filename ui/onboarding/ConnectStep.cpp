/*
 * Builds the agent-picking page once and refreshes it from each model snapshot. The constructor
 * creates a checkbox and a status label per agent, both stored under the agent's enum value, so
 * setModel can find them again. A click doesn't change the tick: it asks the shared UI state for
 * the opposite pick, and the tick follows when setModel next reads the pick back. The integration
 * data from the last setModel call is kept because a click has to hand it to the UI state.
 */
#include "ui/onboarding/ConnectStep.h"

#include "ui-model/AgentCardPresentation.h"
#include "ui/layouts/AdaptiveBoxLayout.h"
#include "ui/onboarding/AsidePanel.h"
#include "ui/theme/ArtImage.h"
#include "ui/theme/Brand.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/KeyboardFocus.h"
#include "ui/widgets/Notice.h"
#include "ui/widgets/ScanButton.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/ToneLabel.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnwell::ui {

using uimodel::AgentID;

namespace {

constexpr int boxSize = 18;
constexpr int boxGap = 10;
const QColor checkMark(255, 245, 223);

QString agentName(AgentID agent)
{
    // The name comes as a string_view, which need not end in a null character, so its length is
    // passed along with the pointer.
    const std::string_view name = uimodel::name(agent);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// In one row the main column, the gap and the panel ask for 400 + 36 + 290 = 726 pixels.
constexpr int mainMinimum = 400;
constexpr int panelWidth = 290;
constexpr int columnGap = 36;

} // namespace

// An agent's checkbox with its name and explanation as its label: the whole block takes the
// click. It shows the pick its owner sets and never flips itself (the pick lives in the UI state).
class ConnectStep::AgentToggle final : public KeyboardFocus<QAbstractButton>
{
public:
    AgentToggle(AgentID agent, QWidget* parent)
        : KeyboardFocus(parent),
          m_name(new TextLabel(agentName(agent), Typeface::strong(15), BrandColor::ink, this)),
          m_explanation(new TextLabel(QString(), Typeface::caption(13), BrandColor::muted, this))
    {
        setCheckable(true);
        // paintEvent draws the box and no text. The name the user sees is the m_name label, and
        // the button's own text and accessible name repeat it for code and assistive tools that
        // ask the button.
        setText(agentName(agent));
        setAccessibleName(m_name->text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_explanation->setWordWrap(true);
        for (TextLabel* label : {m_name, m_explanation}) {
            // The block is one control: clicks on the texts reach the checkbox.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The button itself carries the name and, through setShown, the explanation as its
            // description, so exposing the labels too would have both read twice.
            hideFromAccessibility(label);
        }
        // The explanation wraps, so a narrower block has to be taller; the policy tells the
        // surrounding row to ask for a height that fits the width.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto* column = new QVBoxLayout(this);
        // The left margin of 18 + 10 = 28 pixels keeps the texts clear of the box, which is
        // painted by hand and is not an item of this layout.
        column->setContentsMargins(boxSize + boxGap, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(m_name);
        column->addWidget(m_explanation);
    }

    // The one place that changes the tick. setChecked emits toggled but not clicked, so showing a
    // pick never runs the click handler and can't feed back into the UI state.
    void setShown(bool on, const QString& explanation)
    {
        setChecked(on);
        m_explanation->setText(explanation);
        setAccessibleDescription(explanation);
        update();
    }

    [[nodiscard]] QSize sizeHint() const override { return layout()->sizeHint(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // The inner layout answers, and its margin already includes the box, so the result grows with
    // each line the explanation wraps to.
    [[nodiscard]] int heightForWidth(int width) const override
    {
        return layout()->totalHeightForWidth(width);
    }

protected:
    // A checkable QAbstractButton would flip itself here before it emits clicked. Left empty,
    // isChecked() still holds the old pick when the handler runs, and the handler counts on that.
    void nextCheckState() override {}
    [[nodiscard]] bool hitButton(const QPoint& position) const override { return rect().contains(position); }

    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) {
            painter.setOpacity(0.45);
        }
        // The box sits on the name's first line.
        const qreal top = std::max(0.0, (m_name->height() - boxSize) / 2.0);
        // The half-pixel inset puts the 1-pixel outline on whole pixels: a 17-pixel square
        // starting at 0.5 ends at 17.5, and its stroke covers exactly 0 to 18. With a name 24
        // pixels high, top is (24 - 18) / 2 = 3; a name lower than the box gives 0 instead of a
        // negative offset.
        const QRectF box(0.5, top + 0.5, boxSize - 1, boxSize - 1);
        if (isChecked()) {
            painter.setPen(QPen(Brand::redPressed(), 1));
            painter.setBrush(isDown() ? Brand::redPressed() : Brand::redFill());
            painter.drawRoundedRect(box, 4.5, 4.5);
            Symbols::paint(painter, box, "checkmark", checkMark, 13);
        } else {
            painter.setPen(QPen(isDown() || underMouse() ? Brand::muted() : Brand::stepStroke(), 1));
            painter.setBrush(isDown() ? Brand::pressed() : Brand::paper());
            painter.drawRoundedRect(box, 4.5, 4.5);
        }
        if (showsFocusRing()) {
            QColor ring = Brand::red();
            ring.setAlphaF(0.55f);
            painter.setPen(QPen(ring, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(-2.5, -2.5, 2.5, 2.5), 6, 6);
        }
    }

private:
    TextLabel* m_name;
    TextLabel* m_explanation;
};

// The scan button and the notices are made here with the step as parent, before the column widget
// exists, and are moved to their final parents in the body. Texts and ticks stay empty until
// setModel runs.
ConnectStep::ConnectStep(uimodel::DashboardUIState& ui, QWidget* parent)
    : QWidget(parent), m_ui(ui), m_scan(new ScanButton(this)),
      m_errorNotice(new Notice(QString(), "exclamationmark.triangle.fill", this)),
      m_reasonNotice(new Notice(QString(), "exclamationmark.triangle.fill", this))
{
    installAccessibility();
    auto* main = new QWidget(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* intro = new QHBoxLayout;
    intro->setContentsMargins(0, 0, 0, 16);
    intro->setSpacing(16);
    auto* introText = new TextLabel(
        QStringLiteral(
            "We look for Claude Code and Codex on this computer. Choose who Tarnwell should represent."),
        Typeface::body(14), BrandColor::muted, main);
    introText->setWordWrap(true);
    introText->setLineSpacing(2);
    intro->addWidget(introText, 1, Qt::AlignVCenter);
    m_scan->setParent(main);
    intro->addWidget(m_scan, 0, Qt::AlignVCenter);
    column->addLayout(intro);

    for (AgentID agent : uimodel::allAgentIDs) {
        const auto index = static_cast<std::size_t>(agent);
        // One line above each row and one after the loop, so two agents are framed by three lines.
        column->addWidget(new Divider(main));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 14, 0, 14);
        row->setSpacing(12);
        auto* toggle = new AgentToggle(agent, main);
        auto* tone = new ToneLabel(QString(), uimodel::AgentTone::absent, main);
        row->addWidget(toggle, 1, Qt::AlignTop);
        row->addWidget(tone, 0, Qt::AlignTop);
        column->addLayout(row);
        m_toggles[index] = toggle;
        m_tones[index] = tone;
        // Since the toggle doesn't flip itself, isChecked() is the pick before the click and its
        // negation is the pick wanted: a ticked agent sends false. m_integration is read at the
        // moment of the click, so the latest snapshot goes along.
        connect(toggle, &QAbstractButton::clicked, this,
                [this, agent, toggle] { m_ui.setSelected(agent, !toggle->isChecked(), m_integration); });
    }
    column->addWidget(new Divider(main));

    // Each notice keeps 12 above it, and takes no room at all while hidden.
    for (Notice* notice : {m_errorNotice, m_reasonNotice}) {
        // The margin belongs to this wrapper, so setModel has to show and hide the notice's
        // parent; hiding the notice alone would leave the 12 pixels behind.
        auto* box = new QWidget(main);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 12, 0, 0);
        notice->setParent(box);
        boxLayout->addWidget(notice);
        column->addWidget(box);
    }
    auto* note =
        new TextLabel(QStringLiteral("Connecting adds two policy hooks per agent and backs up existing "
                                     "settings. Your other hooks stay in place, and you can disconnect "
                                     "any time."),
                      Typeface::caption(13), BrandColor::muted, main);
    note->setWordWrap(true);
    note->setLineSpacing(2);
    column->addSpacing(14);
    column->addWidget(note);
    column->addStretch(1);

    auto* panel = new AsidePanel(this);
    auto* aside = new QVBoxLayout(panel);
    aside->setContentsMargins(22, 22, 22, 22);
    aside->setSpacing(12);
    auto* art = new ArtImage(QStringLiteral("quorin-mascot"), panel);
    art->setFixedHeight(190);
    aside->addWidget(art);
    auto* headline = new TextLabel(QStringLiteral("A fair day’s work.\nA proper day’s rest."),
                                   Typeface::display(30), BrandColor::ink, panel);
    headline->setWordWrap(true);
    headline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    aside->addWidget(headline);
    auto* caption =
        new TextLabel(QStringLiteral("Outside your schedule, new prompts and tool calls are blocked. A "
                                     "running task stops at its next step."),
                      Typeface::caption(13), BrandColor::muted, panel);
    caption->setWordWrap(true);
    caption->setLineSpacing(2);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    aside->addWidget(caption);

    // The main column beside the panel, or the panel under it at the full width.
    m_columns = new AdaptiveBoxLayout(columnGap, columnGap, this);
    m_columns->setFill(true);
    // The main column takes what the row leaves over, with 400 as its minimum, while the panel
    // keeps its 290.
    m_columns->addWidget(main, AdaptiveBoxLayout::RowWidth::rest, mainMinimum);
    m_columns->addWidget(panel, AdaptiveBoxLayout::RowWidth::fixed, panelWidth);
}

// The agent's enum value is the array index here and in toneLabel, so it must be 0 or 1; nothing
// checks it.
QWidget* ConnectStep::toggle(AgentID agent) const
{
    return m_toggles[static_cast<std::size_t>(agent)];
}

ToneLabel* ConnectStep::toneLabel(AgentID agent) const
{
    return m_tones[static_cast<std::size_t>(agent)];
}

// Trimming serves only the test for blank text. A message such as " \n" gives the fallback
// sentence, while any other comes back with its spaces and line breaks intact.
QString ConnectStep::errorText(const std::string& error)
{
    QString text = QString::fromStdString(error);
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("The last engine command failed without a message.");
    }
    return text;
}

void ConnectStep::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    // Stored first, because the click handlers read this copy long after the model passed in may
    // be gone.
    m_integration = model.integration;
    m_scan->setModel(model.integration, actions);
    // The pick is asked for anew on each call, so calling again with the same model is enough to
    // show a changed pick.
    const std::vector<AgentID> selected = m_ui.selectedAgents(model.integration);
    for (AgentID agent : uimodel::allAgentIDs) {
        const auto index = static_cast<std::size_t>(agent);
        const uimodel::AgentCardPresentation card(agent, model);
        const bool on = std::find(selected.begin(), selected.end(), agent) != selected.end();
        m_toggles[index]->setShown(on, QString::fromStdString(card.explanation));
        // No pick can be changed while an engine command runs; paintEvent fades the box of a
        // disabled toggle.
        m_toggles[index]->setEnabled(!model.integration.busy);
        m_tones[index]->setText(QString::fromStdString(card.status));
        m_tones[index]->setTone(card.tone);
    }
    const uimodel::IntegrationInfo& integration = model.integration;
    m_errorNotice->parentWidget()->setVisible(integration.error.has_value());
    // Without an error this sets the fallback sentence, which stays unseen because the wrapper has
    // just been hidden.
    m_errorNotice->setText(errorText(integration.error.value_or(std::string())));
    // An unknown validity does not equal false, so the notice needs both a state known to be
    // invalid and a reason to show.
    const bool invalid = integration.stateValid == false && integration.reason.has_value();
    m_reasonNotice->parentWidget()->setVisible(invalid);
    m_reasonNotice->setText(QString::fromStdString(integration.reason.value_or(std::string())));
}

} // namespace tarnwell::ui
