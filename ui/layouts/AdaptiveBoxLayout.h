#pragma once
// A row that becomes a column when it does not fit: the items side by side when their widths in a
// row (plus spacing) fit the width given, otherwise stacked with the same content. In a row an
// item is as wide as it prefers, as wide as it is told, or as wide as the others leave it (it then
// needs a least width, or the row stacks). Hidden items take no room and add no spacing. Heights
// follow height-for-width, so wrapped text inside grows the layout; the layout asks for no least
// height, as the height it takes follows the width (a least height of the stacked items would make
// a scroll area reserve room for the column where the row fits).
//
// The home page's actions, a settings row (its texts, the controls at the trailing edge, under the
// texts when these would be squeezed) and the onboarding steps (a main column and a side panel of a
// fixed width) are such rows. Arrangements that are not keep their own: HomeCardsLayout (two cards
// in a row and the third under them), the report's figures (four in a row or two by two), the
// today strip and an agent's line on the members card (one part goes under the others, which stay
// side by side).

#include <QLayout>
#include <vector>

namespace tarnwell::ui {

class AdaptiveBoxLayout : public QLayout
{
    Q_OBJECT

public:
    // How wide an item is in a row.
    enum class RowWidth
    {
        // Its preferred width (addWidget and addItem without a RowWidth).
        preferred,
        // The width given, whatever it would prefer.
        fixed,
        // What the other items and the spacing leave, shared with any other such item; the width
        // given is the least it takes in a row. In a column it has the full width.
        rest
    };

    AdaptiveBoxLayout(int rowSpacing, int columnSpacing, QWidget* parent = nullptr);
    ~AdaptiveBoxLayout() override;

    using QLayout::addWidget;
    void addWidget(QWidget* widget, RowWidth rowWidth, int width);
    // A layout inside this one (it becomes its child).
    void addLayout(QLayout* layout, RowWidth rowWidth, int width);
    void addItem(QLayoutItem* item, RowWidth rowWidth, int width);

    // In a row the items share the extra width (instead of keeping their preferred widths and
    // leaving it empty) unless an item takes the rest; in a column they take the full width
    // (instead of their width in a row).
    void setFill(bool fill);
    // How items shorter than the row sit in it (default top).
    void setRowAlignment(Qt::Alignment alignment);
    // Whether the items are side by side at this width (the layout's own width, margins included).
    [[nodiscard]] bool fitsInRow(int width) const;
    [[nodiscard]] bool isRow() const { return m_row; }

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

private:
    struct Entry
    {
        QLayoutItem* item;
        RowWidth rowWidth;
        int width;
    };

    [[nodiscard]] std::vector<Entry> visibleEntries() const;
    // The width an entry asks for in a row: its preferred or fixed width, or its least one.
    [[nodiscard]] static int leastRowWidth(const Entry& entry);
    // The narrowest row the items fit in, margins included.
    [[nodiscard]] int rowWidth() const;
    [[nodiscard]] static int itemHeight(QLayoutItem* item, int width);
    // Lays out (or only measures, when `apply` is false) at the given inner rectangle; returns
    // the height used.
    int arrange(const QRect& inner, bool apply) const;

    std::vector<Entry> m_entries;
    int m_rowSpacing;
    int m_columnSpacing;
    bool m_fill = false;
    Qt::Alignment m_rowAlignment = Qt::AlignTop;
    bool m_row = true;
};

} // namespace tarnwell::ui
