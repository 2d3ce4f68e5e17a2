/*
 * Lays out the dashboard and keeps it in step with the UI state. A stack shows either the main
 * view (sidebar, rule, scrolled page) or the onboarding flow, with the sheet host and the toast
 * floating above both. User actions change m_ui, whose observer calls stateChanged, and that runs
 * the matching sync method; the sync methods read the state afresh, so they can also set up the
 * initial view. Data takes a separate path: setModel stores the model and actions and hands them
 * to the widgets that exist, and widgets built later start from the stored copies.
 */
#include "ui/DashboardView.h"

#include "ui/Accessibility.h"
#include "ui/Brand.h"
#include "ui/Motion.h"
#include "ui/PageRegistry.h"
#include "ui/QuorinResources.h"
#include "ui/SheetHost.h"
#include "ui/SheetView.h"
#include "ui/Sidebar.h"
#include "ui/ToastView.h"
#include "ui/Typeface.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

namespace tarnwell::ui {

using uimodel::DashboardSection;
using Field = uimodel::DashboardUIState::Field;

namespace {

// The 1 px rule between the sidebar and the page.
class Rule final : public QWidget
{
public:
    explicit Rule(QWidget* parent) : QWidget(parent)
    {
        setFixedWidth(1);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::line());
    }
};

// The scrolled content: cream everywhere, the page frame centred in it.
class PageColumn final : public QWidget
{
public:
    explicit PageColumn(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::cream());
    }
};

bool activates(QAbstractButton* button)
{
    return button != nullptr && button->isVisible() && button->isEnabled();
}

} // namespace

// The context must carry a UI state, since m_ui is a reference bound to it. It is reached through
// m_context because the parameter has been moved from by then.
DashboardView::DashboardView(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_ui(*m_context.ui)
{
    QuorinResources::registerFonts();
    installAccessibility();
    setFont(Typeface::body(13));
    setObjectName(QStringLiteral("dashboard"));

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_main = new QWidget(this);
    auto* row = new QHBoxLayout(m_main);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new Sidebar(m_ui, m_main);
    row->addWidget(m_sidebar);
    row->addWidget(new Rule(m_main));

    m_scroll = new QScrollArea(m_main);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* column = new PageColumn(m_scroll);
    auto* centring = new QHBoxLayout(column);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    m_pageFrame = new QWidget(column);
    m_pageFrame->setMaximumWidth(columnMaximumWidth);
    m_pageFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* frameLayout = new QVBoxLayout(m_pageFrame);
    frameLayout->setSpacing(0);
    // The stretch stays last and takes up spare height, which keeps a short page at the top;
    // syncPage inserts pages before it.
    frameLayout->addStretch(1);
    centring->addStretch(1);
    // With 1000 against 1 on each side the frame takes nearly the whole width until it meets its
    // maximum; the space beyond that is split evenly by the two stretches, which centres it.
    centring->addWidget(m_pageFrame, 1000);
    centring->addStretch(1);
    m_scroll->setWidget(column);
    row->addWidget(m_scroll, 1);

    m_onboardingHost = new QWidget(this);
    auto* onboardingLayout = new QVBoxLayout(m_onboardingHost);
    onboardingLayout->setContentsMargins(0, 0, 0, 0);

    m_stack->addWidget(m_main);
    m_stack->addWidget(m_onboardingHost);

    // Neither of these joins the stacked layout, so no layout positions them: resizeEvent and
    // showEvent do it by calling them.
    m_sheetHost = new SheetHost(m_context, this);
    m_toast = new ToastView(this);

    m_sidebarAnimation = new QVariantAnimation(this);
    m_sidebarAnimation->setDuration(180);
    m_sidebarAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_sidebarAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_sidebar->setFixedWidth(value.toInt()); });

    createActions();
    updateLayoutMode();
    // Observing starts only when the widgets that stateChanged touches exist. The calls after it
    // bring in the state as it already stands, for which no change is reported.
    m_subscription = m_ui.observe([this](Field field) { stateChanged(field); });
    m_sidebar->syncState();
    syncSidebarWidth(false);
    syncOnboarding();
    syncPage();
    m_toast->setMessage(m_ui.toast());
}

DashboardView::~DashboardView()
{
    // Ends the observation before the child widgets are destroyed, because the observer captures
    // this and works on them.
    m_subscription.reset();
}

