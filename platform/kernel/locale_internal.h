// What the locale and date format code of the platform share: locales
// resolved from LCIDs, their ICU-derived values in the platform's
// conventions, the user's overrides, and the result rule of the Get*W calls.
#ifndef SELENODIA_KERNEL_LOCALE_INTERNAL_H
#define SELENODIA_KERNEL_LOCALE_INTERNAL_H

#include <windef.h>

#include <memory>
#include <string>
#include <vector>

namespace selenodia::nls {

// A locale a call names, after LOCALE_USER_DEFAULT and friends.
struct LocaleRef {
  LCID lcid = 0;
  std::string icu;            // ICU locale id, "ja_JP"
  bool overrides = false;     // the user's overrides apply
};

// Resolves an LCID (0x400, 0x800 and 0 are the device locale) with the
// call's LOCALE_NOUSEROVERRIDE flag; false for an LCID ICU does not know.
bool ResolveLocale(LCID lcid, bool noUserOverride, LocaleRef* out);

// The device locale from the "locale" setting (ja-JP when unset or bad).
LCID DeviceLcid();

// The device's user interface language from the "ui-language" setting
// (the device locale's language when unset or bad).
LANGID DeviceUiLanguage();

// Values of one locale in one calendar, in the platform's conventions.
struct CalendarData {
  int calendarId = 1;
  bool eraYears = false;  // years count within eras (Japanese, ROC)
  std::u16string shortDate, longDate;  // pictures
  std::vector<std::u16string> eras;    // by ICU era index
  std::u16string months[13], genitiveMonths[13], abbrevMonths[13], abbrevGenitiveMonths[13];
  std::u16string days[7], abbrevDays[7];  // 0 = Sunday
};

struct LocaleData {
  std::u16string decimal, thousand, am, pm, timeFormat;
  int calendarType = 1;      // the locale's own calendar
  int optionalCalendar = 0;  // 0: none
  int firstDayOfWeek = 0;    // platform's: 0 = Monday
  std::u16string language, nativeLanguage, country, isoLanguage, isoCountry;
  CalendarData gregorian;
};

// Cached data of a locale (never null after a successful ResolveLocale).
std::shared_ptr<const LocaleData> Data(const std::string& icu);
// A calendar's data for a locale; null when the calendar id is unknown.
std::shared_ptr<const CalendarData> Calendar(const std::string& icu, int calendarId);
// The ICU name of a platform calendar id ("" when not supported).
const char* IcuCalendarName(int calendarId);

// The user's override `name` under HKLM\nls\overrides (REG_SZ); false when
// it is not set.
bool ReadOverride(const char16_t* name, std::u16string* value);

// Effective values with the overrides applied where `ref` allows them.
std::u16string TimeFormat(const LocaleRef& ref);
int CalendarType(const LocaleRef& ref);

// The Get*W result rule: the size with terminator for cch 0, else copies
// with the terminator or fails with ERROR_INSUFFICIENT_BUFFER.
int CopyOut(const std::u16string& value, LPWSTR buffer, int cch);

}  // namespace selenodia::nls

#endif
