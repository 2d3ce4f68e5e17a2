#pragma once
// Shows the sheet named by DashboardUIState::sheet over the dashboard: the window dims, and the
// sheet's content sits on a rounded panel in the middle, in its look's colours. A different
// sheet replaces the one shown; no sheet hides the host. A sheet requested while the window is
// hidden waits until it is shown. Clicks outside the panel do nothing (the sheet decides how it
// closes).

#include "ui/shell/DashboardPage.h"
#include "ui/shell/PageTable.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QScrollArea;

namespace tarnwell::ui {

class SheetView;

class SheetHost : public QWidget
{
    Q_OBJECT

public:
    // The sheets come from `pages`.
    SheetHost(PageContext context, PageTable pages, QWidget* parent);

    // Follows ui.sheet: builds, replaces or removes the content.
    void sync(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);
    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions);
    [[nodiscard]] SheetView* sheet() const { return m_sheet; }
    // The panel the sheet sits on (geometry in this widget); empty before the first sheet.
    [[nodiscard]] QRect panelRect() const;
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Panel;

    void makePanel();

    PageContext m_context;
    PageTable m_pages;
    Panel* m_panel = nullptr;
    QScrollArea* m_scroll = nullptr;
    SheetView* m_sheet = nullptr;
    std::optional<uimodel::DashboardSheet> m_shown;
    // What had the keyboard focus when the first sheet came up; it gets it back when the last goes,
    // with its focus ring if it had one then.
    QPointer<QWidget> m_returnFocus;
    bool m_returnFocusRing = false;
};

} // namespace tarnwell::ui
