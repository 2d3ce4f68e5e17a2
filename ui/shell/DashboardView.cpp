/*
 * Builds the window's fixed widgets once and then keeps them in step with two inputs. Snapshots
 * enter through setModel, are copied into members and passed on to the sidebar, page, onboarding
 * flow and sheet host. Changes of the shared UI state arrive through the subscription in
 * stateChanged, which calls the matching sync function; navigation and the sidebar shortcut only
 * write to that state, so their effect comes back the same way. Keyboard focus is a third thread:
 * focusNextPrevChild, the event filter and the application's focusChanged signal share
 * m_focusLost, the control that should get the focus back.
 */
#include "ui/shell/DashboardView.h"

#include "ui/shell/FocusOrder.h"
#include "ui/shell/SheetHost.h"
#include "ui/shell/SheetView.h"
#include "ui/shell/Sidebar.h"
#include "ui/shell/SidebarItem.h"
#include "ui/shell/ToastView.h"
#include "ui/theme/Brand.h"
#include "ui/theme/Motion.h"
#include "ui/theme/QuorinResources.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/KeyboardFocus.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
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

// Accepts null because defaultButton may return it. isVisible also needs every ancestor to be
// shown, so a button on a hidden page does not count.
bool activates(QAbstractButton* button)
{
    return button != nullptr && button->isVisible() && button->isEnabled();
}

// Return on the control with the focus, when it is one that Return activates: a button is
// pressed, a pop-up picker opens. False when the focus is on nothing of the kind.
bool activateFocused(const QWidget* view)
{
    // Asks the window rather than the application, so the answer does not depend on the window
    // being active. When the focus is parked on the view, neither cast below matches and the
    // result is false, which leaves Return to the default button.
    QWidget* focus = view->window()->focusWidget();
    if (focus == nullptr || !view->isAncestorOf(focus)) {
        return false;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
        if (activates(button)) {
            button->click();
        }
        // True even when the button could not be pressed: Return on a disabled focused button is
        // used up here instead of falling through to the default button.
        return true;
    }
    if (auto* picker = qobject_cast<QComboBox*>(focus)) {
        if (picker->isEnabled()) {
            picker->showPopup();
        }
        return true;
    }
    return false;
}

} // namespace

DashboardView::DashboardView(PageContext context, PageTable pages, QWidget* parent)
    : DashboardView(std::move(context), std::move(pages), {}, {}, parent)
{
}

// m_ui is bound through m_context, not through the parameter, which has been moved from by then.
// This relies on m_context being declared before m_ui, and on context.ui not being null.
DashboardView::DashboardView(PageContext context, PageTable pages, const uimodel::DashboardModel& model,
                             const uimodel::DashboardActions& actions, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_pages(std::move(pages)), m_ui(*m_context.ui),
      m_model(model), m_actions(actions)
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
    // No Tab stop of its own; the page keys reach it from the controls in it and from the view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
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
    // syncPage inserts the page at index 0, above this stretch, so the spare height under a short
    // page collects at the bottom.
    frameLayout->addStretch(1);
    centring->addStretch(1);
    // The factor 1000 against 1 gives the frame nearly all the width until it reaches its maximum;
    // the two equal stretches then share the rest. In a column 1240 wide the frame gets 1040 and
    // each side 100.
    centring->addWidget(m_pageFrame, 1000);
    centring->addStretch(1);
    m_scroll->setWidget(column);
    row->addWidget(m_scroll, 1);

    m_onboardingHost = new QWidget(this);
    auto* onboardingLayout = new QVBoxLayout(m_onboardingHost);
    onboardingLayout->setContentsMargins(0, 0, 0, 0);

    m_stack->addWidget(m_main);
    m_stack->addWidget(m_onboardingHost);

    // The sheet host and the toast are children of the view but not of its layout, so they can lie
    // over either stack page. Nothing moves them automatically: resizeEvent has to place them and
    // syncOnboarding has to raise them.
    m_sheetHost = new SheetHost(m_context, m_pages, this);
    m_toast = new ToastView(this);

    m_sidebarAnimation = new QVariantAnimation(this);
    m_sidebarAnimation->setDuration(180);
    m_sidebarAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_sidebarAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_sidebar->setFixedWidth(value.toInt()); });

    createActions();
    // Comes before the sidebar and page are synced, because the compact flag decides the sidebar
    // width and the page padding.
    updateLayoutMode();
    // Subscribed only once the widgets exist, since stateChanged uses them without null checks.
    // The calls that follow read the state as it already stands; the sheet is left to showEvent.
    m_subscription = m_ui.observe([this](Field field) { stateChanged(field); });
    m_sidebar->setModel(m_model);
    m_sidebar->syncState();
    syncSidebarWidth(false);
    syncOnboarding();
    syncPage();
    m_toast->setMessage(m_ui.toast());

    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
        if (now != nullptr) {
            // A control that receives the focus ends the wait for the lost one, which must not
            // pull the focus back later. The view itself is excepted, because that is parkFocus at
            // work and the wait has just begun.
            if (now != this) {
                forgetLostFocus();
            }
            return;
        }
        // The focused control was deleted (the window only losing the focus keeps its focus
        // widget): the view holds the focus, so Return and Tab still work.
        QWidget* top = window();
        if (isVisible() && top->isActiveWindow() && top->focusWidget() == nullptr) {
            parkFocus();
        }
    });
}