void DashboardView::createActions()
{
    for (DashboardSection section : uimodel::allDashboardSections) {
        auto* action = new QAction(QString::fromUtf8(uimodel::title(section)), this);
        // The key is derived from the section's numeric value: 0 gets Ctrl+1 and 4 gets Ctrl+5.
        // The same value indexes m_sectionActions below, so new sections must keep the numbering
        // dense and starting at 0.
        action->setShortcut(
            QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + static_cast<int>(section))));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, section] { m_ui.navigate(section); });
        addAction(action);
        m_sectionActions[static_cast<std::size_t>(section)] = action;
    }
    m_settingsAction = new QAction(QStringLiteral("Settings…"), this);
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settingsAction->setShortcutContext(Qt::WindowShortcut);
    // On macOS Qt may otherwise move an action with such a title into the application menu by its
    // text.
    m_settingsAction->setMenuRole(QAction::NoRole);
    connect(m_settingsAction, &QAction::triggered, this,
            [this] { m_ui.navigate(DashboardSection::settings); });
    addAction(m_settingsAction);

    m_toggleAction = new QAction(QStringLiteral("Toggle Sidebar"), this);
    m_toggleAction->setShortcut(QKeySequence(Qt::Key_F9));
    m_toggleAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_toggleAction, &QAction::triggered, this, [this] { m_ui.toggleSidebar(); });
    addAction(m_toggleAction);

    m_rescanAction = new QAction(QStringLiteral("Scan again"), this);
    m_rescanAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_rescanAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_rescanAction, &QAction::triggered, this, [this] {
        // The onboarding's connect step has a scan button of its own.
        if (DashboardPage* target = m_ui.onboardingOpen() ? m_onboarding : m_page; target != nullptr) {
            target->refreshRequested();
        }
    });
    addAction(m_rescanAction);
}

QAction* DashboardView::sectionAction(DashboardSection section) const
{
    return m_sectionActions[static_cast<std::size_t>(section)];
}

void DashboardView::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    // Kept as members because syncPage, syncOnboarding and showEvent need them later for widgets
    // that do not exist yet. The page can still be null here, for instance when the dashboard
    // started with the onboarding open.
    m_model = model;
    m_actions = actions;
    m_sidebar->setModel(m_model);
    if (m_page != nullptr) {
        m_page->setModel(m_model, m_actions);
    }
    if (m_onboarding != nullptr) {
        m_onboarding->setModel(m_model, m_actions);
    }
    m_sheetHost->setModel(m_model, m_actions);
}

void DashboardView::stateChanged(Field field)
{
    switch (field) {
    case Field::section:
        m_sidebar->syncState();
        syncPage();
        break;
    case Field::onboardingOpen:
        syncOnboarding();
        // Does nothing while the flow is open; when it closes, this builds the page for the
        // section that is current by then.
        syncPage();
        break;
    case Field::sidebarCollapsed:
        m_sidebar->syncState();
        syncSidebarWidth(true);
        break;
    case Field::toast:
        m_toast->setMessage(m_ui.toast());
        break;
    case Field::sheet:
        // While the dashboard is hidden the change is left to showEvent, which syncs the sheet
        // host itself.
        if (isVisible()) {
            m_sheetHost->sync(m_model, m_actions);
        }
        break;
    case Field::onboardingStep:
    case Field::agentSelection:
        // The onboarding flow reads these itself.
        break;
    }
}

void DashboardView::syncOnboarding()
{
    if (m_ui.onboardingOpen()) {
        if (m_onboarding == nullptr) {
            DashboardPage* flow = PageRegistry::instance().makeOnboarding(m_context);
            flow->setParent(m_onboardingHost);
            m_onboardingHost->layout()->addWidget(flow);
            flow->setModel(m_model, m_actions);
            m_onboarding = flow;
        }
        m_stack->setCurrentWidget(m_onboardingHost);
    } else {
        if (m_onboarding != nullptr) {
            DashboardPage* flow = m_onboarding;
            // Cleared before the flow is hidden, so that anything triggered by hiding it no longer
            // finds it as the current flow.
            m_onboarding = nullptr;
            flow->hide();
            // Later: the flow may be inside one of its own handlers right now.
            flow->deleteLater();
        }
        m_stack->setCurrentWidget(m_main);
    }
    // Both are siblings of the stacked widgets and must lie above the one just made current. The
    // toast comes last, so it also covers a sheet.
    m_sheetHost->raise();
    m_toast->raise();
}

void DashboardView::syncPage()
{
    if (m_ui.onboardingOpen()) {
        return;
    }
    const DashboardSection section = m_ui.section();
    // The page for this section is already up; keeping it preserves its own state and the scroll
    // position.
    if (m_page != nullptr && m_pageSection == section) {
        return;
    }
    if (m_page != nullptr) {
        DashboardPage* old = m_page;
        m_page = nullptr;
        old->hide();
        m_pageFrame->layout()->removeWidget(old);
        // Deferred, because the section change may have been started from a handler inside the old
        // page.
        old->deleteLater();
    }
    DashboardPage* page = PageRegistry::instance().makePage(section, m_context);
    page->setParent(m_pageFrame);
    // Index 0 places the page above the stretch that the constructor added.
    static_cast<QVBoxLayout*>(m_pageFrame->layout())->insertWidget(0, page);
    page->setModel(m_model, m_actions);
    // setParent hides a widget, so the page has to be shown explicitly; it gets its model first
    // and never appears without data.
    page->show();
    m_page = page;
    m_pageSection = section;
    m_scroll->verticalScrollBar()->setValue(0);
}

