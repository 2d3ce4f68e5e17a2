/*
 * Builds one line per agent and, below them, a hint and a connect button that show only while no
 * agent is protected. The constructor makes everything once and stores each status label under its
 * agent's enum value; setModel later looks the labels up by that index and changes their text and
 * tone in place. Each line places its own parts without a Qt layout, because the status moves
 * under the name when the two do not fit side by side. Its size hints, its height for a width and
 * its resize handler share one test for that.
 */
#include "ui/pages/MembersCard.h"

#include "ui/theme/Typeface.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"
#include "ui/widgets/ToneLabel.h"

#include <QVBoxLayout>

namespace tarnwell::ui {

using uimodel::AgentCardPresentation;
using uimodel::AgentID;
using uimodel::AgentTone;

namespace {

// Each symbol gets this width whatever its glyph, so the names line up: they start at 18 + 10 =
// 28.
constexpr int symbolWidth = 18;
constexpr int spacing = 10;
constexpr int stackedGap = 4;

// One agent's line: its symbol, its name and, at the trailing edge, its status. When the status
// does not fit beside the name, it goes under the name rather than being cut ("Restart Claude C…"
// would hide what to do).
class MemberLine final : public QWidget
{
public:
    // The parts arrive without a parent and are adopted here, so the line owns them and Qt deletes
    // them with it.
    MemberLine(SymbolView* symbol, TextLabel* name, ToneLabel* tone, QWidget* parent)
        : QWidget(parent), m_symbol(symbol), m_name(name), m_tone(tone)
    {
        for (QWidget* part : std::initializer_list<QWidget*>{symbol, name, tone}) {
            part->setParent(this);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Asks for the one-row form. A name 60 wide and a status 80 wide give 28 + 60 + 10 + 80 = 178,
    // the smallest width at which stacked() is false.
    [[nodiscard]] QSize sizeHint() const override
    {
        return {nameLeft() + m_name->sizeHint().width() + spacing + m_tone->sizeHint().width(), rowHeight()};
    }
    [[nodiscard]] QSize minimumSizeHint() const override
    {
        // Low enough to let the line shrink into its stacked form. The height given is that of one
        // row; the taller stacked height is reported through heightForWidth.
        return {nameLeft() + std::min(m_name->sizeHint().width(), m_tone->minimumSizeHint().width()),
                rowHeight()};
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        // Must agree with resizeEvent on when to stack, or the line would get the height of one
        // form and be laid out in the other.
        return stacked(width) ? nameHeight() + stackedGap + m_tone->sizeHint().height() : rowHeight();
    }
    // Whether the status stands under the name at the current width.
    [[nodiscard]] bool isStacked() const { return stacked(width()); }

protected:
    void resizeEvent(QResizeEvent* /*event*/) override
    {
        // Both widths are capped at the room right of the symbol, so a long text is narrowed
        // instead of running past the line's edge.
        const int nameWidth = std::min(m_name->sizeHint().width(), width() - nameLeft());
        const int toneWidth = std::min(m_tone->sizeHint().width(), width() - nameLeft());
        const int toneHeight = m_tone->sizeHint().height();
        if (stacked(width())) {
            m_symbol->setGeometry(0, 0, symbolWidth, nameHeight());
            m_name->setGeometry(nameLeft(), 0, nameWidth, nameHeight());
            m_tone->setGeometry(nameLeft(), nameHeight() + stackedGap, toneWidth, toneHeight);
            return;
        }
        const int row = height();
        m_symbol->setGeometry(0, 0, symbolWidth, row);
        // Name and status are centred separately, since their heights can differ.
        m_name->setGeometry(nameLeft(), (row - nameHeight()) / 2, nameWidth, nameHeight());
        m_tone->setGeometry(width() - toneWidth, (row - toneHeight) / 2, toneWidth, toneHeight);
    }

private:
    [[nodiscard]] static int nameLeft() { return symbolWidth + spacing; }
    [[nodiscard]] int nameHeight() const { return m_name->sizeHint().height(); }
    [[nodiscard]] int rowHeight() const { return std::max(nameHeight(), m_tone->sizeHint().height()); }
    [[nodiscard]] bool stacked(int width) const
    {
        // A width equal to the sum still counts as fitting.
        return nameLeft() + m_name->sizeHint().width() + spacing + m_tone->sizeHint().width() > width;
    }

    SymbolView* m_symbol;
    TextLabel* m_name;
    ToneLabel* m_tone;
};

} // namespace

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
        auto* symbol = new SymbolView(uimodel::symbol(agent), 13, BrandColor::red);
        symbol->setColumnWidth(symbolWidth);
        auto* name =
            new TextLabel(QString::fromUtf8(uimodel::name(agent)), Typeface::strong(13), BrandColor::ink);
        // Starts empty and absent; the first setModel gives it the agent's real status.
        auto* tone = new ToneLabel(QString(), AgentTone::absent);
        auto* line = new MemberLine(symbol, name, tone, content);
        line->setObjectName(QString::fromUtf8(uimodel::rawValue(agent)) + QStringLiteral("Line"));
        column->addWidget(line);
        // The enum value is the index and operator[] does not check it, so the agents' values must
        // stay within the two entries of m_tones.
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
        // One protected agent is enough to hide both the hint and the button.
        anyProtected = anyProtected || card.tone == AgentTone::protected_;
    }
    m_hint->setVisible(!anyProtected);
    m_connect->setVisible(!anyProtected);
}

} // namespace tarnwell::ui