DashboardView::~DashboardView()
{
    // Destroying the widget and its children can still move the focus. QObject would drop this
    // connection only at the end of destruction, when members the handler uses, such as
    // m_focusLost, are already gone.
    disconnect(m_focusWatch);
    m_subscription.reset();
}

void DashboardView::parkFocus()
{
    // Setting the focus from code needs no focus policy, so the view can hold it without being
    // made a Tab stop.
    setFocus(Qt::OtherFocusReason);
}

void DashboardView::restoreFocus()
{
    // The QPointer is null if the control was deleted meanwhile. If the focus has left the view,
    // the user has moved on and nothing is given back.
    QWidget* lost = m_focusLost;
    if (lost == nullptr || window()->focusWidget() != this) {
        return;
    }
    // Returns without forgetting the control, so the event filter stays and a later event tries
    // again. A control shown while still disabled stops here on Show and gets the focus on the
    // EnabledChange that follows.
    if (!isAncestorOf(lost) || !lost->isVisible() || !lost->isEnabled()) {
        return;
    }
    // Repeats the way the focus was held: Tab as the reason if the ring was showing, a neutral
    // reason otherwise.
    const bool ring = m_focusLostWithRing;
    forgetLostFocus();
    lost->setFocus(ring ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void DashboardView::forgetLostFocus()
{
    if (m_focusLost != nullptr) {
        m_focusLost->removeEventFilter(this);
    }
    m_focusLost.clear();
}

// Tests from the top layer down, in the same order as tabChain and keyPressEvent, so that
// scrolling, Tab and Return concern the same layer. The result is null when the sheet or the flow
// contains no scroll area.
QScrollArea* DashboardView::scrollArea() const
{
    if (m_sheetHost->isVisible() && m_sheetHost->sheet() != nullptr) {
        return m_sheetHost->findChild<QScrollArea*>();
    }
    if (m_onboarding != nullptr) {
        return m_onboarding->findChild<QScrollArea*>();
    }
    return m_scroll;
}

QList<QWidget*> DashboardView::tabChain(QWidget* focus) const
{
    if (m_sheetHost->isVisible() && m_sheetHost->sheet() != nullptr) {
        // A sheet keeps Tab to itself: the window under it cannot be reached, as under a modal one.
        return readingOrder(m_sheetHost->sheet(), focus);
    }
    if (m_onboarding != nullptr) {
        return readingOrder(m_onboarding, focus);
    }
    return readingOrder(m_sidebar, focus) + readingOrder(m_scroll->widget(), focus);
}

void DashboardView::createActions()
{
    for (DashboardSection section : uimodel::allDashboardSections) {
        auto* action = new QAction(QString::fromUtf8(uimodel::title(section)), this);
        action->setShortcut(sectionShortcut(section));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, section] { m_ui.navigate(section); });
        // A shortcut works only while its action belongs to a widget; adding it to the view makes
        // it active throughout the window, wherever the focus is.
        addAction(action);
        // The enum value is the index, so each section's value must lie within the array's five
        // places. A further section needs a larger array.
        m_sectionActions[static_cast<std::size_t>(section)] = action;
    }
    m_settingsAction = new QAction(QStringLiteral("Settings…"), this);
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settingsAction->setShortcutContext(Qt::WindowShortcut);
    // Stops Qt from moving the action into an application menu because of its text, on platforms
    // that have one.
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
    // Stored before anything is passed on, because pages, flows and sheets built later start from
    // these copies, long after the caller's references have ended.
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
        // The flow goes first, then the page: section changes made during onboarding built no
        // page, so closing it has to catch up here.
        syncOnboarding();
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
        // While the view is hidden the change is only left in the UI state; showEvent syncs the
        // sheet host when the view appears.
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
            DashboardPage* flow = m_pages.makeOnboarding(m_context);
            flow->setParent(m_onboardingHost);
            m_onboardingHost->layout()->addWidget(flow);
            flow->setModel(m_model, m_actions);
            m_onboarding = flow;
        }
        m_stack->setCurrentWidget(m_onboardingHost);
    } else {
        if (m_onboarding != nullptr) {
            DashboardPage* flow = m_onboarding;
            // Cleared before the flow is hidden, so that snapshots, keys and Tab no longer reach a
            // widget that is waiting to be deleted.
            m_onboarding = nullptr;
            flow->hide();
            // Later: the flow may be inside one of its own handlers right now.
            flow->deleteLater();
        }
        m_stack->setCurrentWidget(m_main);
    }
    // Making a stack page current raises it above its siblings, which include these two. The toast
    // is raised last and so stays above a sheet.
    m_sheetHost->raise();
    m_toast->raise();
}

