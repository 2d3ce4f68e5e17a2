/*
 * Maps each section, the onboarding flow and each sheet to the factory that builds it. The
 * registration macros fill the maps while static objects are initialised; later the make methods
 * look a factory up, call it with the page context and hand back a new widget. A key without an
 * entry gets a placeholder.
 */
#include "ui/shell/PageRegistry.h"

#include "ui/shell/PlaceholderPage.h"

namespace tarnwell::ui {

PageRegistry& PageRegistry::instance()
{
    // Built on first use, so a registration in another .cpp file finds it ready whatever order the
    // files are initialised in.
    static PageRegistry registry;
    return registry;
}

void PageRegistry::addPage(uimodel::DashboardSection section, PageFactory factory)
{
    m_pages[section] = std::move(factory);
}

void PageRegistry::addOnboarding(PageFactory factory)
{
    m_onboarding = std::move(factory);
}

void PageRegistry::addSheet(uimodel::DashboardSheet sheet, SheetFactory factory)
{
    m_sheets[sheet] = std::move(factory);
}

PageRegistry::PageFactory PageRegistry::replacePage(uimodel::DashboardSection section, PageFactory factory)
{
    PageFactory previous;
    // The entry is erased, not left empty: makePage() calls whatever it finds, and calling an
    // empty std::function throws.
    if (const auto found = m_pages.find(section); found != m_pages.end()) {
        previous = std::move(found->second);
        m_pages.erase(found);
    }
    // An empty factory adds no entry, so handing back an earlier empty result restores the
    // placeholder.
    if (factory) {
        m_pages[section] = std::move(factory);
    }
    return previous;
}

bool PageRegistry::hasPage(uimodel::DashboardSection section) const
{
    return m_pages.contains(section);
}

bool PageRegistry::hasSheet(uimodel::DashboardSheet sheet) const
{
    return m_sheets.contains(sheet);
}

DashboardPage* PageRegistry::makePage(uimodel::DashboardSection section, const PageContext& context) const
{
    if (const auto found = m_pages.find(section); found != m_pages.end()) {
        return found->second(context);
    }
    return new PlaceholderPage(QString::fromUtf8(uimodel::title(section)), context);
}

DashboardPage* PageRegistry::makeOnboarding(const PageContext& context) const
{
    if (m_onboarding) {
        return m_onboarding(context);
    }
    return new PlaceholderPage(QStringLiteral("Welcome"), context);
}

SheetView* PageRegistry::makeSheet(uimodel::DashboardSheet sheet, const PageContext& context) const
{
    if (const auto found = m_sheets.find(sheet); found != m_sheets.end()) {
        return found->second(sheet, context);
    }
    return new PlaceholderSheet(sheet, context);
}

} // namespace tarnwell::ui
