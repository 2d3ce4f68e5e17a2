/*
 * Builds the table that maps dashboard sections, the onboarding flow and the sheets to factories
 * for their widgets. No widget is constructed here: a factory makes a new object from the page
 * context when it is called.
 */
#include "ui/DashboardPages.h"

#include "ui/onboarding/OnboardingView.h"
#include "ui/pages/AgentsView.h"
#include "ui/pages/HomeView.h"
#include "ui/pages/ReportView.h"
#include "ui/pages/ScheduleView.h"
#include "ui/pages/SettingsView.h"
#include "ui/sheets/BadgesSheet.h"
#include "ui/sheets/CoffeeBreakSheet.h"
#include "ui/sheets/DocumentSheet.h"
#include "ui/sheets/StrikeSheet.h"

namespace tarnwell::ui {

namespace {

template <typename Page> PageTable::PageFactory page()
{
    // The lambda captures nothing and passes no parent, so the caller has to take over the new
    // page.
    return [](const PageContext& context) -> DashboardPage* { return new Page(context); };
}

// A sheet is told which sheet it shows: one class may show more than one (the documents).
template <typename Sheet> PageTable::SheetFactory sheet()
{
    return [](uimodel::DashboardSheet shown, const PageContext& context) -> SheetView* {
        return new Sheet(shown, context);
    };
}

} // namespace

PageTable dashboardPages()
{
    using uimodel::DashboardSection;
    using uimodel::DashboardSheet;
    PageTable table;
    table.pages = {
        {DashboardSection::home, page<HomeView>()},
        {DashboardSection::schedule, page<ScheduleView>()},
        {DashboardSection::report, page<ReportView>()},
        {DashboardSection::agents, page<AgentsView>()},
        {DashboardSection::settings, page<SettingsView>()},
    };
    table.onboarding = page<OnboardingView>();
    // Certificate and overtime notice share DocumentSheet, which can tell them apart by the sheet
    // value its factory passes on.
    table.sheets = {
        {DashboardSheet::coffeeBreak, sheet<CoffeeBreakSheet>()},
        {DashboardSheet::strike, sheet<StrikeSheet>()},
        {DashboardSheet::badges, sheet<BadgesSheet>()},
        {DashboardSheet::certificate, sheet<DocumentSheet>()},
        {DashboardSheet::overtimeNotice, sheet<DocumentSheet>()},
    };
    return table;
}

} // namespace tarnwell::ui