void DashboardView::syncPage()
{
    // Nothing is built or replaced behind the onboarding flow. A page that existed before it
    // opened stays in m_page and keeps receiving snapshots.
    if (m_ui.onboardingOpen()) {
        return;
    }
    const DashboardSection section = m_ui.section();
    // Navigating to the section already shown keeps the page, and with it the scroll position and
    // whatever state its widgets hold.
    if (m_page != nullptr && m_pageSection == section) {
        return;
    }
    if (m_page != nullptr) {
        DashboardPage* old = m_page;
        m_page = nullptr;
        old->hide();
        m_pageFrame->layout()->removeWidget(old);
        // Deletion waits for the event loop because the navigation may have started in a click
        // handler of this very page.
        old->deleteLater();
    }
    DashboardPage* page = m_pages.makePage(section, m_context);
    page->setParent(m_pageFrame);
    static_cast<QVBoxLayout*>(m_pageFrame->layout())->insertWidget(0, page);
    // The page gets its content before it is shown, so it never appears empty. m_page is set only
    // afterwards.
    page->setModel(m_model, m_actions);
    page->show();
    m_page = page;
    m_pageSection = section;
    // All pages share one scroll area, so without this a new page would open at the old one's
    // position.
    m_scroll->verticalScrollBar()->setValue(0);
}

int DashboardView::pagePadding() const
{
    return m_compact ? 20 : 28;
}

void DashboardView::syncSidebarWidth(bool animate)
{
    // Collapsed wins over compact: a view 900 wide has a sidebar of 172, or 64 once collapsed.
    const int target = m_ui.sidebarCollapsed() ? railWidth : (m_compact ? compactSidebarWidth : sidebarWidth);
    // A running animation would overwrite the width set below. Since the new one starts from the
    // current width, toggling again halfway, say at 120, turns back from 120 without a jump.
    m_sidebarAnimation->stop();
    if (animate && Motion::enabled() && isVisible() && m_sidebar->width() != target) {
        m_sidebarAnimation->setStartValue(m_sidebar->width());
        m_sidebarAnimation->setEndValue(target);
        m_sidebarAnimation->start();
        return;
    }
    m_sidebar->setFixedWidth(target);
}

void DashboardView::updateLayoutMode()
{
    // Exactly 960 is not compact: it gets padding 28, while 959 gets 20.
    const bool compact = width() < compactWidth;
    const bool changed = compact != m_compact;
    m_compact = compact;
    const int padding = pagePadding();
    m_pageFrame->layout()->setContentsMargins(padding, padding, padding, padding);
    m_sidebar->setCompact(compact);
    // Only crossing the limit resets the sidebar width, so resizing within one mode does not cut a
    // running animation short.
    if (changed) {
        syncSidebarWidth(false);
    }
}

void DashboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayoutMode();
    m_sheetHost->place();
    m_toast->place();
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Minimising is reported to the top-level window, not to this view, hence the filter on it. It
    // is checked at every show because the view may have been moved to another window.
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
    // A window that opens focuses its first control; here nothing is focused until the user
    // chooses, so Return is the default action rather than whatever was made first.
    if (window()->focusWidget() == nullptr) {
        parkFocus();
    }
}

