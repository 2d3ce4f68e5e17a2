#include "ui/widgets/PlainText.h"

#include <QTextDocument>

namespace tarnwell::ui {

QString escapeMnemonic(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return result;
}

QString stripMnemonic(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i; // "&&" gives "&", "&x" gives "x"
        }
        result.append(text[i]);
    }
    return result;
}

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text) && !text.contains(QLatin1Char('&'))) {
        return text;
    }
    // Declared rich text whose content is escaped: the tags and entities read as typed.
    return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
           QStringLiteral("</qt>");
}

} // namespace tarnwell::ui
