#include "store/desktop/QtLocale.h"

#include <QLocale>
#include <optional>
#include <vector>

namespace tarnwell::store::QtLocale {

namespace {

// One piece of a Qt date or time format: a run of one pattern letter, or fixed text.
struct Piece
{
    char letter = 0; // 0 for fixed text
    int count = 0;
    QString text;
};

bool isPatternLetter(QChar c)
{
    // Qt's letters, plus B: a CLDR day period ("上午") that some locales still carry through.
    return c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u'z' || c == u't' || c == u'a' ||
           c == u'A' || c == u'B' || c == u'd' || c == u'M' || c == u'y';
}

std::vector<Piece> pieces(const QString& format)
{
    std::vector<Piece> out;
    const auto addText = [&out](const QString& text) {
        if (!out.empty() && out.back().letter == 0) {
            out.back().text += text;
        } else {
            out.push_back({0, 0, text});
        }
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Quoted text; '' is a quote sign, inside quotes or out.
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                addText(QStringLiteral("'"));
                i += 2;
                continue;
            }
            QString quoted;
            ++i;
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        quoted += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted += format[i++];
            }
            addText(quoted);
            continue;
        }
        if (!isPatternLetter(c)) {
            addText(QString(c));
            ++i;
            continue;
        }
        if (c == u'a' || c == u'A') {
            // "AP", "ap", "Ap", "aP", "A" and "a" are all one AM/PM marker; its first letter
            // tells the case.
            const bool pair = i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P');
            out.push_back({static_cast<char>(c.toLatin1()), 1, {}});
            i += pair ? 2 : 1;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format[end] == c) {
            ++end;
        }
        out.push_back({static_cast<char>(c.toLatin1()), static_cast<int>(end - i), {}});
        i = end;
    }
    return out;
}

bool isAmPm(const Piece& piece)
{
    return piece.letter == 'a' || piece.letter == 'A' || piece.letter == 'B';
}

// The fixed text of the pieces from `begin` up to, not including, `end`.
std::string textIn(const std::vector<Piece>& all, std::size_t begin, std::size_t end)
{
    QString text;
    for (std::size_t i = begin; i < end; ++i) {
        text += all[i].text;
    }
    return text.toStdString();
}

} // namespace

void applyTimeFormat(const QString& format, const QLocale& locale, uimodel::LocaleInfo& info)
{
    // Seconds, their fractions and the zone go, with the separator in front of them.
    std::vector<Piece> kept;
    bool dropNextText = false;
    for (const Piece& piece : pieces(format)) {
        if (piece.letter == 's' || piece.letter == 'z' || piece.letter == 't') {
            if (!kept.empty() && kept.back().letter == 0) {
                kept.pop_back();
            } else {
                dropNextText = true;
            }
            continue;
        }
        if (piece.letter == 0 && dropNextText) {
            dropNextText = false;
            continue;
        }
        dropNextText = false;
        kept.push_back(piece);
    }

    std::optional<std::size_t> hour;
    std::optional<std::size_t> minute;
    std::optional<std::size_t> amPm;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (!hour && (kept[i].letter == 'h' || kept[i].letter == 'H')) {
            hour = i;
        } else if (hour && !minute && kept[i].letter == 'm') {
            minute = i;
        } else if (!amPm && isAmPm(kept[i])) {
            amPm = i;
        }
    }
    if (!hour || !minute) {
        // Not a time format this reader understands: keep the English form.
        return;
    }
    // An hour in 'h' without an AM/PM marker counts to 23, as Qt writes it.
    info.uses24HourClock = kept[*hour].letter == 'H' || !amPm;
    info.hourDigits = kept[*hour].count >= 2 ? 2 : 1;
    info.timeSeparator = textIn(kept, *hour + 1, *minute);

    std::size_t first = *hour;
    std::size_t last = *minute;
    if (!info.uses24HourClock) {
        const char letter = kept[*amPm].letter;
        QString am = locale.amText();
        QString pm = locale.pmText();
        // Qt writes an upper-case marker in upper case and a lower-case one in lower case.
        if (letter == 'A') {
            am = locale.toUpper(am);
            pm = locale.toUpper(pm);
        } else if (letter == 'a') {
            am = locale.toLower(am);
            pm = locale.toLower(pm);
        }
        info.amSymbol = am.toStdString();
        info.pmSymbol = pm.toStdString();
        if (*amPm < *hour) {
            info.amPmPlace = uimodel::AmPmPlace::beforeTime;
            info.amPmSpacing = textIn(kept, *amPm + 1, *hour);
            first = *amPm;
        } else {
            info.amPmPlace = uimodel::AmPmPlace::afterTime;
            info.amPmSpacing = textIn(kept, *minute + 1, *amPm);
            last = *amPm;
        }
    }
    info.timePrefix = textIn(kept, 0, first);
    info.timeSuffix = textIn(kept, last + 1, kept.size());
}

namespace {

uimodel::DateOrder dateOrder(const QLocale& locale)
{
    std::optional<std::size_t> day;
    std::optional<std::size_t> month;
    std::optional<std::size_t> year;
    const std::vector<Piece> all = pieces(locale.dateFormat(QLocale::LongFormat));
    for (std::size_t i = 0; i < all.size(); ++i) {
        // "ddd" and "dddd" are weekday names, not the day of the month.
        if (!day && all[i].letter == 'd' && all[i].count <= 2) {
            day = i;
        } else if (!month && all[i].letter == 'M') {
            month = i;
        } else if (!year && all[i].letter == 'y') {
            year = i;
        }
    }
    if (year && (!month || *year < *month) && (!day || *year < *day)) {
        return uimodel::DateOrder::yearMonthDay;
    }
    if (day && month && *day < *month) {
        return uimodel::DateOrder::dayMonthYear;
    }
    return uimodel::DateOrder::monthDayYear;
}

} // namespace

uimodel::LocaleInfo localeInfo(const QLocale& locale)
{
    uimodel::LocaleInfo info = uimodel::LocaleInfo::enUS();
    if (locale.language() == QLocale::C) {
        return info;
    }
    applyTimeFormat(locale.timeFormat(QLocale::ShortFormat), locale, info);
    for (int day = 0; day < 7; ++day) {
        // Qt counts 1 = Monday … 7 = Sunday; the record starts on Sunday.
        const int qtDay = day == 0 ? 7 : day;
        info.weekdayShort[static_cast<std::size_t>(day)] =
            locale.dayName(qtDay, QLocale::ShortFormat).toStdString();
        info.weekdayLong[static_cast<std::size_t>(day)] =
            locale.dayName(qtDay, QLocale::LongFormat).toStdString();
    }
    for (int month = 0; month < 12; ++month) {
        info.monthShort[static_cast<std::size_t>(month)] =
            locale.monthName(month + 1, QLocale::ShortFormat).toStdString();
        info.monthLong[static_cast<std::size_t>(month)] =
            locale.monthName(month + 1, QLocale::LongFormat).toStdString();
    }
    info.dateOrder = dateOrder(locale);
    return info;
}

uimodel::LocaleInfo systemLocaleInfo()
{
    return localeInfo(QLocale::system());
}

} // namespace tarnwell::store::QtLocale
