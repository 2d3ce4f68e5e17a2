#pragma once
// Text a person may want to copy (a command, a path): plain text that can be selected with the
// mouse and the keyboard, without any frame or background, wrapping at word boundaries and, for
// a word longer than the line (a long path), anywhere, so it never runs past its edge. Its height
// follows its width like a wrapping label's. The colour is a Brand token that follows the
// appearance, or a fixed one. Markup and "&" show exactly as they stand.

#include "ui/theme/Brand.h"

#include <QTextEdit>
#include <optional>

namespace tarnwell::ui {

class SelectableLabel : public QTextEdit
{
    Q_OBJECT

public:
    SelectableLabel(const QString& text, const QFont& font, BrandColor color, QWidget* parent = nullptr);

    // Same text: nothing happens (a selection in it stays).
    void setText(const QString& text);
    [[nodiscard]] QString text() const { return m_text; }
    void setColor(BrandColor color);
    void setFixedColor(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    [[nodiscard]] int naturalWidth() const;

    QString m_text;
    std::optional<BrandColor> m_token;
    QColor m_fixed;
};

} // namespace tarnwell::ui
