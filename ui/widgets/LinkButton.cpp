#include "ui/widgets/LinkButton.h"

#include "ui/theme/Typeface.h"

namespace tarnwell::ui {

LinkButton::LinkButton(const QString& title, QWidget* parent) : QuorinButton(Style::plain, title, parent)
{
    setLabelFont(Typeface::strong(13));
    setTextColor(BrandColor::red);
    setTrailingSymbol("arrow.right");
    setSymbolSize(11);
    // A little room around the label so the focus ring does not touch the text.
    setPadding(2, 2);
}

} // namespace tarnwell::ui
