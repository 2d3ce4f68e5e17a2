#pragma once
// Where the window finds its pages and sheets. Each page or sheet registers a factory for itself
// from its own .cpp file, so adding one needs no edit elsewhere:
//
//     TW_REGISTER_PAGE(uimodel::DashboardSection::home, HomeView)
//     TW_REGISTER_ONBOARDING(OnboardingView)
//     TW_REGISTER_SHEET(uimodel::DashboardSheet::strike, StrikeSheet)
//
// The class is built as `Type(const PageContext&)` (for a sheet `Type(DashboardSheet, const
// PageContext&)` is tried first). A section or sheet that nobody registered shows a placeholder.
// The window layer is linked as object files, so every registration in it runs.

#include "ui/shell/DashboardPage.h"
#include "ui/shell/SheetView.h"

#include <functional>
#include <map>
#include <optional>
#include <type_traits>

namespace tarnwell::ui {

class PageRegistry
{
public:
    using PageFactory = std::function<DashboardPage*(const PageContext&)>;
    using SheetFactory = std::function<SheetView*(uimodel::DashboardSheet, const PageContext&)>;

    static PageRegistry& instance();

    void addPage(uimodel::DashboardSection section, PageFactory factory);
    void addOnboarding(PageFactory factory);
    void addSheet(uimodel::DashboardSheet sheet, SheetFactory factory);
    // Puts a factory in place of the section's and returns the one it replaced (empty for the
    // placeholder), so a test can stand in a page of its own and restore the real one.
    PageFactory replacePage(uimodel::DashboardSection section, PageFactory factory);

    [[nodiscard]] bool hasPage(uimodel::DashboardSection section) const;
    [[nodiscard]] bool hasOnboarding() const { return static_cast<bool>(m_onboarding); }
    [[nodiscard]] bool hasSheet(uimodel::DashboardSheet sheet) const;

    // A new page (no parent); the registered one or a placeholder.
    [[nodiscard]] DashboardPage* makePage(uimodel::DashboardSection section,
                                          const PageContext& context) const;
    [[nodiscard]] DashboardPage* makeOnboarding(const PageContext& context) const;
    [[nodiscard]] SheetView* makeSheet(uimodel::DashboardSheet sheet, const PageContext& context) const;

private:
    std::map<uimodel::DashboardSection, PageFactory> m_pages;
    PageFactory m_onboarding;
    std::map<uimodel::DashboardSheet, SheetFactory> m_sheets;
};

// The texts the window hands the onboarding flow, in step order.
inline constexpr const char* onboardingTitles[] = {"Give your agents a closing time.",
                                                   "Set a schedule you can live with.",
                                                   "One last check. Then tools up."};
inline constexpr const char* onboardingSteps[] = {"Connect agents", "Set boundaries", "Check setup"};

namespace detail {
template <typename Sheet> SheetView* makeSheet(uimodel::DashboardSheet sheet, const PageContext& context)
{
    if constexpr (std::is_constructible_v<Sheet, uimodel::DashboardSheet, const PageContext&>) {
        return new Sheet(sheet, context);
    } else {
        return new Sheet(context);
    }
}
} // namespace detail

} // namespace tarnwell::ui

#define TW_REGISTRY_CONCAT_INNER(a, b) a##b
#define TW_REGISTRY_CONCAT(a, b) TW_REGISTRY_CONCAT_INNER(a, b)

#define TW_REGISTER_PAGE(section, Type)                                                                      \
    namespace {                                                                                              \
    [[maybe_unused]] const bool TW_REGISTRY_CONCAT(twPageRegistered, __LINE__) = [] {                        \
        ::tarnwell::ui::PageRegistry::instance().addPage(                                                    \
            section, [](const ::tarnwell::ui::PageContext& context) -> ::tarnwell::ui::DashboardPage* {      \
                return new Type(context);                                                                    \
            });                                                                                              \
        return true;                                                                                         \
    }();                                                                                                     \
    }

#define TW_REGISTER_ONBOARDING(Type)                                                                         \
    namespace {                                                                                              \
    [[maybe_unused]] const bool TW_REGISTRY_CONCAT(twOnboardingRegistered, __LINE__) = [] {                  \
        ::tarnwell::ui::PageRegistry::instance().addOnboarding(                                              \
            [](const ::tarnwell::ui::PageContext& context) -> ::tarnwell::ui::DashboardPage* {               \
                return new Type(context);                                                                    \
            });                                                                                              \
        return true;                                                                                         \
    }();                                                                                                     \
    }

#define TW_REGISTER_SHEET(sheetValue, Type)                                                                  \
    namespace {                                                                                              \
    [[maybe_unused]] const bool TW_REGISTRY_CONCAT(twSheetRegistered, __LINE__) = [] {                       \
        ::tarnwell::ui::PageRegistry::instance().addSheet(sheetValue,                                        \
                                                          &::tarnwell::ui::detail::makeSheet<Type>);         \
        return true;                                                                                         \
    }();                                                                                                     \
    }
