#pragma once
// A warning banner: a symbol and a message in the notice colours on a rounded panel (radius 10,
// notice fill, a 1 px notice border inside its edge), padded 14 and spanning the full width. The
// message is plain text and wraps onto as many lines as it needs. Used for engine errors and
// invalid saved data on the Agents page and in onboarding.

#include <QWidget>
#include <string_view>

namespace tarnwell::ui {

class SymbolView;
class TextLabel;

class Notice : public QWidget
{
    Q_OBJECT

public:
    Notice(const QString& text, std::string_view symbol, QWidget* parent = nullptr);

    // Same text: nothing happens.
    void setText(const QString& text);
    [[nodiscard]] QString text() const;
    void setSymbol(std::string_view symbol);
    [[nodiscard]] TextLabel* label() const { return m_label; }
    [[nodiscard]] SymbolView* symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolView* m_symbol;
    TextLabel* m_label;
};

} // namespace tarnwell::ui
