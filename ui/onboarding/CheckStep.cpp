/*
 * Creates all labels empty in the constructor and fills them in setModel, which can run again for
 * every new model without rebuilding widgets. The main column has a block for each agent followed
 * by the setup check; the panel has a fixed number of summary rows, shown or hidden to match the
 * schedule. The label arrays tie the two halves together: both index them by the agent's enum
 * value or by the row number.
 */
#include "ui/onboarding/CheckStep.h"

#include "ui-model/AgentCardPresentation.h"
#include "ui-model/ScheduleSummary.h"
#include "ui/layouts/AdaptiveBoxLayout.h"
#include "ui/onboarding/AsidePanel.h"
#include "ui/pages/SetupCheck.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

using uimodel::AgentID;

namespace {

// The columns stand side by side from 400 + 36 + 290 = 726 pixels inside the layout's margins;
// below that the panel goes under. At 900 the main column gets 900 - 36 - 290 = 574.
constexpr int mainMinimum = 400;
constexpr int panelWidth = 290;
constexpr int columnGap = 36;

QString agentName(AgentID agent)
{
    // A string view need not end in a null character, so its length is passed along.
    const std::string_view name = uimodel::name(agent);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

CheckStep::CheckStep(QWidget* parent) : QWidget(parent), m_setupCheck(new SetupCheck(this))
{
    auto* main = new QWidget(this);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (AgentID agent : uimodel::allAgentIDs) {
        // The enum value is the array index, here and in the accessors and setModel, so each
        // agent's value must stay within both label arrays.
        const auto index = static_cast<std::size_t>(agent);
        auto* block = new QVBoxLayout;
        block->setContentsMargins(0, 0, 0, 0);
        block->setSpacing(6);
        auto* heading = new QHBoxLayout;
        heading->setContentsMargins(0, 0, 0, 0);
        heading->setSpacing(12);
        auto* name = new TextLabel(agentName(agent), Typeface::heading(22), BrandColor::ink, main);
        name->setHeading(true);
        heading->addWidget(name, 0, Qt::AlignVCenter);
        heading->addStretch(1);
        // Empty text and the absent tone are placeholders until the first setModel.
        m_tones[index] = new ToneLabel(QString(), uimodel::AgentTone::absent, main);
        heading->addWidget(m_tones[index], 0, Qt::AlignVCenter);
        block->addLayout(heading);
        m_explanations[index] = new TextLabel(QString(), Typeface::body(13), BrandColor::muted, main);
        m_explanations[index]->setWordWrap(true);
        m_explanations[index]->setLineSpacing(2);
        block->addWidget(m_explanations[index]);
        column->addLayout(block);
        column->addWidget(new Divider(main));
    }
    // The check was created under this step, before the main column existed. It moves to the
    // column that lays it out.
    m_setupCheck->setParent(main);
    column->addWidget(m_setupCheck);
    column->addStretch(1);

    auto* panel = new AsidePanel(this);
    auto* aside = new QVBoxLayout(panel);
    aside->setContentsMargins(22, 22, 22, 22);
    aside->setSpacing(0);
    auto* title =
        new TextLabel(QStringLiteral("Your agreement"), Typeface::display(28), BrandColor::ink, panel);
    title->setHeading(true);
    aside->addWidget(title);
    aside->addSpacing(8);
    for (std::size_t i = 0; i < summaryRows; ++i) {
        // Each row has its own widget holding both labels and their padding, so setModel can hide
        // them together.
        auto* row = new QWidget(panel);
        auto* rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 9, 0, 9);
        rowLayout->setSpacing(3);
        m_rowTitles[i] = new TextLabel(QString(), Typeface::caption(12), BrandColor::muted, row);
        m_rowValues[i] = new TextLabel(QString(), Typeface::strong(14), BrandColor::ink, row);
        m_rowValues[i]->setWordWrap(true);
        rowLayout->addWidget(m_rowTitles[i]);
        rowLayout->addWidget(m_rowValues[i]);
        aside->addWidget(row);
        aside->addWidget(new Divider(panel));
    }
    aside->addStretch(1);

    // The main column beside the panel, or the panel under it at the full width.
    m_columns = new AdaptiveBoxLayout(columnGap, columnGap, this);
    m_columns->setFill(true);
    m_columns->addWidget(main, AdaptiveBoxLayout::RowWidth::rest, mainMinimum);
    m_columns->addWidget(panel, AdaptiveBoxLayout::RowWidth::fixed, panelWidth);
}

ToneLabel* CheckStep::toneLabel(AgentID agent) const
{
    return m_tones[static_cast<std::size_t>(agent)];
}

TextLabel* CheckStep::explanation(AgentID agent) const
{
    return m_explanations[static_cast<std::size_t>(agent)];
}

void CheckStep::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    for (AgentID agent : uimodel::allAgentIDs) {
        const auto index = static_cast<std::size_t>(agent);
        const uimodel::AgentCardPresentation card(agent, model);
        m_tones[index]->setText(QString::fromStdString(card.status));
        m_tones[index]->setTone(card.tone);
        // Only the explanation is replaced for an agent that is not installed; its status and tone
        // still come from the card.
        m_explanations[index]->setText(model.integration.agent(agent).installed
                                           ? QString::fromStdString(card.explanation)
                                           : QStringLiteral("You can connect this agent later from Agents."));
    }
    m_setupCheck->setModel(model, actions);

    const uimodel::ScheduleSummary summary(model.schedule, model.locale, model.calendar);
    const auto& rows = summary.rows();
    for (std::size_t i = 0; i < summaryRows; ++i) {
        // The summary may have fewer rows than there are labels, so the index is checked before
        // reading. With two summary rows, indexes 0 and 1 are filled, and the rest are cleared and
        // hidden. Summary rows beyond summaryRows are not shown.
        const bool present = i < rows.size();
        m_rowTitles[i]->setText(present ? QString::fromStdString(rows[i].title) : QString());
        m_rowValues[i]->setText(present ? QString::fromStdString(rows[i].value) : QString());
        // The title's parent is the row widget from the constructor, so this hides the value and
        // the padding too. A later model with more rows shows it again.
        m_rowTitles[i]->parentWidget()->setVisible(present);
    }
}

} // namespace tarnwell::ui
