#include "ui/widgets/PageHeader.h"

#include "ui/theme/ArtImage.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwell::ui {

PageHeader::PageHeader(const QString& title, const QString& subtitle, const QString& art, QWidget* parent)
    : QWidget(parent), m_title(new TextLabel(title, Typeface::display(36), BrandColor::ink, this)),
      m_subtitle(new TextLabel(subtitle, Typeface::body(14), BrandColor::muted, this))
{
    m_title->setHeading(true);
    m_title->setWordWrap(true);
    m_subtitle->setWordWrap(true);
    m_subtitle->setLineSpacing(2);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 22);
    row->setSpacing(18);
    // The text block is a widget of its own: aligned to the bottom as a widget it keeps the
    // height its wrapped lines need (an aligned layout would get its one-line height only).
    auto* text = new QWidget(this);
    auto* column = new QVBoxLayout(text);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title->setParent(text);
    m_subtitle->setParent(text);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    row->addWidget(text, 1, Qt::AlignBottom);
    if (!art.isEmpty()) {
        m_art = new ArtImage(art, this);
        m_art->setFixedSize(96, 96);
        row->addWidget(m_art, 0, Qt::AlignBottom);
    }
}

void PageHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void PageHeader::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}

} // namespace tarnwell::ui
