#pragma once
// One symbol (see Symbols) as a widget, tinted in a Brand colour, centred in a box as wide as the
// symbol or as a fixed column width.

#include "ui/theme/Brand.h"

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwell::ui {

class SymbolView : public QWidget
{
    Q_OBJECT

public:
    SymbolView(std::string_view name, int size, BrandColor color, QWidget* parent = nullptr);

    void setSymbol(std::string_view name);
    [[nodiscard]] const std::string& symbol() const { return m_name; }
    void setColor(BrandColor color);
    void setFixedColor(const QColor& color);
    // The box's width regardless of the symbol (a column of symbols lines up).
    void setColumnWidth(int width);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_name;
    int m_size;
    std::optional<BrandColor> m_token;
    QColor m_fixed;
    int m_columnWidth = 0;
};

} // namespace tarnwell::ui
