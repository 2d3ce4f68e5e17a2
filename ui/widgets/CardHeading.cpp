/*
 * Builds the whole row in the constructor; setTitle is the one later change the class offers. The
 * symbol and the trailing control are optional, and their members stay null when absent, so
 * callers of symbol() and trailing() must allow for that.
 */
#include "ui/widgets/CardHeading.h"

#include "ui/theme/Typeface.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>

namespace tarnwell::ui {

CardHeading::CardHeading(const QString& title, std::string_view symbol, QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_title(new TextLabel(title, Typeface::heading(21), BrandColor::ink, this))
{
    m_title->setHeading(true);
    m_title->setMaximumLines(1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(8);
    if (!symbol.empty()) {
        m_symbol = new SymbolView(symbol, 13, BrandColor::red, this);
        row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    // Takes the spare width, which pushes a trailing control to the far edge.
    row->addStretch(1);
    if (trailing != nullptr) {
        m_trailing = trailing;
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
}

void CardHeading::setTitle(const QString& title)
{
    m_title->setText(title);
}

} // namespace tarnwell::ui
