#pragma once
// A row that becomes a column when it does not fit: the items side by side at their preferred
// widths when those (plus spacing) fit the width given, otherwise stacked with the same content.
// Hidden items take no room and add no spacing. Heights follow height-for-width, so wrapped
// text inside grows the layout.

#include <QLayout>
#include <vector>

namespace tarnwell::ui {

class AdaptiveBoxLayout : public QLayout
{
    Q_OBJECT

public:
    AdaptiveBoxLayout(int rowSpacing, int columnSpacing, QWidget* parent = nullptr);
    ~AdaptiveBoxLayout() override;

    // In a row the items share the extra width (instead of keeping their preferred widths and
    // leaving it empty); in a column they take the full width (instead of their preferred one).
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
    void invalidate() override;

private:
    [[nodiscard]] std::vector<QLayoutItem*> visibleItems() const;
    [[nodiscard]] int rowWidth() const;
    [[nodiscard]] static int itemHeight(QLayoutItem* item, int width);
    // Lays out (or only measures, when `apply` is false) at the given inner rectangle; returns
    // the height used.
    int arrange(const QRect& inner, bool apply) const;

    std::vector<QLayoutItem*> m_items;
    int m_rowSpacing;
    int m_columnSpacing;
    bool m_fill = false;
    Qt::Alignment m_rowAlignment = Qt::AlignTop;
    bool m_row = true;
};

} // namespace tarnwell::ui
