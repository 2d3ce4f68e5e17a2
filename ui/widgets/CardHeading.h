#pragma once
// The heading row at the top of a card: an optional red symbol, the title (Barlow Condensed Bold
// 21, a heading for assistive technology), a stretch and an optional trailing control; padded
// 18 left and right, 14 top and bottom.

#include <QWidget>
#include <string_view>

class QHBoxLayout;

namespace tarnwell::ui {

class SymbolView;
class TextLabel;

class CardHeading : public QWidget
{
    Q_OBJECT

public:
    // An empty symbol name means none; `trailing` (may be null) is reparented into the row.
    CardHeading(const QString& title, std::string_view symbol = {}, QWidget* trailing = nullptr,
                QWidget* parent = nullptr);

    void setTitle(const QString& title);
    [[nodiscard]] TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] SymbolView* symbol() const { return m_symbol; }
    [[nodiscard]] QWidget* trailing() const { return m_trailing; }

private:
    TextLabel* m_title;
    SymbolView* m_symbol = nullptr;
    QWidget* m_trailing = nullptr;
};

} // namespace tarnwell::ui
