#pragma once
// The dashboard's navigation column in its two forms: the full sidebar (the product's header, a
// row per section, the status chip at the foot) and the collapsed rail (the mark, a symbol
// button per section and the status dot). A toggle in both flips between them. The Home entry
// carries the warning mark while the saved settings or today's activity cannot be used.

#include "ui-model/DashboardUIState.h"
#include "ui-model/Models.h"

#include <QWidget>
#include <array>

class QAbstractButton;
class QStackedLayout;

namespace tarnwell::ui {

class BrandMark;
class QuorinButton;
class SidebarItem;
class StatusChip;
class TextLabel;

class Sidebar : public QWidget
{
    Q_OBJECT

public:
    explicit Sidebar(uimodel::DashboardUIState& ui, QWidget* parent = nullptr);

    void setModel(const uimodel::DashboardModel& model);
    // Follows the UI state's section and collapse flag (the window calls it on their changes).
    void syncState();
    void setCompact(bool compact);
    [[nodiscard]] bool isRail() const;

    [[nodiscard]] SidebarItem* item(uimodel::DashboardSection section) const;
    [[nodiscard]] QAbstractButton* railButton(uimodel::DashboardSection section) const;
    [[nodiscard]] StatusChip* statusChip() const { return m_chip; }
    [[nodiscard]] QAbstractButton* railStatusButton() const;
    // The toggle of the form shown.
    [[nodiscard]] QuorinButton* toggle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class RailButton;
    class StatusDotButton;

    QWidget* buildFull();
    QWidget* buildRail();
    QuorinButton* makeToggle(QWidget* parent);
    void updateToggles();

    uimodel::DashboardUIState& m_ui;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_full = nullptr;
    QWidget* m_rail = nullptr;
    BrandMark* m_fullMark = nullptr;
    TextLabel* m_name = nullptr;
    TextLabel* m_local = nullptr;
    QWidget* m_header = nullptr;
    QuorinButton* m_fullToggle = nullptr;
    QuorinButton* m_railToggle = nullptr;
    std::array<SidebarItem*, 5> m_items{};
    std::array<RailButton*, 5> m_railButtons{};
    StatusChip* m_chip = nullptr;
    QWidget* m_chipFrame = nullptr;
    StatusDotButton* m_railStatus = nullptr;
    bool m_compact = false;
    bool m_alert = false;
};

} // namespace tarnwell::ui
