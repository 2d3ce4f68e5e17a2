/*
 * Shows the policy engine's self-test as a card whose result line and button follow the latest
 * snapshot. setModel keeps the action table and refreshes the card; a click only sends the verify
 * command through that table, and its outcome appears with a later setModel.
 */
#include "ui/pages/SetupCheck.h"

#include "ui/theme/Typeface.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

namespace {

// These texts are read with fromUtf8 because they may hold characters beyond ASCII, such as the
// curly apostrophe in the passed text.
constexpr const char* untestedText =
    "Tests allowing and blocking in isolation. Agent connections are confirmed separately above.";
constexpr const char* passedText =
    "Engine test passed. Check each agent’s status above to confirm its connection.";
constexpr const char* failedText = "Engine test failed. Reconnect your agents, then test again.";

} // namespace

SetupCheck::SetupCheck(QWidget* parent)
    : CardFrame(parent), m_title(new TextLabel(QStringLiteral("Test policy engine"), Typeface::heading(20),
                                               BrandColor::ink, this)),
      m_resultSymbol(new SymbolView("checkmark.seal.fill", 13, BrandColor::green, this)),
      m_result(
          new TextLabel(QString::fromUtf8(untestedText), Typeface::caption(13), BrandColor::muted, this)),
      m_button(new QuorinButton(QuorinButton::Style::secondary, QStringLiteral("Run test"), this))
{
    m_title->setHeading(true);
    m_title->setWordWrap(true);
    m_result->setWordWrap(true);
    // There is nothing to mark before a first result, and a hidden symbol leaves no gap in front
    // of the text.
    m_resultSymbol->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(16);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_title);
    auto* resultRow = new QHBoxLayout;
    resultRow->setContentsMargins(0, 0, 0, 0);
    resultRow->setSpacing(6);
    resultRow->addWidget(m_resultSymbol, 0, Qt::AlignTop);
    // The text takes the remaining width and wraps within it, while the symbol stays level with
    // its top.
    resultRow->addWidget(m_result, 1);
    column->addLayout(resultRow);
    row->addLayout(column, 1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    connect(m_button, &QAbstractButton::clicked, this, &SetupCheck::runTest);
}

void SetupCheck::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    m_actions = actions;
    const uimodel::IntegrationInfo& integration = model.integration;
    const auto& selfTest = integration.selfTest;
    // No result is a state of its own, distinct from a failed test. Text, font and colour are all
    // put back here, because the label still holds what an earlier result gave it.
    if (!selfTest) {
        m_resultSymbol->hide();
        m_result->setText(QString::fromUtf8(untestedText));
        m_result->setFont(Typeface::caption(13));
        m_result->setColor(BrandColor::muted);
    } else {
        const bool passed = selfTest->passed;
        const BrandColor color = passed ? BrandColor::green : BrandColor::red;
        m_resultSymbol->setSymbol(passed ? "checkmark.seal.fill" : "xmark.octagon.fill");
        m_resultSymbol->setColor(color);
        m_resultSymbol->show();
        m_result->setText(QString::fromUtf8(passed ? passedText : failedText));
        m_result->setFont(Typeface::strong(13));
        m_result->setColor(color);
    }
    m_button->setLabel(selfTest ? QStringLiteral("Test again") : QStringLiteral("Run test"));
    // Both conditions must hold. With the script present but a command running, the button is
    // disabled and has no tooltip, since the tooltip explains only the missing script.
    m_button->setEnabled(!integration.busy && integration.runtimeScriptExists);
    m_button->setToolTip(integration.runtimeScriptExists ? QString()
                                                         : QStringLiteral("Connect an agent first"));
}

void SetupCheck::runTest()
{
    m_actions.integration(core::EngineCommand::verify, {});
}

} // namespace tarnwell::ui
