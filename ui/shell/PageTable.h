#pragma once
// Where the window finds its pages and sheets: a plain table of factories, one for each section,
// one for the onboarding flow and one for each sheet. The program's table is dashboardPages()
// (ui/DashboardPages.h); a test may build one of its own, or change an entry of that one, to stand
// in a page. A section, onboarding or sheet without an entry shows a placeholder.

#include "ui/shell/DashboardPage.h"
#include "ui/shell/SheetView.h"

#include <functional>
#include <map>

namespace tarnwell::ui {

struct PageTable
{
    // Each builds a new page or sheet without a parent.
    using PageFactory = std::function<DashboardPage*(const PageContext&)>;
    using SheetFactory = std::function<SheetView*(uimodel::DashboardSheet, const PageContext&)>;

    std::map<uimodel::DashboardSection, PageFactory> pages;
    PageFactory onboarding;
    std::map<uimodel::DashboardSheet, SheetFactory> sheets;

    [[nodiscard]] bool hasPage(uimodel::DashboardSection section) const { return pages.contains(section); }
    [[nodiscard]] bool hasOnboarding() const { return static_cast<bool>(onboarding); }
    [[nodiscard]] bool hasSheet(uimodel::DashboardSheet sheet) const { return sheets.contains(sheet); }

    // A new page (no parent): the table's, or a placeholder.
    [[nodiscard]] DashboardPage* makePage(uimodel::DashboardSection section,
                                          const PageContext& context) const;
    [[nodiscard]] DashboardPage* makeOnboarding(const PageContext& context) const;
    [[nodiscard]] SheetView* makeSheet(uimodel::DashboardSheet sheet, const PageContext& context) const;
};

} // namespace tarnwell::ui
