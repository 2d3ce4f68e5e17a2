/*
 * Builds pages and sheets from the table's factories, with a placeholder wherever no usable
 * factory is found.
 */
#include "ui/shell/PageTable.h"

#include "ui/shell/PlaceholderPage.h"

namespace tarnwell::ui {

DashboardPage* PageTable::makePage(uimodel::DashboardSection section, const PageContext& context) const
{
    // Finding the key is not enough: the maps are public, so an entry may hold an empty
    // std::function, and calling that would throw std::bad_function_call.
    if (const auto found = pages.find(section); found != pages.end() && found->second) {
        return found->second(context);
    }
    return new PlaceholderPage(QString::fromUtf8(uimodel::title(section)), context);
}

DashboardPage* PageTable::makeOnboarding(const PageContext& context) const
{
    if (onboarding) {
        return onboarding(context);
    }
    return new PlaceholderPage(QStringLiteral("Welcome"), context);
}

SheetView* PageTable::makeSheet(uimodel::DashboardSheet sheet, const PageContext& context) const
{
    if (const auto found = sheets.find(sheet); found != sheets.end() && found->second) {
        return found->second(sheet, context);
    }
    return new PlaceholderSheet(sheet, context);
}

} // namespace tarnwell::ui
