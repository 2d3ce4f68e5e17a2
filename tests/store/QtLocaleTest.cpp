// The dashboard's locale facts read from fixed Qt locales, checked through the texts the dashboard
// makes with them, and against how Qt itself writes the same short times.

#include "store/desktop/QtLocale.h"

#include "core/Calendar.h"
#include "testsupport/ScopedTimeZone.h"
#include "ui-model/Format.h"

#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>

namespace tarnwell::testing {

namespace {

using tarnwell::store::QtLocale::localeInfo;
using tarnwell::uimodel::AmPmPlace;
using tarnwell::uimodel::DateOrder;
using tarnwell::uimodel::LocaleInfo;
namespace Format = tarnwell::uimodel::Format;

class QtLocaleTest : public ::testing::Test
{
protected:
    tarnwell::testing::ScopedTimeZone m_zone{"Europe/Berlin"};
    tarnwell::core::Calendar m_calendar;
};

TEST_F(QtLocaleTest, TimesDatesAndNamesAsTheLocaleWritesThem)
{
    const struct
    {
        const char* locale;
        const char* morning; // 09:05
        const char* evening; // 21:05
        const char* date;    // 15 December 2026
        const char* sunday;
    } cases[] = {
        {"en_US", "9:05 AM", "9:05 PM", "Dec 15, 2026", "Sun"},
        {"de_DE", "09:05", "21:05", "15 Dez. 2026", "So."},
        {"en_GB", "09:05", "21:05", "15 Dec 2026", "Sun"},
        {"ko_KR", "오전 9:05", "오후 9:05", "2026 12월 15", "일"},
        {"fi_FI", "9.05", "21.05", "15 jouluk. 2026", "su"},
        {"ja_JP", "9:05", "21:05", "2026 12月 15", "日"},
        {"da_DK", "09.05", "21.05", "15 dec. 2026", "søn."},
        {"zh_CN", "09:05", "21:05", "2026 12月 15", "周日"},
        // The locale data names a CLDR day period Qt itself does not know: it stands for AM/PM.
        {"zh_TW", "上午9:05", "下午9:05", "2026 12月 15", "週日"},
        {"bg_BG", "9:05 ч.", "21:05 ч.", "15 дек 2026", "нд"},
        {"es_US", "9:05 A.\u00a0M.", "9:05 P.\u00a0M.", "15 dic 2026", "dom"},
        {"en_AU", "9:05 AM", "9:05 PM", "15 Dec 2026", "Sun"},
        {"hu_HU", "9:05", "21:05", "2026 dec. 15", "V"},
        // No names of its own: English (United States).
        {"C", "9:05 AM", "9:05 PM", "Dec 15, 2026", "Sun"},
    };
    const double morning = m_calendar.instant({2026, 12, 15}, 9, 5);
    const double evening = m_calendar.instant({2026, 12, 15}, 21, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const LocaleInfo info = localeInfo(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(Format::timeOfDay(morning, info, m_calendar), c.morning);
        EXPECT_EQ(Format::timeOfDay(evening, info, m_calendar), c.evening);
        EXPECT_EQ(Format::time("21:05", info, m_calendar), c.evening);
        EXPECT_EQ(Format::mediumDate(morning, info, m_calendar), c.date);
        EXPECT_EQ(info.weekdayShort[0], c.sunday);
    }
}

TEST_F(QtLocaleTest, TheCLocaleIsEnglishUnitedStates)
{
    EXPECT_EQ(localeInfo(QLocale::c()), LocaleInfo::enUS());
    const LocaleInfo us = localeInfo(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.weekdayLong, LocaleInfo::enUS().weekdayLong);
    EXPECT_EQ(us.monthLong, LocaleInfo::enUS().monthLong);
    EXPECT_EQ(us.amPmPlace, AmPmPlace::afterTime);
    EXPECT_EQ(us.dateOrder, DateOrder::monthDayYear);
}

TEST_F(QtLocaleTest, RelativeWordsStayEnglish)
{
    const LocaleInfo german = localeInfo(QLocale(QStringLiteral("de_DE")));
    const double now = m_calendar.instant({2026, 12, 15}, 8, 0);
    EXPECT_EQ(Format::relativeDateTime(m_calendar.instant({2026, 12, 16}, 9, 0), now, german, m_calendar),
              "Tomorrow at 09:00");
    EXPECT_EQ(Format::when(m_calendar.instant({2026, 12, 17}, 9, 0), now, german, m_calendar),
              "Donnerstag at 09:00");
    const LocaleInfo korean = localeInfo(QLocale(QStringLiteral("ko_KR")));
    EXPECT_EQ(Format::clock(m_calendar.instant({2026, 12, 16}, 21, 5), now, korean, m_calendar),
              "tomorrow 오후 9:05");
}

TEST_F(QtLocaleTest, ShortTimesMatchQtAcrossLocales)
{
    // Qt writes these locales' short times itself with Western digits and pattern letters it
    // knows, so the two must agree at every hour.
    const char* locales[] = {"en_US", "en_GB", "en_IN", "de_DE", "fr_FR", "it_IT", "es_ES", "es_US", "pt_BR",
                             "nl_NL", "sv_SE", "nb_NO", "da_DK", "fi_FI", "pl_PL", "cs_CZ", "ru_RU", "uk_UA",
                             "tr_TR", "el_GR", "he_IL", "hi_IN", "ko_KR", "ja_JP", "zh_CN", "ta_IN", "ml_IN",
                             "ms_MY", "id_ID", "vi_VN", "th_TH", "bg_BG", "ca_ES", "hu_HU", "en_AU"};
    for (const char* name : locales) {
        SCOPED_TRACE(name);
        const QLocale locale{QString::fromLatin1(name)};
        const LocaleInfo info = localeInfo(locale);
        for (const int hour : {0, 1, 9, 11, 12, 13, 21, 23}) {
            SCOPED_TRACE(hour);
            const double moment = m_calendar.instant({2026, 12, 15}, hour, 5);
            EXPECT_EQ(Format::timeOfDay(moment, info, m_calendar),
                      locale.toString(QTime(hour, 5), QLocale::ShortFormat).toStdString());
        }
    }
}

TEST_F(QtLocaleTest, FormatsNoInstalledLocaleHas)
{
    const QLocale english(QStringLiteral("en_US"));
    const struct
    {
        const char* format;
        const char* morning; // 09:05
        const char* evening; // 21:05
    } cases[] = {
        {"HH:mm:ss", "09:05", "21:05"},
        {"h:mm:ss AP t", "9:05 AM", "9:05 PM"},
        {"t HH:mm:ss", "09:05", "21:05"},
        {"HH:mm:ss.zzz", "09:05", "21:05"},
        {"'kl'. HH.mm", "kl. 09.05", "kl. 21.05"},
        {"H 'h' mm", "9 h 05", "21 h 05"},
        {"hh:mm ap", "09:05 am", "09:05 pm"},
        {"AP hh:mm", "AM 09:05", "PM 09:05"},
        // 'h' without an AM/PM marker counts to 23, as Qt writes it.
        {"h:mm", "9:05", "21:05"},
        {"H:mm 'o''clock'", "9:05 o'clock", "21:05 o'clock"},
    };
    const double morning = m_calendar.instant({2026, 12, 15}, 9, 5);
    const double evening = m_calendar.instant({2026, 12, 15}, 21, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        LocaleInfo info;
        tarnwell::store::QtLocale::applyTimeFormat(QString::fromUtf8(c.format), english, info);
        EXPECT_EQ(Format::timeOfDay(morning, info, m_calendar), c.morning);
        EXPECT_EQ(Format::timeOfDay(evening, info, m_calendar), c.evening);
    }

    // No hour or no minutes: the record keeps its time fields.
    for (const char* unknown : {"mm:ss", "HH", ""}) {
        SCOPED_TRACE(unknown);
        LocaleInfo info;
        tarnwell::store::QtLocale::applyTimeFormat(QString::fromUtf8(unknown), english, info);
        EXPECT_EQ(info, LocaleInfo::enUS());
    }
}

} // namespace

} // namespace tarnwell::testing
