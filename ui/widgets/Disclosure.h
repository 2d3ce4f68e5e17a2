#pragma once
// A title that shows or hides the content under it: a chevron and the title as a plain button
// (for assistive technology a button, expanded or collapsed), collapsed at first. The open state
// lives as long as the widget, so it survives every new snapshot of the page.

#include "ui/theme/Brand.h"

#include <QWidget>

class QVBoxLayout;

namespace tarnwell::ui {

class QuorinButton;

class Disclosure : public QWidget
{
    Q_OBJECT

public:
    Disclosure(const QString& title, const QFont& font, BrandColor color, QWidget* parent = nullptr);

    // The widget shown while open (reparented); `topPadding` pixels lie between title and content.
    void setContent(QWidget* content, int topPadding = 8);
    [[nodiscard]] QWidget* content() const { return m_content; }

    [[nodiscard]] bool isExpanded() const;
    void setExpanded(bool expanded);
    [[nodiscard]] QuorinButton* toggle() const { return m_toggle; }

signals:
    void expandedChanged(bool expanded);

private:
    void sync();

    QuorinButton* m_toggle;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
};

} // namespace tarnwell::ui
