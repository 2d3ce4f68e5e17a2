/*
 * Gives sheets their shared behaviour: closing, colours by look and an optional close button in
 * the corner. Closing only changes the UI state; the widget itself is removed by SheetHost when it
 * next syncs.
 */
#include "ui/shell/SheetView.h"

#include "ui/theme/Brand.h"
#include "ui/widgets/QuorinButton.h"

namespace tarnwell::ui {

SheetView::SheetView(uimodel::DashboardSheet sheet, PageContext context, QWidget* parent)
    : DashboardPage(std::move(context), parent), m_sheet(sheet)
{
}

void SheetView::dismiss()
{
    if (ui().sheet() == m_sheet) {
        ui().setSheet(std::nullopt);
    }
}

QColor SheetView::background(Look look)
{
    return look == Look::strike ? QColor(35, 29, 25) : Brand::cream();
}

QColor SheetView::foreground(Look look)
{
    return look == Look::strike ? Brand::strikeInk() : Brand::ink();
}

bool SheetView::escapePressed()
{
    if (!closesOnEscape()) {
        return false;
    }
    dismiss();
    return true;
}

QuorinButton* SheetView::addCloseButton()
{
    // A second call returns the same button, so there is one connection to dismiss().
    if (m_close != nullptr) {
        return m_close;
    }
    m_close = new QuorinButton(QuorinButton::Style::plain, QString(), this);
    m_close->setSymbol("xmark");
    m_close->setSymbolSize(12);
    m_close->setTextColor(BrandColor::muted);
    m_close->setPadding(8, 8);
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &QAbstractButton::clicked, this, &SheetView::dismiss);
    m_close->adjustSize();
    m_close->raise();
    return m_close;
}

void SheetView::resizeEvent(QResizeEvent* event)
{
    DashboardPage::resizeEvent(event);
    if (m_close != nullptr) {
        m_close->adjustSize();
        // No layout holds the button, so each resize places it by hand: in a sheet 480 wide, a
        // button 28 wide goes to x = 480 - 28 - 10 = 442.
        m_close->move(width() - m_close->width() - 10, 10);
        m_close->raise();
    }
}

} // namespace tarnwell::ui
