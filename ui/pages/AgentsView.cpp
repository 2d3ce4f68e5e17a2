/*
 * Lays out the page once and passes each snapshot on to its parts. From top to bottom these are
 * the header with the scan button, two notices, a card for each agent, the setup check and the
 * folded launcher section. The page holds no engine state itself: setModel derives the notices
 * from the integration data, gives the scan button, the cards and the setup check the model data
 * with the actions, and rewrites the launcher command for the current data folder.
 */
#include "ui/pages/AgentsView.h"

#include "core/Shell.h"
#include "ui-model/AgentCardPresentation.h"
#include "ui/pages/AgentCard.h"
#include "ui/pages/SetupCheck.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Disclosure.h"
#include "ui/widgets/Notice.h"
#include "ui/widgets/PageHeader.h"
#include "ui/widgets/ScanButton.h"
#include "ui/widgets/SelectableLabel.h"
#include "ui/widgets/TextLabel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnwell::ui {

namespace {

constexpr const char* warningSymbol = "exclamationmark.triangle.fill";

// The launcher command's dark plate: fixed colours, the same in both appearances.
class CommandPlate final : public QWidget
{
public:
    explicit CommandPlate(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(37, 37, 31));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

// Takes the system's fixed-width font but replaces its default size, which is set per desktop,
// with an exact pixel size.
QFont monospace(int pixels)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// The command label stays null in the initializer list because its parent, the dark plate, is only
// created in the body.
AgentsView::AgentsView(PageContext context, QWidget* parent)
    : DashboardPage(std::move(context), parent),
      m_header(new PageHeader(QStringLiteral("Quorin members"),
                              QStringLiteral("Connect once. Each card shows whether your agent is actually "
                                             "checking in."),
                              {}, this)),
      m_scan(new ScanButton(this)), m_stateNotice(new Notice(QString(), warningSymbol, this)),
      m_errorNotice(new Notice(QString(), warningSymbol, this)), m_setupCheck(new SetupCheck(this)),
      m_launcher(new Disclosure(QStringLiteral("Older Codex version? Use the guarded launcher"),
                                Typeface::strong(13), BrandColor::ink, this)),
      m_command(nullptr)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_header, 1);
    top->addWidget(m_scan, 0, Qt::AlignTop);
    column->addLayout(top);

    // Both notices start without text, so they stay hidden until setModel has something to say.
    m_stateNotice->hide();
    m_errorNotice->hide();
    column->addWidget(m_stateNotice);
    column->addWidget(m_errorNotice);

    // The agent's enum value is the index into the card array, here and in card(). The array has
    // two slots, so the listed IDs must have the values 0 and 1; a third agent needs a larger
    // array.
    for (uimodel::AgentID agent : uimodel::allAgentIDs) {
        auto* card = new AgentCard(agent, this);
        m_cards[static_cast<std::size_t>(agent)] = card;
        column->addWidget(card);
    }
    column->addWidget(m_setupCheck);

    // The launcher, for Codex versions that run no hooks.
    auto* launcherBody = new QWidget;
    auto* body = new QVBoxLayout(launcherBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    auto* explanation = new TextLabel(QStringLiteral("For Codex versions without hooks, this checks the "
                                                     "schedule once at launch. Prompts and tool calls "
                                                     "inside the session aren’t checked."),
                                      Typeface::caption(13), BrandColor::muted, launcherBody);
    explanation->setWordWrap(true);
    body->addWidget(explanation);
    auto* plate = new CommandPlate(launcherBody);
    auto* plateLayout = new QVBoxLayout(plate);
    plateLayout->setContentsMargins(10, 10, 10, 10);
    // This folder is only a starting text; setModel replaces it with the platform's real data
    // path.
    m_command = new SelectableLabel(QString::fromStdString(launcherCommand("~/.config/tarnwell")),
                                    monospace(12), BrandColor::ink, plate);
    // The plate behind does not follow the appearance, so the text must not either. This light
    // colour replaces the ink given above.
    m_command->setFixedColor(QColor(229, 215, 183));
    m_command->setAccessibleDescription(QStringLiteral("Launcher command"));
    plateLayout->addWidget(m_command);
    body->addWidget(plate);
    m_launcher->setContent(launcherBody, 8);
    column->addSpacing(4);
    column->addWidget(m_launcher);
    // Takes up the leftover height, so the cards are not pulled apart in a tall window.
    column->addStretch(1);
}

QString AgentsView::errorText(const std::string& error)
{
    QString text = QString::fromStdString(error);
    // Trimming serves only the test: a message of spaces or line breaks counts as empty and gets
    // the fallback, while a real message keeps its text unchanged.
    if (text.trimmed().isEmpty()) {
        text = QStringLiteral("The last engine command failed without a message.");
    }
    return text + QStringLiteral(" Choose Scan again to retry.");
}

// Builds the command in one of three shapes. "~" gives "~/tarnwell run -- codex"; "~/My Data"
// keeps "~/" bare and quotes "My Data/tarnwell"; a path such as "/opt/data" is passed to the
// quoting whole.
std::string AgentsView::launcherCommand(std::string_view dataPath)
{
    constexpr std::string_view suffix = " run -- codex";
    // A lone "~" does not start with "~/", so without this case it would reach the last line, and
    // a shell does not expand a quoted "~".
    if (dataPath == "~") {
        return "~/tarnwell" + std::string(suffix);
    }
    if (dataPath.starts_with("~/")) {
        return "~/" + core::Shell::quote(std::string(dataPath.substr(2)) + "/tarnwell") + std::string(suffix);
    }
    // Folder and program name are quoted as one piece, so a space in the folder cannot split the
    // path into two words.
    return core::Shell::quote(std::string(dataPath) + "/tarnwell") + std::string(suffix);
}

void AgentsView::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    const uimodel::IntegrationInfo& integration = model.integration;
    m_scan->setModel(integration, actions);

    // An empty validity does not equal false, so the notice waits for a definite result. It also
    // needs a reason to show; without one the notice stays hidden, though the cards still block
    // connecting.
    const bool invalidState = integration.stateValid == false && integration.reason.has_value();
    m_stateNotice->setVisible(invalidState);
    m_stateNotice->setText(QString::fromStdString(integration.reason.value_or(std::string())));
    m_errorNotice->setVisible(integration.error.has_value());
    if (integration.error) {
        m_errorNotice->setText(errorText(*integration.error));
    }

    // Each presentation is a temporary that ends with the call, so a card must copy what it needs
    // from it and keep no reference.
    for (uimodel::AgentID agent : uimodel::allAgentIDs) {
        card(agent)->setModel(uimodel::AgentCardPresentation(agent, model), integration.agent(agent), model,
                              actions);
    }
    m_setupCheck->setModel(model, actions);
    m_command->setText(QString::fromStdString(launcherCommand(model.platform.dataPath)));
}

// Makes no busy check of its own and leaves the decision to the scan button, which received the
// integration data in setModel.
void AgentsView::refreshRequested()
{
    m_scan->scan();
}

} // namespace tarnwell::ui
