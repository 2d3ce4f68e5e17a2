#pragma once
// Locale records for tests: the en_US record and a 24-hour record with German names where the
// day comes before the month.

#include "ui-model/LocaleInfo.h"

namespace tarnwell::testing {

inline uimodel::LocaleInfo germanLocale()
{
    uimodel::LocaleInfo locale = uimodel::LocaleInfo::enUS();
    locale.uses24HourClock = true;
    locale.amSymbol = "AM";
    locale.pmSymbol = "PM";
    locale.weekdayShort = {"So.", "Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa."};
    locale.weekdayLong = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    locale.monthShort = {"Jan.", "Feb.", "März",  "Apr.", "Mai",  "Juni",
                         "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."};
    locale.monthLong = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    locale.dateOrder = uimodel::DateOrder::dayMonthYear;
    return locale;
}

} // namespace tarnwell::testing
