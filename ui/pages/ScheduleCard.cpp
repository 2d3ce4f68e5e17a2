/*
 * Lays out the card and keeps its controls' visibility in step with the switch. A user's flip is
 * only passed on as switchRequested, and the controls show or hide once the owner answers with
 * setOn. The owner therefore decides whether a flip holds.
 */
#include "ui/pages/ScheduleCard.h"

#include "ui/theme/Typeface.h"
#include "ui/widgets/SwitchButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

ScheduleCard::ScheduleCard(const QString& title, std::string_view symbol, const QString& switchName,
                           QWidget* parent)
    : CardFrame(parent), m_title(new TextLabel(title, Typeface::heading(20), BrandColor::ink, this)),
      m_switch(new SwitchButton(switchName, this)), m_content(new QWidget(this))
{
    m_title->setHeading(true);
    m_title->setMaximumLines(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(8);
    heading->addWidget(new SymbolView(symbol, 17, BrandColor::red, this), 0, Qt::AlignVCenter);
    heading->addWidget(m_title, 0, Qt::AlignVCenter);
    heading->addStretch(1);
    heading->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(heading);
    column->addWidget(m_content);

    connect(m_switch, &SwitchButton::switchRequested, this, &ScheduleCard::switchRequested);
}

// Switch and container take the same value here, so isOn, which asks only the switch, also tells
// whether the controls are meant to show.
void ScheduleCard::setOn(bool on)
{
    m_switch->setOn(on);
    m_content->setVisible(on);
}

bool ScheduleCard::isOn() const
{
    return m_switch->isOn();
}

} // namespace tarnwell::ui
