#pragma once
// The dashboard's buttons, painted by us rather than by the desktop style:
// - primary: filled red (#AC3528, darker while pressed) with cream text, in both appearances;
// - secondary: transparent with a 1 px border inside its edge, ink text, filled while pressed;
//   the on-dark variant uses the strike ink, a warm grey border and 12 % white when pressed;
// - plain: no chrome at all, just the label (and symbol) in a Brand colour.
// A disabled button keeps its colours and is drawn at 45 % opacity as a whole. Keyboard focus
// shows as a ring. The label is plain text: "&" is shown, never taken as a mnemonic. A menu, when
// set, pops up under the button on click.

#include "ui/theme/Brand.h"
#include "ui/widgets/KeyboardFocus.h"

#include <QAbstractButton>
#include <QMargins>
#include <optional>
#include <string>
#include <string_view>

class QMenu;

namespace tarnwell::ui {

class QuorinButton : public KeyboardFocus<QAbstractButton>
{
    Q_OBJECT

public:
    enum class Style
    {
        primary,
        secondary,
        secondaryOnDark,
        plain
    };

    explicit QuorinButton(Style style, const QString& label = {}, QWidget* parent = nullptr);

    // The label exactly as shown (QAbstractButton::text() holds it with "&" doubled).
    void setLabel(const QString& label);
    [[nodiscard]] QString label() const { return m_label; }
    // A symbol before the label (empty: none).
    void setSymbol(std::string_view name);
    // A symbol after the label (empty: none), e.g. a link's arrow.
    void setTrailingSymbol(std::string_view name);
    void setButtonStyle(Style style);
    [[nodiscard]] Style buttonStyle() const { return m_style; }
    // Overrides the style's padding (left/right and top/bottom).
    void setPadding(int horizontal, int vertical);
    void setMinimumButtonHeight(int height);
    // The label's colour for the plain style (the other styles have their own).
    void setTextColor(BrandColor color);
    void setFixedTextColor(const QColor& color);
    void setLabelFont(const QFont& font);
    // Symbol size in points (default 13, the label's size).
    void setSymbolSize(int size);
    // Opens under the button when clicked; not owned.
    void setMenu(QMenu* menu);
    [[nodiscard]] QMenu* menu() const { return m_menu; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // Draws the button shape (fill and border) of a style into `rect`; used by controls that look
    // like buttons without being QuorinButtons.
    static void paintChrome(QPainter& painter, const QRectF& rect, Style style, bool pressed, bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Draws the leading symbol in its box; a subclass may draw something else in its place (the
    // scan button's spinner).
    virtual void paintLeadingSymbol(QPainter& painter, const QRectF& box, const QColor& color);
    [[nodiscard]] int symbolSize() const { return m_symbolSize; }
    bool event(QEvent* event) override;

private:
    [[nodiscard]] QMargins padding() const;
    [[nodiscard]] QColor labelColor() const;
    void showMenu();

    Style m_style;
    QString m_label;
    std::string m_symbol;
    std::string m_trailingSymbol;
    std::optional<QMargins> m_padding;
    int m_minimumHeight = 34;
    std::optional<BrandColor> m_textToken;
    QColor m_textFixed;
    int m_symbolSize = 13;
    QMenu* m_menu = nullptr;
};

} // namespace tarnwell::ui
