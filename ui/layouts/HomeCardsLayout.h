#pragma once
// The Home page's three cards: one row (agreement, members, pins) when their preferred widths and
// the spacing fit, otherwise agreement and members side by side with pins under them at full
// width. Cards share a row's width evenly, whatever they show, but never get less than their
// minimum width; each keeps its own height, top-aligned.

#include <QLayout>
#include <array>

namespace tarnwell::ui {

class HomeCardsLayout : public QLayout
{
    Q_OBJECT

public:
    static constexpr int spacing = 20;

    // The three cards in reading order; the layout does not own them.
    HomeCardsLayout(QWidget* agreement, QWidget* members, QWidget* pins, QWidget* parent);
    ~HomeCardsLayout() override;

    // Whether all three cards stand in one row at this width.
    [[nodiscard]] bool fitsInRow(int width) const;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    // The three cards' preferred widths with the spacing: the narrowest row they fit in.
    [[nodiscard]] int rowWidth() const;
    // Lays the cards out in `rect` (or only measures, when `apply` is false); returns the height.
    int arrange(const QRect& rect, bool apply) const;

    std::array<QLayoutItem*, 3> m_items{};
    // Measurements kept until the cards change (invalidate): the page's layouts ask for them many
    // times while they settle, and each asks every card and its text again.
    mutable int m_preferredWidth = -1;
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = -1;
};

} // namespace tarnwell::ui
