// Locales for GetLocaleInfoW and GetDateFormatW: LCIDs, ICU's locale data in
// the platform's conventions, and the user's overrides.
//
// LCIDs and locales. An LCID is turned into an ICU locale with ICU's own
// LCID table (uloc_getLocaleForLCID); an LCID that table does not know is
// invalid. LOCALE_USER_DEFAULT (0x400), LOCALE_SYSTEM_DEFAULT (0x800) and
// LOCALE_NEUTRAL (0) name the device locale, device setting "locale": an
// LCID "0x0411" or "1041", or a language tag "ja-JP" (ja-JP when unset; a
// value naming no locale is refused by the programs, IsLocaleSetting).
// The device has one locale, so the user and system defaults agree.
//
// User interface language. The language the device's texts are in (the
// language block FindResourceW picks, the platform's own captions and
// buttons) is a setting of its own, "ui-language", in the same forms as
// "locale"; unset or not known, it is the device locale's language.
//
// Overrides. For the device locale, however it is named, and unless the
// call passes LOCALE_NOUSEROVERRIDE, these REG_SZ values under
// HKEY_LOCAL_MACHINE "nls\overrides" win over ICU's data, read afresh on
// every call: STFmt (LOCALE_STIMEFORMAT, and so LOCALE_ITIME,
// LOCALE_ITLZERO and LOCALE_STIME), SLDte (LOCALE_SLONGDATE), SSDte
// (LOCALE_SSHORTDATE), ICaln (LOCALE_ICALENDARTYPE, a calendar id 1-8 that
// this platform formats) and SDec (LOCALE_SDECIMAL). An empty or
// unreadable override counts as unset.
//
// Mapping of ICU's data:
//   LOCALE_SDECIMAL, LOCALE_STHOUSAND  decimal and grouping symbols of the
//                                      locale's number symbols
//   LOCALE_SSHORTDATE                  ICU's short date pattern; a two-digit
//                                      year is widened to "yyyy", since the
//                                      platform's short dates carry the
//                                      century
//   LOCALE_SLONGDATE                   ICU's full date pattern (with the day
//                                      name where the language shows one)
//   Where the platform's own defaults are known to differ from what ICU's
//   data maps to, the platform's values win (kPlatformCalendars): ja-JP
//   long date "yyyy'年'M'月'd'日'" (no day name), its era calendar's
//   "gg y'年'M'月'd'日'" and "gg y/M/d", and its abbreviated month names
//   "1" to "12" (ICU: "1月"); the en-US long date "dddd, MMMM dd, yyyy" and
//   its era "A.D." (ICU: "AD"); the de-DE abbreviated names without a
//   period ("Mrz", "So"; ICU: "März", "So.").
//   LOCALE_STIMEFORMAT                 ICU's medium time pattern (hours,
//                                      minutes, seconds)
//   LOCALE_ITIME                       "1" when the time format's hour is H
//                                      (0-23), "0" for h (1-12)
//   LOCALE_ITLZERO                     "1" when that hour field is doubled
//   LOCALE_S1159, LOCALE_S2359         ICU's AM and PM markers
//   LOCALE_SDAYNAME1..7                wide format day names, Monday first
//   LOCALE_SABBREVDAYNAME1..7          abbreviated format day names
//   LOCALE_SMONTHNAME1..12             wide stand-alone month names (the
//                                      nominative); the format forms are
//                                      the genitive names that dates use
//   LOCALE_SABBREVMONTHNAME1..12       abbreviated stand-alone month names
//   LOCALE_ICALENDARTYPE               the locale's default ICU calendar
//   LOCALE_IOPTIONALCALENDAR           the first calendar of ICU's preferred
//                                      calendars for the locale's region
//                                      that is not the default one and that
//                                      the platform has an id for; "0" for
//                                      none. For ja-JP it is the Japanese
//                                      era calendar, "3".
//   LOCALE_IFIRSTDAYOFWEEK             ICU's first day, 0 = Monday
// Calendar ids: 1 gregorian, 3 japanese, 4 roc, 6 islamic, 7 buddhist,
// 8 hebrew (2 is formatted as gregorian; 5 has no ICU counterpart and
// formats as gregorian).
//
// Pattern mapping, ICU -> platform picture: G.. -> gg; y, yyy+ -> yyyy and
// yy -> yy (in era calendars y -> y, the year of the era without a leading
// zero); M/L -> M, MM, MMM, MMMM (narrow -> MMM); d -> d, dd+ -> dd; E, EE,
// EEE and narrow forms -> ddd, EEEE -> dddd; in time patterns h/K -> h, hh;
// H/k -> H, HH; m, mm; s, ss; a/b/B -> tt; other fields are left out.
// Literal text is written unquoted when it is only spaces and ASCII
// punctuation, else in single quotes ('' for a quote); the no-break spaces
// ICU puts around time markers become plain spaces.

