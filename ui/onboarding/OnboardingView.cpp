/*
 * Runs the setup flow from two inputs: the step and pick in the shared UI state, and the last
 * model snapshot. Whatever depends on them is worked out in refresh, which runs at the end of
 * construction, after each setModel, and when the UI state reports a new step or pick. Back and
 * next don't touch the widgets; they change the shared step and leave the redraw to that observer.
 * The static footer function decides both what the primary button says and what next does, so
 * label and action follow the same rules.
 */
#include "ui/onboarding/OnboardingView.h"

#include "ui/onboarding/BoundariesStep.h"
#include "ui/onboarding/CheckStep.h"
#include "ui/onboarding/ConnectStep.h"
#include "ui/onboarding/StepIndicator.h"
#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/BrandMark.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/ScanButton.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnwell::ui {

using uimodel::AgentID;
using Field = uimodel::DashboardUIState::Field;

namespace {

constexpr int columnMaximumWidth = 1040;
// Ties the texts to the step numbers. onboardingTexts accepts only an array of exactly this size,
// but title() merely clamps to it, so the titles must have as many entries.
constexpr int stepCount = 3;

// The titles and the step indicator's names, in step order.
constexpr const char* onboardingTitles[] = {"Give your agents a closing time.",
                                            "Set a schedule you can live with.",
                                            "One last check. Then tools up."};
constexpr const char* onboardingSteps[] = {"Connect agents", "Set boundaries", "Check setup"};

// A plain background in one Brand colour.
class Fill final : public QWidget
{
public:
    Fill(BrandColor color, QWidget* parent) : QWidget(parent), m_color(color) {}

protected:
    // The colour is looked up at each paint from the stored key.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::color(m_color));
    }

private:
    BrandColor m_color;
};

QStringList onboardingTexts(const char* const (&texts)[stepCount])
{
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

} // namespace

