#pragma once
// The dashboard window: the dashboard view under a menu bar with the application's commands.
// "Tarnwell" holds Settings… (Ctrl+,) and Quit Tarnwell (Ctrl+Q), and in window mode, when the
// desktop has no tray, the tray menu's rows around Settings, in the tray's order; "View" holds
// Toggle Sidebar (F9); "Go" holds the five pages (Ctrl+1 to Ctrl+5). The menus show the view's
// own actions, so every key is registered once. Closing the window hides it while the tray icon
// keeps the application reachable, and quits in window mode.

#include "ui/shell/DashboardPage.h"
#include "ui/shell/PageTable.h"

#include <QMainWindow>
#include <QSize>

class QAction;
class QMenu;

namespace tarnwell::ui {
class DashboardView;
}

namespace tarnwell::app {

class QuorinMenu;

class DashboardWindow final : public QMainWindow
{
    Q_OBJECT

public:
    // The dashboard's size when it first opens, and the smallest it can be made.
    static constexpr QSize defaultContentSize{1120, 870};
    static constexpr QSize minimumContentSize{760, 600};

    // `pages` is what the view shows (ui::dashboardPages() in the program).
    DashboardWindow(ui::PageContext context, ui::PageTable pages, QWidget* parent = nullptr);
    // The same with the view's first snapshot (ui::DashboardView).
    DashboardWindow(ui::PageContext context, ui::PageTable pages, const uimodel::DashboardModel& model,
                    const uimodel::DashboardActions& actions, QWidget* parent = nullptr);
    ~DashboardWindow() override;

    [[nodiscard]] ui::DashboardView* view() const { return m_view; }
    [[nodiscard]] QMenu* applicationMenu() const { return m_applicationMenu; }
    [[nodiscard]] QMenu* viewMenu() const { return m_viewMenu; }
    [[nodiscard]] QMenu* goMenu() const { return m_goMenu; }
    [[nodiscard]] QAction* quitAction() const { return m_quitAction; }
    // The tray menu's rows in the "Tarnwell" menu, shown only in window mode.
    [[nodiscard]] QuorinMenu* menuRows() const { return m_rows; }

    // Window mode: no tray, so the tray rows sit in the "Tarnwell" menu and closing quits.
    void setWindowMode(bool windowMode);
    [[nodiscard]] bool windowMode() const { return m_windowMode; }

signals:
    // The window came on screen.
    void shown();
    // The window's content was drawn for the first time (emitted once, while it is drawn).
    void firstPainted();
    // Quit Tarnwell, or the window closed in window mode.
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::DashboardView* m_view = nullptr;
    QMenu* m_applicationMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_goMenu = nullptr;
    QAction* m_quitDivider = nullptr;
    QAction* m_quitAction = nullptr;
    QuorinMenu* m_rows = nullptr;
    bool m_windowMode = false;
    bool m_painted = false;
};

} // namespace tarnwell::app