int DashboardView::pagePadding() const
{
    return m_compact ? 20 : 28;
}

void DashboardView::syncSidebarWidth(bool animate)
{
    // Collapsed wins over compact: the rail has one width in both layouts.
    const int target = m_ui.sidebarCollapsed() ? railWidth : (m_compact ? compactSidebarWidth : sidebarWidth);
    // A running animation would otherwise go on setting widths and override the one chosen here.
    m_sidebarAnimation->stop();
    if (animate && Motion::enabled() && isVisible() && m_sidebar->width() != target) {
        // Starts from the width of the moment, so toggling back halfway reverses from there
        // without a jump.
        m_sidebarAnimation->setStartValue(m_sidebar->width());
        m_sidebarAnimation->setEndValue(target);
        m_sidebarAnimation->start();
        return;
    }
    m_sidebar->setFixedWidth(target);
}

void DashboardView::updateLayoutMode()
{
    const bool compact = width() < compactWidth;
    const bool changed = compact != m_compact;
    m_compact = compact;
    const int padding = pagePadding();
    m_pageFrame->layout()->setContentsMargins(padding, padding, padding, padding);
    m_sidebar->setCompact(compact);
    // Only crossing the threshold sets the width again. An ordinary resize therefore leaves a
    // running toggle animation alone.
    if (changed) {
        syncSidebarWidth(false);
    }
}

void DashboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Runs before the two place calls so that the overlays are positioned after the layout mode is
    // settled.
    updateLayoutMode();
    m_sheetHost->place();
    m_toast->place();
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Minimising is reported to the top-level window, not to this widget, so the filter sits on
    // the window. It is checked at each show because the dashboard may have been moved into
    // another window since.
    if (QWidget* top = window(); top != m_watchedWindow) {
        if (m_watchedWindow != nullptr) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    updateVisibility();
    // A sheet raised while the window was hidden shows now.
    m_sheetHost->sync(m_model, m_actions);
    m_toast->place();
}

void DashboardView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateVisibility();
}

bool DashboardView::eventFilter(QObject* watched, QEvent* event)
{
    // Only observes: the event is passed on whatever happens here.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) {
        updateVisibility();
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardView::updateVisibility()
{
    // Qt still calls a minimised window visible, so isVisible() alone would keep the UI state
    // marked as visible.
    const bool minimised = window()->windowState().testFlag(Qt::WindowMinimized);
    m_ui.setIsVisible(isVisible() && !minimised);
}

void DashboardView::keyPressEvent(QKeyEvent* event)
{
    const bool sheetShown = m_sheetHost->sheet() != nullptr && m_sheetHost->isVisible();
    // Keys go to the topmost layer: a shown sheet first, then the onboarding flow, then the page.
    DashboardPage* target =
        sheetShown ? m_sheetHost->sheet() : (m_onboarding != nullptr ? m_onboarding : m_page);
    // Enter on the number pad carries the keypad modifier; dropping it lets that key count as
    // unmodified, while Ctrl, Shift and the like still rule the shortcut out.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (target != nullptr && modifiers == Qt::NoModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // A missing, hidden or disabled default button does not use up the key, which then
            // falls through to QWidget.
            if (QAbstractButton* button = target->defaultButton(); activates(button)) {
                button->click();
                event->accept();
                return;
            }
        } else if (event->key() == Qt::Key_Escape) {
            if (target->escapePressed()) {
                event->accept();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

bool DashboardView::focusNextPrevChild(bool next)
{
    // While a sheet is up, Tab cycles through the sheet's controls only: the page under the
    // scrim cannot be reached, as with a modal sheet.
    SheetView* sheet = m_sheetHost->isVisible() ? m_sheetHost->sheet() : nullptr;
    if (sheet == nullptr) {
        return QWidget::focusNextPrevChild(next);
    }
    QList<QWidget*> chain;
    // The focus chain is a ring through the whole window, so the walk starts after the sheet and
    // ends on reaching it again. Of the widgets passed, only the sheet's own descendants that are
    // visible, enabled and reachable by Tab are kept, in Tab order.
    for (QWidget* widget = sheet->nextInFocusChain(); widget != sheet; widget = widget->nextInFocusChain()) {
        if (sheet->isAncestorOf(widget) && widget->isVisibleTo(sheet) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            chain.append(widget);
        }
    }
    // True tells Qt the request is dealt with, so focus stays put instead of moving to the page
    // below.
    if (chain.isEmpty()) {
        return true;
    }
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    // Wraps at both ends: of three controls, forward from 2 gives (2 + 1) % 3 = 0 and backward
    // from 0 gives (0 + 2) % 3 = 2. Adding count - 1 steps back without a negative remainder. When
    // focus is on none of them, Tab enters at the first and Shift+Tab at the last.
    const qsizetype target = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DashboardView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Brand::cream());
}

} // namespace tarnwell::ui