// The context parameter has been moved into the base by the time the members are built, so the
// schedule is read through this->context(), the base's copy. The widgets start with the view as
// parent and are moved into the scroll area or the footer below.
OnboardingView::OnboardingView(PageContext context, QWidget* parent)
    : DashboardPage(std::move(context), parent),
      m_later(new QuorinButton(QuorinButton::Style::plain, QStringLiteral("Set up later"), this)),
      m_scroll(new QScrollArea(this)), m_steps(new StepIndicator(onboardingTexts(onboardingSteps), this)),
      m_title(new TextLabel(QString(), Typeface::display(46), BrandColor::ink, this)),
      m_connect(new ConnectStep(ui(), this)),
      m_boundaries(new BoundariesStep(this->context().currentSchedule, this)), m_check(new CheckStep(this)),
      m_note(new TextLabel(QString(), Typeface::caption(13), BrandColor::muted, this)),
      m_back(new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Back"), this)),
      m_primary(new QuorinButton(QuorinButton::Style::primary, QString(), this))
{
    setObjectName(QStringLiteral("onboarding"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the mark, the welcome and the way out.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(32, 14, 32, 14);
    header->setSpacing(10);
    header->addWidget(new BrandMark(22, this), 0, Qt::AlignVCenter);
    header->addWidget(
        new TextLabel(QStringLiteral("Welcome to Tarnwell"), Typeface::strong(13), BrandColor::ink, this), 0,
        Qt::AlignVCenter);
    header->addStretch(1);
    m_later->setLabelFont(Typeface::strong(13));
    m_later->setTextColor(BrandColor::red);
    header->addWidget(m_later, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new Divider(this));

    // The step area: the step row, the title and the step's content, at most 1040 wide, centred.
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No Tab stop of its own: Tab goes from control to control, and the window scrolls to each.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The content follows the viewport's width, so long texts wrap and the page grows downwards;
    // sideways scrolling is switched off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* area = new Fill(BrandColor::cream, m_scroll);
    auto* centring = new QHBoxLayout(area);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    auto* content = new QWidget(area);
    content->setMaximumWidth(columnMaximumWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(22);
    m_steps->setParent(content);
    stack->addWidget(m_steps);
    m_title->setParent(content);
    m_title->setHeading(true);
    m_title->setWordWrap(true);
    stack->addWidget(m_title);
    // All three steps sit in the same stack, and refresh leaves one of them visible. The list type
    // is spelled out because the pointers have three different types.
    for (QWidget* step : std::initializer_list<QWidget*>{m_connect, m_boundaries, m_check}) {
        step->setParent(content);
        stack->addWidget(step);
    }
    stack->addStretch(1);
    centring->addStretch(1);
    // With stretches of 1, 1000 and 1 the content takes nearly all the width until it reaches its
    // maximum, and the rest is then split between the sides: in a viewport of 1240, 1040 for the
    // content and 100 on each side.
    centring->addWidget(content, 1000);
    centring->addStretch(1);
    m_scroll->setWidget(area);
    column->addWidget(m_scroll, 1);
    column->addWidget(new Divider(this));

    // Footer: Back or the note, then the primary button.
    auto* footbar = new Fill(BrandColor::paper, this);
    auto* footer = new QHBoxLayout(footbar);
    footer->setContentsMargins(32, 16, 32, 16);
    footer->setSpacing(16);
    m_note->setParent(footbar);
    m_note->setWordWrap(true);
    m_back->setParent(footbar);
    m_primary->setParent(footbar);
    footer->addWidget(m_note, 1, Qt::AlignVCenter);
    footer->addWidget(m_back, 0, Qt::AlignVCenter);
    // While the note shows, its stretch of 1 takes the free width. With the note hidden no item
    // has a stretch, and this expanding spacer takes the room instead, keeping Back at the left
    // and the primary button at the right.
    footer->addStretch(0);
    footer->addWidget(m_primary, 0, Qt::AlignVCenter);
    column->addWidget(footbar);

    connect(m_later, &QAbstractButton::clicked, this, &OnboardingView::skip);
    connect(m_back, &QAbstractButton::clicked, this, &OnboardingView::back);
    connect(m_primary, &QAbstractButton::clicked, this, &OnboardingView::next);
    // Other fields of the UI state don't affect this view and are ignored. back and next rely on
    // this observer to show the step they set.
    m_subscription = ui().observe([this](Field field) {
        if (field == Field::onboardingStep || field == Field::agentSelection) {
            refresh();
        }
    });
    // Fills the texts and hides the other steps before the first snapshot arrives, using a default
    // model.
    refresh();
}

// Works from its arguments alone, so refresh and next get the same answer for the same state. For
// example, step 1 with one picked agent that isn't installed gives "Connect selected agents" and
// the note on hooks; with nothing picked and nothing installed it gives "Continue without
// connecting".
OnboardingView::Footer OnboardingView::footer(int step, const uimodel::IntegrationInfo& integration,
                                              const std::vector<AgentID>& selected)
{
    Footer result;
    for (AgentID agent : uimodel::allAgentIDs) {
        if (integration.agent(agent).installed) {
            result.configured.push_back(agent);
        }
    }
    // Only picked agents count, and only on step 1. An empty pick never needs a connection, since
    // any_of over nothing is false.
    result.needsConnection = step == 1 && std::any_of(selected.begin(), selected.end(), [&](AgentID agent) {
                                 return !integration.agent(agent).installed;
                             });
    // The order of the tests sets the priority: a running command hides every other title, and a
    // pending connection comes before moving on. The configured list covers all agents, picked or
    // not, so one connected agent is enough for plain "Continue".
    if (integration.busy) {
        result.primaryTitle = QStringLiteral("Checking…");
    } else if (result.needsConnection) {
        result.primaryTitle = QStringLiteral("Connect selected agents");
    } else if (step == 3) {
        result.primaryTitle = QStringLiteral("Open dashboard");
    } else if (step == 1 && result.configured.empty()) {
        result.primaryTitle = QStringLiteral("Continue without connecting");
    } else {
        result.primaryTitle = QStringLiteral("Continue");
    }
    // An unknown validity (no result yet) does not hold the connection back.
    result.primaryEnabled = !integration.busy && !(result.needsConnection && integration.stateValid == false);
    result.showsBack = step > 1;
    // The note and Back take turns in the footer, so the note stays empty once Back shows.
    if (!result.showsBack) {
        result.note = result.needsConnection
                          ? QStringLiteral("Adds local hooks and backs up your settings first.")
                          : QStringLiteral("Your settings stay on this computer.");
    }
    return result;
}

// Steps count from 1 and the array from 0: step 3 reads index 2, and so does step 7, while step 0
// reads index 0.
QString OnboardingView::title(int step)
{
    // The step is shared state anyone may set; a value outside the steps must not index past them.
    const int index = std::clamp(step - 1, 0, stepCount - 1);
    return QString::fromUtf8(onboardingTitles[index]);
}

void OnboardingView::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    // Kept because refresh, next and skip run later, without a snapshot of their own. The hidden
    // steps are updated too, so they are current when the user reaches them.
    m_model = model;
    m_actions = actions;
    m_connect->setModel(model, actions);
    m_boundaries->setModel(model, actions);
    m_check->setModel(model, actions);
    refresh();
}

void OnboardingView::refresh()
{
    const int step = ui().onboardingStep();
    const std::vector<AgentID> selected = ui().selectedAgents(m_model.integration);
    const Footer state = footer(step, m_model.integration, selected);

    // The second argument says whether any agent is connected, so passing step 1 without a
    // connection doesn't mark it as done.
    m_steps->setState(step, !state.configured.empty());
    m_title->setText(title(step));
    // The pick shows in the connect step's checkboxes.
    if (step == 1) {
        // A changed pick brings no new snapshot, so the stored one is handed over again and the
        // connect step reads the pick from the UI state.
        m_connect->setModel(m_model, m_actions);
    }
    m_connect->setVisible(step == 1);
    m_boundaries->setVisible(step == 2);
    // Every number other than 1 and 2 lands here, so exactly one step is visible whatever the
    // shared state holds.
    m_check->setVisible(step != 1 && step != 2);

    m_note->setVisible(!state.showsBack);
    m_note->setText(state.note);
    m_back->setVisible(state.showsBack);
    m_primary->setLabel(state.primaryTitle);
    m_primary->setEnabled(state.primaryEnabled);

    // Only a change of step scrolls to the top; a new snapshot or pick leaves the reader's
    // position alone. m_shownStep starts at 0, so the first refresh at step 1 counts as a change.
    if (step != m_shownStep) {
        m_shownStep = step;
        m_scroll->verticalScrollBar()->setValue(0);
    }
}

QAbstractButton* OnboardingView::defaultButton() const
{
    return m_primary;
}

bool OnboardingView::escapePressed()
{
    skip();
    return true;
}

void OnboardingView::refreshRequested()
{
    if (ui().onboardingStep() == 1) {
        m_connect->scanButton()->scan();
    }
}

// Judges the state at the moment of the call, not the label last shown, and then does one thing:
// connect, finish or advance.
void OnboardingView::next()
{
    const int step = ui().onboardingStep();
    const std::vector<AgentID> selected = ui().selectedAgents(m_model.integration);
    const Footer state = footer(step, m_model.integration, selected);
    if (!state.primaryEnabled) {
        return;
    }
    if (state.needsConnection) {
        // Every picked agent goes, also one already connected; the step stays until the result.
        std::vector<std::string> keys;
        keys.reserve(selected.size());
        for (AgentID agent : selected) {
            keys.emplace_back(uimodel::rawValue(agent));
        }
        // The step doesn't move here. Once a snapshot reports the picked agents as installed,
        // needsConnection turns false and the next press goes on.
        m_actions.integration(core::EngineCommand::connect, keys);
    } else if (step > 2) {
        // False marks a completed setup; skip() passes true.
        ui().finishSetup(false, m_actions);
    } else {
        ui().setOnboardingStep(step + 1);
    }
}

void OnboardingView::back()
{
    const int step = ui().onboardingStep();
    // Stops at step 1, so the shared step never drops below the first through this method.
    if (step > 1) {
        ui().setOnboardingStep(step - 1);
    }
}

void OnboardingView::skip()
{
    ui().finishSetup(true, m_actions);
}

void OnboardingView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The header has no background widget of its own, so this cream shows behind it; the footer's
    // Fill paints over its own part.
    painter.fillRect(rect(), Brand::cream());
}

} // namespace tarnwell::ui
