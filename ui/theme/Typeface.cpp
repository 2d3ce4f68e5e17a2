#include "ui/theme/Typeface.h"

#include "ui/theme/QuorinResources.h"

#include <QStringList>

namespace tarnwell::ui::Typeface {

namespace {

QFont make(const char* family, QFont::Weight weight, int size)
{
    QFont font(QString::fromLatin1(family));
    font.setFamilies({QString::fromLatin1(family)});
    font.setWeight(weight);
    font.setStyle(QFont::StyleNormal);
    font.setPixelSize(size < 1 ? 1 : size);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

QFont display(int size)
{
    return make(barlowCondensed, QFont::ExtraBold, size);
}

QFont heading(int size)
{
    return make(barlowCondensed, QFont::Bold, size);
}

QFont body(int size)
{
    return make(openSans, QFont::Normal, size);
}

QFont caption(int size)
{
    return make(openSans, QFont::Normal, size);
}

QFont strong(int size)
{
    return make(openSans, QFont::DemiBold, size);
}

QFont eyebrow(int size)
{
    return make(openSans, QFont::DemiBold, size);
}

QFont symbol(int size)
{
    // A Material glyph fills its em square with a twelfth of margin on each side, where a
    // symbol drawn at a point size is about as tall as the font's capitals plus a little; a
    // quarter more pixels gives the two the same visual weight.
    QuorinResources::registerFonts();
    QFont font = make(materialIcons, QFont::Normal, (size * 5 + 2) / 4);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace tarnwell::ui::Typeface
