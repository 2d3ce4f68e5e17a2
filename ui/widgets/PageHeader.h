#pragma once
// The title block at the top of a page: the title (Barlow Condensed ExtraBold 36, a heading for
// assistive technology), the subtitle under it (Open Sans 14, muted, wrapping) and, only when
// given, an illustration of 96 x 96 at the trailing edge, its bottom on the text's bottom.

#include <QWidget>

namespace tarnwell::ui {

class ArtImage;
class TextLabel;

class PageHeader : public QWidget
{
    Q_OBJECT

public:
    PageHeader(const QString& title, const QString& subtitle, const QString& art = {},
               QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    [[nodiscard]] TextLabel* titleLabel() const { return m_title; }
    [[nodiscard]] TextLabel* subtitleLabel() const { return m_subtitle; }
    // Null when the header has no art.
    [[nodiscard]] ArtImage* art() const { return m_art; }

private:
    TextLabel* m_title;
    TextLabel* m_subtitle;
    ArtImage* m_art = nullptr;
};

} // namespace tarnwell::ui
