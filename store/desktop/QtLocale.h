#pragma once
// The dashboard's locale facts (uimodel::LocaleInfo) read from a Qt locale: the short time as the
// locale writes it (without seconds), the order of day and month from its long date, and its
// weekday, month and AM/PM names. The "C" locale, which has no names of its own, counts as
// English (United States). The words "Today", "Tomorrow" and "Yesterday" are not the locale's:
// the dashboard keeps them in English.

#include "ui-model/LocaleInfo.h"

class QLocale;
class QString;

namespace tarnwell::store::QtLocale {

[[nodiscard]] uimodel::LocaleInfo localeInfo(const QLocale& locale);

// The desktop's locale (QLocale::system()).
[[nodiscard]] uimodel::LocaleInfo systemLocaleInfo();

// Sets the short-time fields of `info` from a Qt time format, with the locale's AM/PM words:
// seconds, their fractions and the zone are dropped with the separator before them, and a format
// this reader does not understand leaves the fields as they are.
void applyTimeFormat(const QString& format, const QLocale& locale, uimodel::LocaleInfo& info);

} // namespace tarnwell::store::QtLocale
