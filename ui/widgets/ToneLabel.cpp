/*
 * Shows an agent tone as a symbol and a text side by side, with two static switches turning the
 * tone into a symbol name and a colour. The constructor and setTone both take their values from
 * these switches, so symbol and text change colour together.
 */
#include "ui/widgets/ToneLabel.h"

#include "ui/theme/Typeface.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>

namespace tarnwell::ui {

using uimodel::AgentTone;

std::string_view ToneLabel::symbol(AgentTone tone)
{
    switch (tone) {
    case AgentTone::protected_:
        return "checkmark.seal.fill";
    case AgentTone::waiting:
        return "hourglass";
    case AgentTone::ready:
        return "circle.dashed";
    case AgentTone::problem:
        return "exclamationmark.triangle.fill";
    case AgentTone::absent:
        return "questionmark.circle";
    }
    // Reached only by a value outside the enumerators above, which then looks like absent.
    return "questionmark.circle";
}

BrandColor ToneLabel::color(AgentTone tone)
{
    switch (tone) {
    case AgentTone::protected_:
        return BrandColor::green;
    case AgentTone::waiting:
    case AgentTone::ready:
        return BrandColor::amber;
    case AgentTone::problem:
        return BrandColor::red;
    case AgentTone::absent:
        return BrandColor::muted;
    }
    return BrandColor::muted;
}

ToneLabel::ToneLabel(const QString& text, AgentTone tone, QWidget* parent)
    : QWidget(parent), m_tone(tone), m_icon(new SymbolView(symbol(tone), 12, color(tone), this)),
      m_label(new TextLabel(text, Typeface::strong(12), color(tone), this))
{
    // One line; a narrow slot elides the text and keeps the symbol whole.
    m_label->setMaximumLines(1);
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // Stretch 1 against the symbol's 0 hands spare width to the text.
    row->addWidget(m_label, 1, Qt::AlignVCenter);
}

void ToneLabel::setText(const QString& text)
{
    m_label->setText(text);
}

QString ToneLabel::text() const
{
    return m_label->text();
}

void ToneLabel::setTone(AgentTone tone)
{
    // Compares with the stored tone only, so a colour set directly through label() or icon() stays
    // until the tone really changes.
    if (tone == m_tone) {
        return;
    }
    m_tone = tone;
    // From waiting to ready only the symbol differs, "hourglass" to "circle.dashed"; both are
    // amber.
    m_icon->setSymbol(symbol(tone));
    m_icon->setColor(color(tone));
    m_label->setColor(color(tone));
}

} // namespace tarnwell::ui