#include <unicode/calendar.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/strenum.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>
#include <winbase.h>
#include <winerror.h>
#include <winnls.h>
#include <winreg.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "kernel/locale_internal.h"
#include "kernel/nls_settings.h"
#include "selenodia/device.h"

namespace selenodia::nls {
namespace {

constexpr LCID kDefaultLcid = 0x0411;

std::u16string U16(const icu::UnicodeString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

std::u16string Ascii(const std::string& s) {
  std::u16string out;
  for (char c : s) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

bool IcuForLcid(LCID lcid, std::string* icu) {
  char buf[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = uloc_getLocaleForLCID(lcid, buf, sizeof buf, &status);
  if (U_FAILURE(status) || n <= 0) return false;
  *icu = buf;
  return true;
}

// The LCID a setting names ("0x0411", "1041", "ja-JP"); 0 for none.
LCID LcidFromSetting(const std::string& setting) {
  const bool hex = setting.size() > 2 && setting[0] == '0' && (setting[1] == 'x' || setting[1] == 'X');
  const bool decimal = !setting.empty() && setting.find_first_not_of("0123456789") == std::string::npos;
  if (hex || decimal) {
    const char* digits = setting.c_str() + (hex ? 2 : 0);
    if (setting.size() > 10 || std::strspn(digits, "0123456789abcdefABCDEF") != std::strlen(digits)) return 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
    std::string icu;
    if (end && *end == 0 && v > 0 && v <= 0xFFFFFFFFull && IcuForLcid(static_cast<LCID>(v), &icu))
      return static_cast<LCID>(v);
    return 0;
  }
  std::string tag = setting;
  for (char& c : tag)
    if (c == '_') c = '-';
  char id[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t parsed = 0;
  uloc_forLanguageTag(tag.c_str(), id, sizeof id, &parsed, &status);
  if (U_FAILURE(status) || parsed != static_cast<int32_t>(tag.size()) || !*id) return 0;
  return uloc_getLCID(id);
}

// Converts an ICU date or time pattern to the platform's picture syntax.
std::u16string ConvertPattern(const icu::UnicodeString& pattern, bool time, bool eraYears, bool widenYear) {
  std::u16string out, literal;
  auto flush = [&]() {
    if (literal.empty()) return;
    bool plain = true;
    for (char16_t c : literal)
      if (!(c == u' ' || (c < 0x80 && std::strchr(",./-:;()", static_cast<char>(c)) && c != 0))) plain = false;
    if (plain) {
      out += literal;
    } else {
      out += u'\'';
      for (char16_t c : literal) {
        if (c == u'\'') out += u"''";
        else out += c;
      }
      out += u'\'';
    }
    literal.clear();
  };
  auto field = [&](const char16_t* picture) {
    flush();
    out += picture;
  };
  const int32_t n = pattern.length();
  for (int32_t i = 0; i < n;) {
    const char16_t c = pattern.charAt(i);
    if (c == u'\'') {
      if (i + 1 < n && pattern.charAt(i + 1) == u'\'') {
        literal += u'\'';
        i += 2;
        continue;
      }
      ++i;
      while (i < n) {
        const char16_t q = pattern.charAt(i);
        if (q == u'\'') {
          if (i + 1 < n && pattern.charAt(i + 1) == u'\'') {
            literal += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal += q;
        ++i;
      }
      continue;
    }
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
      literal += (c == 0x202F || c == 0x00A0) ? u' ' : c;
      ++i;
      continue;
    }
    int32_t run = 1;
    while (i + run < n && pattern.charAt(i + run) == c) ++run;
    i += run;
    if (time) {
      switch (c) {
        case u'h': case u'K': field(run >= 2 ? u"hh" : u"h"); break;
        case u'H': case u'k': field(run >= 2 ? u"HH" : u"H"); break;
        case u'm': field(run >= 2 ? u"mm" : u"m"); break;
        case u's': field(run >= 2 ? u"ss" : u"s"); break;
        case u'a': case u'b': case u'B': field(u"tt"); break;
        default: break;
      }
      continue;
    }
    switch (c) {
      case u'G': field(u"gg"); break;
      case u'y': case u'Y': case u'u': case u'U': case u'r':
        if (eraYears) field(run == 2 ? u"yy" : u"y");
        else field(run == 2 && !widenYear ? u"yy" : u"yyyy");
        break;
      case u'M': case u'L':
        field(run == 1 ? u"M" : run == 2 ? u"MM" : run == 4 ? u"MMMM" : u"MMM");
        break;
      case u'd': field(run == 1 ? u"d" : u"dd"); break;
      case u'E': field(run == 4 ? u"dddd" : u"ddd"); break;
      case u'c': case u'e':
        if (run >= 3) field(run == 4 ? u"dddd" : u"ddd");
        break;
      default: break;
    }
  }
  flush();
  while (!out.empty() && out.back() == u' ') out.pop_back();
  while (!out.empty() && out.front() == u' ') out.erase(out.begin());
  return out;
}

// Default values of the platform that differ from ICU's, by ICU locale and
// platform calendar; null keeps ICU's.
struct PlatformCalendar {
  const char* icu;
  int calendarId;
  const char16_t* shortDate;
  const char16_t* longDate;
  const char16_t* const* abbrevMonths;  // 12, January first
  const char16_t* const* abbrevDays;    // 7, Sunday first
  const char16_t* commonEra;            // name of the Gregorian era of today's years
};
constexpr const char16_t* kNumberedMonths[12] = {u"1", u"2", u"3", u"4",  u"5",  u"6",
                                                 u"7", u"8", u"9", u"10", u"11", u"12"};
constexpr const char16_t* kGermanMonths[12] = {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun",
                                               u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
constexpr const char16_t* kGermanDays[7] = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
constexpr PlatformCalendar kPlatformCalendars[] = {
    {"ja_JP", CAL_GREGORIAN, nullptr, u"yyyy'年'M'月'd'日'", kNumberedMonths, nullptr, nullptr},
    {"ja_JP", CAL_JAPAN, u"gg y/M/d", u"gg y'年'M'月'd'日'", kNumberedMonths, nullptr, nullptr},
    {"en_US", CAL_GREGORIAN, nullptr, u"dddd, MMMM dd, yyyy", nullptr, nullptr, u"A.D."},
    {"de_DE", CAL_GREGORIAN, nullptr, nullptr, kGermanMonths, kGermanDays, nullptr},
};

icu::UnicodeString RawPattern(icu::DateFormat* format) {
  icu::UnicodeString pattern;
  if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
  return pattern;
}

int CalendarIdOfIcu(const char* type) {
  if (!type) return 0;
  if (!std::strcmp(type, "gregorian")) return CAL_GREGORIAN;
  if (!std::strcmp(type, "japanese")) return CAL_JAPAN;
  if (!std::strcmp(type, "roc")) return CAL_TAIWAN;
  if (!std::strncmp(type, "islamic", 7)) return CAL_HIJRI;
  if (!std::strcmp(type, "buddhist")) return CAL_THAI;
  if (!std::strcmp(type, "hebrew")) return CAL_HEBREW;
  return 0;
}

icu::Locale WithCalendar(const std::string& icu, const char* calendar) {
  icu::Locale loc(icu.c_str());
  UErrorCode status = U_ZERO_ERROR;
  loc.setKeywordValue("calendar", calendar, status);
  return loc;
}

void Names(const icu::UnicodeString* names, int32_t count, int32_t first, std::u16string* out, int n) {
  for (int i = 0; i < n; ++i)
    if (names && first + i < count) out[i] = U16(names[first + i]);
}

std::shared_ptr<const CalendarData> BuildCalendar(const std::string& icu, int id) {
  const char* name = IcuCalendarName(id);
  if (!*name) return nullptr;
  auto cal = std::make_shared<CalendarData>();
  cal->calendarId = id;
  cal->eraYears = id == CAL_JAPAN || id == CAL_TAIWAN;
  const icu::Locale loc = WithCalendar(icu, name);
  UErrorCode status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(loc, name, status);
  if (U_SUCCESS(status)) {
    int32_t count = 0;
    const icu::UnicodeString* eras = symbols.getEras(count);
    for (int32_t i = 0; i < count; ++i) cal->eras.push_back(U16(eras[i]));
    using S = icu::DateFormatSymbols;
    const icu::UnicodeString* v = symbols.getMonths(count, S::STANDALONE, S::WIDE);
    Names(v, count, 0, cal->months, 13);
    v = symbols.getMonths(count, S::FORMAT, S::WIDE);
    Names(v, count, 0, cal->genitiveMonths, 13);
    v = symbols.getMonths(count, S::STANDALONE, S::ABBREVIATED);
    Names(v, count, 0, cal->abbrevMonths, 13);
    v = symbols.getMonths(count, S::FORMAT, S::ABBREVIATED);
    Names(v, count, 0, cal->abbrevGenitiveMonths, 13);
    v = symbols.getWeekdays(count, S::FORMAT, S::WIDE);
    Names(v, count, 1, cal->days, 7);
    v = symbols.getWeekdays(count, S::FORMAT, S::ABBREVIATED);
    Names(v, count, 1, cal->abbrevDays, 7);
  }
  std::unique_ptr<icu::DateFormat> shortFormat(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, loc));
  std::unique_ptr<icu::DateFormat> fullFormat(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, loc));
  if (shortFormat) cal->shortDate = ConvertPattern(RawPattern(shortFormat.get()), false, cal->eraYears, true);
  if (fullFormat) cal->longDate = ConvertPattern(RawPattern(fullFormat.get()), false, cal->eraYears, false);
  for (const PlatformCalendar& p : kPlatformCalendars) {
    if (icu != p.icu || std::strcmp(IcuCalendarName(p.calendarId), name) != 0) continue;
    if (p.shortDate) cal->shortDate = p.shortDate;
    if (p.longDate) cal->longDate = p.longDate;
    if (p.abbrevMonths)
      for (int m = 0; m < 12; ++m) cal->abbrevMonths[m] = cal->abbrevGenitiveMonths[m] = p.abbrevMonths[m];
    if (p.abbrevDays)
      for (int d = 0; d < 7; ++d) cal->abbrevDays[d] = p.abbrevDays[d];
    if (p.commonEra && cal->eras.size() > 1) cal->eras[1] = p.commonEra;  // ICU: 0 BC, 1 AD
  }
  return cal;
}

std::shared_ptr<const LocaleData> BuildLocale(const std::string& icu) {
  auto data = std::make_shared<LocaleData>();
  const icu::Locale loc(icu.c_str());
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols numbers(loc, status);
  if (U_SUCCESS(status)) {
    data->decimal = U16(numbers.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    data->thousand = U16(numbers.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
  }
  status = U_ZERO_ERROR;
  icu::DateFormatSymbols symbols(loc, "gregorian", status);
  if (U_SUCCESS(status)) {
    int32_t count = 0;
    const icu::UnicodeString* ampm = symbols.getAmPmStrings(count);
    if (count >= 2) {
      data->am = U16(ampm[0]);
      data->pm = U16(ampm[1]);
    }
  }
  std::unique_ptr<icu::DateFormat> timeFormat(
      icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, WithCalendar(icu, "gregorian")));
  if (timeFormat) data->timeFormat = ConvertPattern(RawPattern(timeFormat.get()), true, false, false);

  status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(loc, status));
  if (U_SUCCESS(status) && calendar) {
    data->calendarType = CalendarIdOfIcu(calendar->getType());
    if (data->calendarType == 0) data->calendarType = CAL_GREGORIAN;
    status = U_ZERO_ERROR;
    const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
    if (U_SUCCESS(status)) data->firstDayOfWeek = (static_cast<int>(first) + 5) % 7;
  }
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> preferred(
      icu::Calendar::getKeywordValuesForLocale("calendar", loc, true, status));
  if (U_SUCCESS(status) && preferred) {
    const char* type = nullptr;
    while ((type = preferred->next(nullptr, status)) != nullptr && U_SUCCESS(status)) {
      const int id = CalendarIdOfIcu(type);
      if (id != 0 && id != data->calendarType) {
        data->optionalCalendar = id;
        break;
      }
    }
  }
  icu::UnicodeString s;
  data->language = U16(loc.getDisplayName(icu::Locale::getEnglish(), s));
  s.remove();
  data->nativeLanguage = U16(loc.getDisplayLanguage(loc, s));
  s.remove();
  data->country = U16(loc.getDisplayCountry(icu::Locale::getEnglish(), s));
  data->isoLanguage = Ascii(loc.getLanguage());
  data->isoCountry = Ascii(loc.getCountry());
  if (auto greg = Calendar(icu, CAL_GREGORIAN)) data->gregorian = *greg;
  return data;
}

struct Caches {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const LocaleData>> locales;
  std::map<std::pair<std::string, int>, std::shared_ptr<const CalendarData>> calendars;
  std::string deviceSetting;
  LCID deviceLcid = 0;
};

Caches& caches() {
  static Caches c;
  return c;
}

// The first hour field of a time picture: its letter (0 when none) and
// whether it is doubled; also the character after it.
void HourField(const std::u16string& picture, char16_t* letter, bool* doubled, char16_t* separator) {
  *letter = 0;
  *doubled = false;
  *separator = 0;
  bool quoted = false;
  for (size_t i = 0; i < picture.size(); ++i) {
    const char16_t c = picture[i];
    if (c == u'\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted || (c != u'h' && c != u'H')) continue;
    *letter = c;
    size_t j = i;
    while (j < picture.size() && picture[j] == c) ++j;
    *doubled = j - i >= 2;
    if (j < picture.size() && picture[j] != u'\'') *separator = picture[j];
    return;
  }
}

// The first character after the first field of a date picture.
char16_t DateSeparator(const std::u16string& picture) {
  for (size_t i = 0; i < picture.size(); ++i) {
    const char16_t c = picture[i];
    if (c == u'd' || c == u'M' || c == u'y') {
      size_t j = i;
      while (j < picture.size() && picture[j] == c) ++j;
      if (j < picture.size() && picture[j] != u'\'' && picture[j] != u' ') return picture[j];
      return u'/';
    }
    if (c == u'\'') return u'/';
  }
  return u'/';
}

std::u16string Number(long v) {
  char buf[24];
  snprintf(buf, sizeof buf, "%ld", v);
  return Ascii(buf);
}

}  // namespace

const char* IcuCalendarName(int id) {
  switch (id) {
    case CAL_GREGORIAN:
    case CAL_GREGORIAN_US:
    case CAL_KOREA: return "gregorian";
    case CAL_JAPAN: return "japanese";
    case CAL_TAIWAN: return "roc";
    case CAL_HIJRI: return "islamic";
    case CAL_THAI: return "buddhist";
    case CAL_HEBREW: return "hebrew";
    default: return "";
  }
}

std::shared_ptr<const CalendarData> Calendar(const std::string& icu, int id) {
  if (!*IcuCalendarName(id)) return nullptr;
  Caches& c = caches();
  {
    std::lock_guard lock(c.mutex);
    auto it = c.calendars.find({icu, id});
    if (it != c.calendars.end()) return it->second;
  }
  auto built = BuildCalendar(icu, id);
  std::lock_guard lock(c.mutex);
  return c.calendars.emplace(std::make_pair(icu, id), built).first->second;
}

std::shared_ptr<const LocaleData> Data(const std::string& icu) {
  Caches& c = caches();
  {
    std::lock_guard lock(c.mutex);
    auto it = c.locales.find(icu);
    if (it != c.locales.end()) return it->second;
  }
  auto built = BuildLocale(icu);
  std::lock_guard lock(c.mutex);
  return c.locales.emplace(icu, built).first->second;
}

LCID DeviceLcid() {
  const std::string setting = device::Setting("locale", "ja-JP");
  Caches& c = caches();
  {
    std::lock_guard lock(c.mutex);
    if (c.deviceLcid != 0 && c.deviceSetting == setting) return c.deviceLcid;
  }
  LCID lcid = LcidFromSetting(setting);
  std::string icu;
  if (lcid == 0 || !IcuForLcid(lcid, &icu)) lcid = kDefaultLcid;
  std::lock_guard lock(c.mutex);
  c.deviceSetting = setting;
  c.deviceLcid = lcid;
  return lcid;
}

bool IsLocaleSetting(const std::string& value) {
  std::string icu;
  const LCID lcid = LcidFromSetting(value);
  return lcid != 0 && IcuForLcid(lcid, &icu);
}

LANGID DeviceUiLanguage() {
  const std::string setting = device::Setting("ui-language");
  const LCID lcid = setting.empty() ? 0 : LcidFromSetting(setting);
  return LANGIDFROMLCID(lcid ? lcid : DeviceLcid());
}

bool ResolveLocale(LCID lcid, bool noUserOverride, LocaleRef* out) {
  const LCID device = DeviceLcid();
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL) lcid = device;
  std::string icu;
  if (!IcuForLcid(lcid, &icu)) return false;
  out->lcid = lcid;
  out->icu = icu;
  out->overrides = !noUserOverride && lcid == device;
  return true;
}

bool ReadOverride(const char16_t* name, std::u16string* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"nls\\overrides", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  bool ok = false;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
      size >= 2 && size <= 4096) {
    std::u16string text(size / 2, u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
        ERROR_SUCCESS) {
      text.resize(size / 2);
      const auto end = text.find(u'\0');
      if (end != std::u16string::npos) text.resize(end);
      if (!text.empty()) {
        *value = text;
        ok = true;
      }
    }
  }
  RegCloseKey(key);
  return ok;
}

std::u16string TimeFormat(const LocaleRef& ref) {
  std::u16string value;
  if (ref.overrides && ReadOverride(u"STFmt", &value)) return value;
  return Data(ref.icu)->timeFormat;
}

int CalendarType(const LocaleRef& ref) {
  std::u16string value;
  if (ref.overrides && ReadOverride(u"ICaln", &value)) {
    int id = 0;
    for (char16_t c : value) {
      if (c < u'0' || c > u'9' || id > 100) {
        id = 0;
        break;
      }
      id = id * 10 + (c - u'0');
    }
    if (*IcuCalendarName(id)) return id;
  }
  return Data(ref.icu)->calendarType;
}

int CopyOut(const std::u16string& value, LPWSTR buffer, int cch) {
  const int need = static_cast<int>(value.size()) + 1;
  if (cch < 0 || (cch > 0 && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cch == 0) return need;
  if (cch < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, value.data(), value.size() * sizeof(WCHAR));
  buffer[value.size()] = 0;
  return need;
}

}  // namespace selenodia::nls

using namespace selenodia;

LCID GetUserDefaultLCID(void) { return nls::DeviceLcid(); }
LCID GetSystemDefaultLCID(void) { return nls::DeviceLcid(); }
LANGID GetUserDefaultLangID(void) { return LANGIDFROMLCID(nls::DeviceLcid()); }
LANGID GetSystemDefaultLangID(void) { return LANGIDFROMLCID(nls::DeviceLcid()); }
LANGID GetUserDefaultUILanguage(void) { return nls::DeviceUiLanguage(); }
LANGID GetSystemDefaultUILanguage(void) { return nls::DeviceUiLanguage(); }

int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  if (cchData < 0 || (cchData > 0 && !lpLCData)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool noOverride = (LCType & LOCALE_NOUSEROVERRIDE) != 0;
  const LCTYPE type = LCType & ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP);
  nls::LocaleRef ref;
  if (!nls::ResolveLocale(Locale, noOverride, &ref)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto data = nls::Data(ref.icu);
  std::u16string value;
  auto calendarData = [&]() {
    auto cal = nls::Calendar(ref.icu, nls::CalendarType(ref));
    return cal ? *cal : data->gregorian;
  };
  char16_t hour = 0, separator = 0;
  bool doubled = false;
  if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7) {
    value = data->gregorian.days[(type - LOCALE_SDAYNAME1 + 1) % 7];
  } else if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7) {
    value = data->gregorian.abbrevDays[(type - LOCALE_SABBREVDAYNAME1 + 1) % 7];
  } else if (type >= LOCALE_SMONTHNAME1 && type <= LOCALE_SMONTHNAME12) {
    value = data->gregorian.months[type - LOCALE_SMONTHNAME1];
  } else if (type >= LOCALE_SABBREVMONTHNAME1 && type <= LOCALE_SABBREVMONTHNAME12) {
    value = data->gregorian.abbrevMonths[type - LOCALE_SABBREVMONTHNAME1];
  } else {
    switch (type) {
      case LOCALE_ILANGUAGE: {
        char buf[8];
        snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(LANGIDFROMLCID(ref.lcid)));
        value = nls::Ascii(buf);
        break;
      }
      case LOCALE_SLANGUAGE: value = data->language; break;
      case LOCALE_SNATIVELANGNAME: value = data->nativeLanguage; break;
      case LOCALE_SCOUNTRY: value = data->country; break;
      case LOCALE_SISO639LANGNAME: value = data->isoLanguage; break;
      case LOCALE_SISO3166CTRYNAME: value = data->isoCountry; break;
      case LOCALE_SDECIMAL:
        if (!(ref.overrides && nls::ReadOverride(u"SDec", &value))) value = data->decimal;
        break;
      case LOCALE_STHOUSAND: value = data->thousand; break;
      case LOCALE_S1159: value = data->am; break;
      case LOCALE_S2359: value = data->pm; break;
      case LOCALE_STIMEFORMAT: value = nls::TimeFormat(ref); break;
      case LOCALE_ITIME:
      case LOCALE_ITLZERO:
      case LOCALE_STIME:
        nls::HourField(nls::TimeFormat(ref), &hour, &doubled, &separator);
        if (hour == 0) nls::HourField(data->timeFormat, &hour, &doubled, &separator);
        if (type == LOCALE_ITIME) value = hour == u'H' ? u"1" : u"0";
        else if (type == LOCALE_ITLZERO) value = doubled ? u"1" : u"0";
        else value = std::u16string(1, separator ? separator : u':');
        break;
      case LOCALE_SSHORTDATE:
        if (!(ref.overrides && nls::ReadOverride(u"SSDte", &value))) value = calendarData().shortDate;
        break;
      case LOCALE_SLONGDATE:
        if (!(ref.overrides && nls::ReadOverride(u"SLDte", &value))) value = calendarData().longDate;
        break;
      case LOCALE_SDATE: {
        std::u16string picture;
        if (!(ref.overrides && nls::ReadOverride(u"SSDte", &picture))) picture = calendarData().shortDate;
        value = std::u16string(1, nls::DateSeparator(picture));
        break;
      }
      case LOCALE_ICALENDARTYPE: value = nls::Number(nls::CalendarType(ref)); break;
      case LOCALE_IOPTIONALCALENDAR: value = nls::Number(data->optionalCalendar); break;
      case LOCALE_IFIRSTDAYOFWEEK: value = nls::Number(data->firstDayOfWeek); break;
      default:
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
  }
  return nls::CopyOut(value, lpLCData, cchData);
}
