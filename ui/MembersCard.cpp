/*
 * Builds the card once and afterwards only refreshes it. The constructor lays out one line per
 * agent (symbol, name, tone label), then a hint and a connect button, and keeps the tone labels in
 * m_tones under the agent's numeric value. setModel() works out each agent's status from the
 * snapshot, writes it into the stored label, and shows the hint and the button while no agent is
 * protected.
 */
#include "ui/MembersCard.h"

#include "ui/LinkButton.h"
#include "ui/QuorinButton.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/ToneLabel.h"
#include "ui/Typeface.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

using uimodel::AgentCardPresentation;
using uimodel::AgentID;
using uimodel::AgentTone;

MembersCard::MembersCard(QWidget* parent)
    : HomeCard(QStringLiteral("Quorin members"), "person.2", QStringLiteral("Manage"), minimumCardWidth,
               parent)
{
    setObjectName(QStringLiteral("membersCard"));
    link()->setAccessibleName(QStringLiteral("Manage agents"));
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    for (AgentID agent : uimodel::allAgentIDs) {
        auto* line = new QWidget(content);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* symbol = new SymbolView(uimodel::symbol(agent), 13, BrandColor::red, line);
        symbol->setColumnWidth(18);
        auto* name = new TextLabel(QString::fromUtf8(uimodel::name(agent)), Typeface::strong(13),
                                   BrandColor::ink, line);
        auto* tone = new ToneLabel(QString(), AgentTone::absent, line);
        row->addWidget(symbol, 0, Qt::AlignVCenter);
        row->addWidget(name, 0, Qt::AlignVCenter);
        // The stretch takes the spare width, which holds the name at the left and the tone label
        // at the right edge.
        row->addStretch(1);
        // The tone label keeps to its text's width and gives way (eliding) before the name does.
        row->addWidget(tone, 0, Qt::AlignVCenter);
        tone->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        column->addWidget(line);
        // The slot is the agent's numeric value, the same index toneLabel() reads, so both must
        // change together.
        m_tones[static_cast<std::size_t>(agent)] = tone;
    }
    m_hint =
        new TextLabel(QStringLiteral("Connect an agent so new prompts and tool calls follow your schedule."),
                      Typeface::caption(12), BrandColor::muted, content);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    m_connect = new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Connect agents"), content);
    column->addWidget(m_connect, 0, Qt::AlignLeft);
    body()->addWidget(content);
}

// The id is not range-checked: it must be one of allAgentIDs, since the constructor fills just
// those slots.
ToneLabel* MembersCard::toneLabel(AgentID agent) const
{
    return m_tones[static_cast<std::size_t>(agent)];
}

void MembersCard::setModel(const uimodel::DashboardModel& model)
{
    bool anyProtected = false;
    for (AgentID agent : uimodel::allAgentIDs) {
        const AgentCardPresentation card(agent, model);
        ToneLabel* tone = toneLabel(agent);
        tone->setText(QString::fromStdString(card.status));
        tone->setTone(card.tone);
        // One protected agent is enough: absent, protected, absent gives true, and the hint and
        // button go.
        anyProtected = anyProtected || card.tone == AgentTone::protected_;
    }
    m_hint->setVisible(!anyProtected);
    m_connect->setVisible(!anyProtected);
}

} // namespace tarnwell::ui
