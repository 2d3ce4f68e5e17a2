#pragma once
// The dashboard window's content: the onboarding flow while it is open, otherwise the sidebar, a
// 1 px rule and the selected page in a scrolling column (at most 1040 wide, centred, padded 28,
// or 20 when the content is narrower than 960); over it the sheet of ui.sheet and the toast of
// ui.toast. It owns the window's shortcuts: Ctrl+1 to Ctrl+5 (the pages), Ctrl+, (Settings),
// F9 (the sidebar) and Ctrl+R (rescan), each registered once, as actions that a menu bar may
// also show. It tells the UI state whether it is on screen (minimised counts as not).
//
// Return and Enter activate the control that has the keyboard focus, as everywhere on the Linux
// desktop: a button is pressed, a pop-up picker opens. Only when the focus is on nothing that
// activates (no control, or text) do they press the default button of the sheet, the onboarding
// flow or the page. Escape goes to the sheet, the onboarding flow or the page.
//
// Tab follows reading order (FocusOrder): the sidebar, then the page; or the onboarding flow, or
// an open sheet alone. The focus never jumps to a neighbour because its control went away: when
// the focused control is hidden or disabled (a button that shows "Checking…" while a command
// runs), the focus waits on the view itself, where Return presses the default button and the
// page keys scroll, and goes back to the control when it is shown and enabled again. The view
// also holds the focus when the window first opens, so Return there is the default action.
//
// Pages, the onboarding flow and sheets come from the PageTable it is given; a page is built when
// its section comes into view and receives every snapshot through setModel after that.

#include "ui-model/DashboardUIState.h"
#include "ui-model/Models.h"
#include "ui/shell/DashboardPage.h"
#include "ui/shell/PageTable.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QAction;
class QScrollArea;
class QStackedLayout;
class QVariantAnimation;

namespace tarnwell::ui {

class SheetHost;
class Sidebar;
class ToastView;

class DashboardView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int compactWidth = 960; // narrower than this is compact
    static constexpr int railWidth = 64;
    static constexpr int compactSidebarWidth = 172;
    static constexpr int sidebarWidth = 216;
    static constexpr int columnMaximumWidth = 1040;

    // context.ui must be set and outlive the view; `pages` builds what it shows (dashboardPages()
    // in the program).
    DashboardView(PageContext context, PageTable pages, QWidget* parent = nullptr);
    // The same with the first snapshot, which the first page is built with (rather than with an
    // empty one that setModel replaces at once): what the window shows first is measured once.
    DashboardView(PageContext context, PageTable pages, const uimodel::DashboardModel& model,
                  const uimodel::DashboardActions& actions, QWidget* parent = nullptr);
    ~DashboardView() override;

    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);
    [[nodiscard]] const uimodel::DashboardModel& model() const { return m_model; }
    [[nodiscard]] const uimodel::DashboardActions& actions() const { return m_actions; }

    [[nodiscard]] bool isCompact() const { return m_compact; }
    // The page shown (null while onboarding is open).
    [[nodiscard]] DashboardPage* page() const { return m_page; }
    [[nodiscard]] DashboardPage* onboarding() const { return m_onboarding; }
    [[nodiscard]] Sidebar* sidebar() const { return m_sidebar; }
    [[nodiscard]] ToastView* toast() const { return m_toast; }
    [[nodiscard]] SheetHost* sheetHost() const { return m_sheetHost; }
    // The page's padded column inside the scroll area.
    [[nodiscard]] QWidget* pageFrame() const { return m_pageFrame; }
    [[nodiscard]] int pagePadding() const;

    // The window's commands, for a menu bar that shows them (adding them there registers nothing
    // twice).
    [[nodiscard]] QAction* sectionAction(uimodel::DashboardSection section) const;
    [[nodiscard]] QAction* settingsAction() const { return m_settingsAction; }
    [[nodiscard]] QAction* toggleSidebarAction() const { return m_toggleAction; }
    [[nodiscard]] QAction* rescanAction() const { return m_rescanAction; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The focus on the view itself: on nothing that Return activates.
    void parkFocus();
    // Gives the focus back to the control that lost it, when it can take it again.
    void restoreFocus();
    void forgetLostFocus();
    // What Tab visits now, in order; `focus` is placed among it when it is no Tab stop.
    [[nodiscard]] QList<QWidget*> tabChain(QWidget* focus) const;
    // The scroll area of what shows: the sheet's, the onboarding flow's or the page's.
    [[nodiscard]] QScrollArea* scrollArea() const;
    void stateChanged(uimodel::DashboardUIState::Field field);
    void syncOnboarding();
    void syncPage();
    void syncSidebarWidth(bool animate);
    void updateLayoutMode();
    void updateVisibility();
    void createActions();

    PageContext m_context;
    PageTable m_pages;
    uimodel::DashboardUIState& m_ui;
    uimodel::DashboardModel m_model;
    uimodel::DashboardActions m_actions;
    uimodel::DashboardUIState::Subscription m_subscription;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_main = nullptr;
    QWidget* m_onboardingHost = nullptr;
    Sidebar* m_sidebar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_pageFrame = nullptr;
    DashboardPage* m_page = nullptr;
    std::optional<uimodel::DashboardSection> m_pageSection;
    DashboardPage* m_onboarding = nullptr;
    SheetHost* m_sheetHost = nullptr;
    ToastView* m_toast = nullptr;
    QVariantAnimation* m_sidebarAnimation = nullptr;

    std::array<QAction*, 5> m_sectionActions{};
    QAction* m_settingsAction = nullptr;
    QAction* m_toggleAction = nullptr;
    QAction* m_rescanAction = nullptr;

    bool m_compact = false;
    QPointer<QWidget> m_watchedWindow;
    // The control whose focus went away when it was hidden or disabled, while the view holds it.
    QPointer<QWidget> m_focusLost;
    bool m_focusLostWithRing = false;
    QMetaObject::Connection m_focusWatch;
};

} // namespace tarnwell::ui
