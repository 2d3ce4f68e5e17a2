#pragma once
// The frame of the Home page's cards: the card look, a heading (title, red symbol and a trailing
// link), a rule, then the card's own body. A card is never narrower than its minimum width (nor,
// when there is room, than its heading) and grows to fill its share of the row.

#include "ui/widgets/CardFrame.h"

#include <string_view>

class QVBoxLayout;

namespace tarnwell::ui {

class CardHeading;
class LinkButton;

class HomeCard : public CardFrame
{
    Q_OBJECT

public:
    HomeCard(const QString& title, std::string_view symbol, const QString& link, int minimumWidth,
             QWidget* parent = nullptr);

    [[nodiscard]] CardHeading* heading() const { return m_heading; }
    [[nodiscard]] LinkButton* link() const { return m_link; }

    // The card's minimum width, or its heading's full width when that is more: a heading is
    // never cut while the window leaves room for it.
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    // Where the card puts its content, under the rule.
    [[nodiscard]] QVBoxLayout* body() const { return m_body; }

private:
    LinkButton* m_link;
    CardHeading* m_heading;
    QVBoxLayout* m_body;
    int m_minimumWidth;
};

} // namespace tarnwell::ui