void DashboardView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateVisibility();
}

bool DashboardView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) {
        updateVisibility();
    }
    // EnabledChange is also sent when a control is disabled, so the event alone proves nothing;
    // restoreFocus tests the control's state itself.
    if (watched == m_focusLost && (event->type() == QEvent::EnabledChange || event->type() == QEvent::Show)) {
        // After the change has settled (a label set, a layout done) in the same turn.
        QTimer::singleShot(0, this, [this] { restoreFocus(); });
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardView::updateVisibility()
{
    // Qt still reports a minimised window as visible, so the window state has to be asked
    // separately.
    const bool minimised = window()->windowState().testFlag(Qt::WindowMinimized);
    m_ui.setIsVisible(isVisible() && !minimised);
}

// Keys arrive here directly while the view holds the focus, or from a child that did not accept
// them.
void DashboardView::keyPressEvent(QKeyEvent* event)
{
    const bool sheetShown = m_sheetHost->sheet() != nullptr && m_sheetHost->isVisible();
    DashboardPage* target =
        sheetShown ? m_sheetHost->sheet() : (m_onboarding != nullptr ? m_onboarding : m_page);
    // Enter on the numeric keypad carries this modifier; without removing it, that key would fail
    // the NoModifier tests below.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (window()->focusWidget() == this && modifiers == Qt::NoModifier) {
        // With the focus on nothing, the page keys scroll what shows.
        switch (event->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (QScrollArea* area = scrollArea(); area != nullptr) {
                QCoreApplication::sendEvent(area, event);
                return;
            }
            break;
        default:
            break;
        }
    }
    if (target != nullptr && modifiers == Qt::NoModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // The focused control comes before the default button, so Return on a focused Cancel
            // button presses Cancel.
            if (activateFocused(this)) {
                event->accept();
                return;
            }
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
    // The base class ignores the key, which lets it travel on to the parent, for instance an
    // Escape the page had no use for.
    QWidget::keyPressEvent(event);
}

// QWidget passes this request up through the parents, so Tab in a child ends here. Every path
// returns true, which keeps Qt from looking for another control elsewhere.
bool DashboardView::focusNextPrevChild(bool next)
{
    QWidget* focus = window()->focusWidget();
    if (focus != nullptr && isAncestorOf(focus) && (!focus->isVisible() || !focus->isEnabled())) {
        // Qt asks for the next control because the focused one is being hidden or disabled: the
        // view holds the focus until the control is back, rather than a neighbour, where Space or
        // Return would do something the user never pointed at.
        const QVariant ring = focus->property(keyboardFocusProperty);
        m_focusLostWithRing = !ring.isValid() || ring.toBool();
        // Drops any earlier control and its filter first. The new one is recorded after that,
        // since forgetLostFocus clears m_focusLost.
        forgetLostFocus();
        parkFocus();
        m_focusLost = focus;
        focus->installEventFilter(this);
        return true;
    }
    const QList<QWidget*> chain = tabChain(focus);
    if (chain.isEmpty()) {
        return true;
    }
    QWidget* target = nullptr;
    const qsizetype count = chain.size();
    // A focus outside the chain, such as the view itself, enters at the first control, or at the
    // last with Shift+Tab.
    if (const qsizetype at = chain.indexOf(focus); at < 0) {
        target = next ? chain.first() : chain.last();
    } else {
        for (qsizetype step = 1; step < count && target == nullptr; ++step) {
            // Adding count - step goes backwards without a negative index: in a chain of 4, one
            // step back from 0 is (0 + 3) % 4 = 3. As step stays below count, the focus itself is
            // never a candidate.
            QWidget* candidate = chain.at((at + (next ? step : count - step)) % count);
            target = isTabStop(candidate) ? candidate : nullptr;
        }
    }
    if (target == nullptr) {
        return true;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* above = target->parentWidget(); above != nullptr && above != this;
         above = above->parentWidget()) {
        // Scrolls each area around the target, innermost first, so that a control in nested areas
        // comes into view too.
        if (auto* area = qobject_cast<QScrollArea*>(above)) {
            area->ensureWidgetVisible(target);
        }
    }
    return true;
}

void DashboardView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Brand::cream());
}

} // namespace tarnwell::ui
