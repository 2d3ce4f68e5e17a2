#pragma once
// An agent's short coloured status ("Protected", "Ready to connect", ...): the tone's symbol
// followed by the text, both in the tone's colour, Open Sans Semibold 12. The symbol is always
// drawn; a text too long for the room it gets is cut with "…" rather than pushing the symbol out.
// Used on the Home page's members card, the agent cards and in onboarding.

#include "ui-model/AgentCardPresentation.h"
#include "ui/theme/Brand.h"

#include <QWidget>
#include <string_view>

namespace tarnwell::ui {

class SymbolView;
class TextLabel;

class ToneLabel : public QWidget
{
    Q_OBJECT

public:
    ToneLabel(const QString& text, uimodel::AgentTone tone, QWidget* parent = nullptr);

    // Same text and tone: nothing happens.
    void setText(const QString& text);
    void setTone(uimodel::AgentTone tone);
    [[nodiscard]] QString text() const;
    [[nodiscard]] uimodel::AgentTone tone() const { return m_tone; }

    [[nodiscard]] TextLabel* label() const { return m_label; }
    [[nodiscard]] SymbolView* icon() const { return m_icon; }

    // The tone's symbol: "checkmark.seal.fill", "hourglass", "circle.dashed",
    // "exclamationmark.triangle.fill", "questionmark.circle".
    [[nodiscard]] static std::string_view symbol(uimodel::AgentTone tone);
    // Green when protected, amber while waiting or ready, red for a problem, muted when absent.
    [[nodiscard]] static BrandColor color(uimodel::AgentTone tone);

private:
    uimodel::AgentTone m_tone;
    SymbolView* m_icon;
    TextLabel* m_label;
};

} // namespace tarnwell::ui
