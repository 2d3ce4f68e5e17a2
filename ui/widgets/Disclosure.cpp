/*
 * The toggle button's checked state is the only record of being open. setExpanded just checks the
 * button; its toggled signal then runs sync, which brings the chevron, the accessible state and
 * the content's visibility into line before expandedChanged goes out. setContent runs sync too, so
 * content added late follows the state already set.
 */
#include "ui/widgets/Disclosure.h"

#include "ui/widgets/Accessibility.h"
#include "ui/widgets/QuorinButton.h"

#include <QVBoxLayout>

namespace tarnwell::ui {

Disclosure::Disclosure(const QString& title, const QFont& font, BrandColor color, QWidget* parent)
    : QWidget(parent), m_toggle(new QuorinButton(QuorinButton::Style::plain, title, this)),
      m_column(new QVBoxLayout(this))
{
    m_toggle->setCheckable(true);
    m_toggle->setLabelFont(font);
    m_toggle->setTextColor(color);
    // A font sized in points reports a pixel size of -1, and the chevron then falls back to 13.
    m_toggle->setSymbolSize(font.pixelSize() > 0 ? font.pixelSize() : 13);
    m_toggle->setSymbol("chevron.right");
    setAccessibleExpanded(m_toggle, false);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_toggle, 0, Qt::AlignLeft);
    // toggled fires only on a change, so setExpanded with the current state emits nothing.
    connect(m_toggle, &QAbstractButton::toggled, this, [this](bool expanded) {
        sync();
        emit expandedChanged(expanded);
    });
}

void Disclosure::setContent(QWidget* content, int topPadding)
{
    if (m_content != nullptr) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    content->setParent(this);
    // The layout holds just the toggle and the content, so its spacing is the gap between them.
    m_column->setSpacing(topPadding);
    m_column->addWidget(content);
    sync();
}

bool Disclosure::isExpanded() const
{
    return m_toggle->isChecked();
}

void Disclosure::setExpanded(bool expanded)
{
    m_toggle->setChecked(expanded);
}

void Disclosure::sync()
{
    const bool expanded = m_toggle->isChecked();
    m_toggle->setSymbol(expanded ? "chevron.down" : "chevron.right");
    setAccessibleExpanded(m_toggle, expanded);
    if (m_content != nullptr) {
        m_content->setVisible(expanded);
    }
}

} // namespace tarnwell::ui
