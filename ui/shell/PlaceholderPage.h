#pragma once
// What the window shows for a page or a sheet that has not been built into this program: the
// page's title and a short note, so the shell stays usable and testable on its own.

#include "ui/shell/DashboardPage.h"
#include "ui/shell/SheetView.h"

namespace tarnwell::ui {

class PageHeader;

class PlaceholderPage : public DashboardPage
{
    Q_OBJECT

public:
    PlaceholderPage(const QString& title, PageContext context, QWidget* parent = nullptr);
    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;
};

class PlaceholderSheet : public SheetView
{
    Q_OBJECT

public:
    PlaceholderSheet(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent = nullptr);
    void setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions) override;
    [[nodiscard]] bool closesOnEscape() const override { return true; }
    [[nodiscard]] QAbstractButton* defaultButton() const override;

private:
    QAbstractButton* m_done;
};

} // namespace tarnwell::ui
