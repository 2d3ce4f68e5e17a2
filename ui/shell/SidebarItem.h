#pragma once
// One row of the full sidebar: the section's symbol, its title, the warning mark when the row
// carries it, and (in the regular width) the shortcut hint, seen while hovered or selected. The
// selected row is red on a darker fill; a hovered one gets a lighter fill.

#include "ui-model/Models.h"

#include <QAbstractButton>
#include <QFont>
#include <QKeySequence>
#include <optional>

class QPainter;

namespace tarnwell::ui {

// The window's shortcut for a section: Ctrl with the section's key in the table of sections.
[[nodiscard]] QKeySequence sectionShortcut(uimodel::DashboardSection section);

class SidebarItem : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SidebarItem(uimodel::DashboardSection section, QWidget* parent = nullptr);

    [[nodiscard]] uimodel::DashboardSection section() const { return m_section; }
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setAlert(bool alert);
    [[nodiscard]] bool hasAlert() const { return m_alert; }
    // Compact: no shortcut hint.
    void setCompact(bool compact);
    // The shortcut hint ("Ctrl+1"); empty while compact.
    [[nodiscard]] QString hint() const;
    [[nodiscard]] bool hintShown() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The row's fill when selected or hovered and its focus ring, shared with the rail's buttons.
    static void paintBackground(QPainter& painter, const QRectF& bounds, bool selected, bool hovered,
                                bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    uimodel::DashboardSection m_section;
    bool m_selected = false;
    bool m_alert = false;
    bool m_compact = false;
    // The title's and the hint's widths, kept for the title and font they were measured in.
    struct Measures
    {
        QString text;
        QFont font;
        int lineHeight = 0;
        int textWidth = 0;
        int hintWidth = 0;
    };
    mutable std::optional<Measures> m_measures;
};

} // namespace tarnwell::ui
