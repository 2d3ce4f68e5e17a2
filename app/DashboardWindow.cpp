#include "app/DashboardWindow.h"

#include "app/QuorinMenu.h"
#include "ui/shell/DashboardView.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>

namespace tarnwell::app {

using uimodel::DashboardSection;
using uimodel::MenuSlot;

DashboardWindow::DashboardWindow(ui::PageContext context, ui::PageTable pages, QWidget* parent)
    : DashboardWindow(std::move(context), std::move(pages), {}, {}, parent)
{
}

DashboardWindow::DashboardWindow(ui::PageContext context, ui::PageTable pages,
                                 const uimodel::DashboardModel& model,
                                 const uimodel::DashboardActions& actions, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("dashboardWindow"));
    setWindowTitle(QStringLiteral("Tarnwell"));

    m_view = new ui::DashboardView(std::move(context), std::move(pages), model, actions, this);
    m_view->setMinimumSize(minimumContentSize);
    setCentralWidget(m_view);
    // The view fills the window and draws its background, so its first paint is the window's.
    m_view->installEventFilter(this);

    QMenuBar* bar = menuBar();
    m_applicationMenu = bar->addMenu(QStringLiteral("&Tarnwell"));
    m_applicationMenu->addAction(m_view->settingsAction());
    m_quitDivider = m_applicationMenu->addSeparator();
    m_quitAction = m_applicationMenu->addAction(QStringLiteral("Quit Tarnwell"));
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setShortcutContext(Qt::WindowShortcut);
    m_quitAction->setMenuRole(QAction::NoRole);
    connect(m_quitAction, &QAction::triggered, this, &DashboardWindow::quitRequested);
    // The header repeats the menu's title, and Settings and Quit are the menu's own entries.
    m_rows = new QuorinMenu(
        m_applicationMenu, m_quitDivider,
        {MenuSlot::header, MenuSlot::tagline, MenuSlot::headerDivider, MenuSlot::settings, MenuSlot::quit},
        this);
    // Settings stands where the tray menu has it, after "Open dashboard" and before About; without
    // the rows (tray mode) it comes first.
    m_applicationMenu->insertAction(m_rows->action(MenuSlot::appDivider), m_view->settingsAction());

    m_viewMenu = bar->addMenu(QStringLiteral("&View"));
    m_viewMenu->addAction(m_view->toggleSidebarAction());

    m_goMenu = bar->addMenu(QStringLiteral("&Go"));
    for (DashboardSection section : uimodel::allDashboardSections) {
        m_goMenu->addAction(m_view->sectionAction(section));
    }

    setWindowMode(false);
    // The content is the dashboard's size; the menu bar comes on top of it.
    resize(defaultContentSize.width(), defaultContentSize.height() + bar->sizeHint().height());
}

DashboardWindow::~DashboardWindow() = default;

void DashboardWindow::setWindowMode(bool windowMode)
{
    m_windowMode = windowMode;
    m_rows->setShown(windowMode);
}

void DashboardWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    emit shown();
}

bool DashboardWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        m_view->removeEventFilter(this);
        emit firstPainted();
    }
    return QMainWindow::eventFilter(watched, event);
}

void DashboardWindow::closeEvent(QCloseEvent* event)
{
    if (m_windowMode) {
        event->accept();
        emit quitRequested();
        return;
    }
    // The tray icon stays; the window comes back from it.
    event->ignore();
    hide();
}

} // namespace tarnwell::app
