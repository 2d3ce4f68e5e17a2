#pragma once
// A main column and a side panel of a fixed width, side by side and aligned to the top, as the
// onboarding steps show them; when the width cannot give the main column its least width beside
// the panel, the panel goes under the main column and both take the full width. Heights follow
// height-for-width, so wrapped text grows the layout. Holds exactly the two widgets it is given.

#include <QLayout>

namespace tarnwell::ui {

class SideBySideLayout : public QLayout
{
    Q_OBJECT

public:
    // `mainMinimum` is the least width of the main column beside the panel; `sideWidth` the
    // panel's width beside it; `spacing` the gap between them, side by side or stacked.
    SideBySideLayout(QWidget* main, QWidget* side, int mainMinimum, int sideWidth, int spacing,
                     QWidget* parent);
    ~SideBySideLayout() override;

    // Whether the two sit side by side at this width (the layout's own width).
    [[nodiscard]] bool fitsSideBySide(int width) const;
    [[nodiscard]] bool isSideBySide() const { return m_sideBySide; }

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
    // Lays out (or only measures, when `apply` is false) in `rect`; returns the height used.
    int arrange(const QRect& rect, bool apply);
    [[nodiscard]] static int itemHeight(QLayoutItem* item, int width);

    QLayoutItem* m_main = nullptr;
    QLayoutItem* m_side = nullptr;
    int m_mainMinimum;
    int m_sideWidth;
    int m_spacing;
    bool m_sideBySide = true;
};

} // namespace tarnwell::ui
