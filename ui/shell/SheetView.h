#pragma once
// The base of a sheet's content (coffee break, strike, badges, the two documents). The window's
// sheet host lays it on a rounded panel over the dimmed window, sized to the content's own size
// hint (a sheet has a fixed width and takes its height from its content), filled and inked by
// its look. The sheet closes through dismiss(), which clears DashboardUIState::sheet only while
// it still names this sheet, so a sheet that replaced it in the meantime stays.

#include "ui/shell/DashboardPage.h"

namespace tarnwell::ui {

class QuorinButton;

class SheetView : public DashboardPage
{
    Q_OBJECT

public:
    enum class Look
    {
        light, // Brand cream with Brand ink (coffee break, badges, documents)
        strike // sRGB (35, 29, 25) with the strike ink
    };

    SheetView(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent = nullptr);

    [[nodiscard]] uimodel::DashboardSheet sheet() const { return m_sheet; }
    [[nodiscard]] virtual Look look() const { return Look::light; }
    // Whether Escape closes the sheet (coffee break and documents); the strike and badges sheets
    // close only through their own button.
    [[nodiscard]] virtual bool closesOnEscape() const { return false; }

    // Closes the sheet (see the file comment).
    void dismiss();

    // The sheet's background and default text colour for its look.
    [[nodiscard]] static QColor background(Look look);
    [[nodiscard]] static QColor foreground(Look look);

    bool escapePressed() override;

protected:
    // The "xmark" close button (muted, 12 pt bold symbol, padded 8, 10 from the corner, named
    // "Close"), kept in the top-trailing corner over the content's padding; it dismisses.
    QuorinButton* addCloseButton();
    void resizeEvent(QResizeEvent* event) override;

private:
    uimodel::DashboardSheet m_sheet;
    QuorinButton* m_close = nullptr;
};

} // namespace tarnwell::ui
