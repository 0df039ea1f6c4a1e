// The device time zone: device setting "tz" as an ICU zone, and
// GetTimeZoneInformation in the platform's record.
//
// The setting is an IANA zone name ("Asia/Tokyo", the default), a zone name
// of the platform itself ("Tokyo Standard Time", mapped through ICU's
// table), or a fixed offset "UTC", "UTC+09:00", "UTC-05:30" (also "UTC+9",
// "UTC+0930"; at most 18 hours), with or without the "UTC" ("+09:00").
// IsZoneSetting tells these from anything else, which the programs refuse;
// a stored value that names no zone reads as none: the record is zeroed and
// TIME_ZONE_ID_INVALID is answered, so local time equals UT.
//
// The record is built from the zone's rules near the device clock's
// instant: Bias is minus the standard offset, StandardBias 0, DaylightBias
// minus the daylight saving amount; the transition dates are the yearly
// rules as the platform writes them (month, weekday, occurrence with 5 for
// the last, local wall time before the change) and the names are ICU's
// English long names. Local times (GetLocalTime) use the zone's offset at
// the instant itself, history included.

#include <unicode/basictz.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>
#include <winbase.h>
#include <winerror.h>
#include <wintime.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/calendar.h"
#include "kernel/nls_settings.h"
#include "kernel/time_internal.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"

namespace selenodia::nls {
namespace {

struct Zone {
  std::unique_ptr<icu::TimeZone> zone;  // null: the setting names no zone
  bool fixed = false;
  std::u16string fixedName;
};

struct ZoneCache {
  std::mutex mutex;
  device::SettingReader setting{"tz", "Asia/Tokyo"};
  std::string key;
  bool valid = false;
  std::shared_ptr<const Zone> zone;
};

ZoneCache& cache() {
  static ZoneCache c;
  return c;
}

// The last record GetTimeZoneInformation built: it holds for its zone while
// the instant stays between the zone's transitions around it and within
// its local year (the rule dates carry the year), so a clock that moves a
// minute at a time does not rebuild it. [from, to) is where both hold.
struct InfoCache {
  std::mutex mutex;
  std::shared_ptr<const Zone> zone;
  UDate from = 0;
  UDate to = 0;
  TIME_ZONE_INFORMATION info{};
  DWORD answer = TIME_ZONE_ID_INVALID;
};

// The instant (UTC) at which local year `year` begins, with the offset
// `offsetMs` in force.
UDate LocalYearStart(unsigned year, int32_t offsetMs) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = 1;
  st.wDay = 1;
  long long ticks = 0;
  if (!SystemTimeToTicks(st, &ticks)) return year < 1601 ? -std::numeric_limits<double>::infinity()
                                                          : std::numeric_limits<double>::infinity();
  return TicksToUdate(ticks) - offsetMs;
}

InfoCache& infoCache() {
  static InfoCache c;
  return c;
}

// "UTC", "UTC+09:00", "UTC-5", "UTC+0530", "+09:00": the offset in minutes.
bool ParseFixedOffset(const std::string& text, int* minutes) {
  size_t at = 0;
  if (text.size() >= 3 && strncasecmp(text.c_str(), "UTC", 3) == 0) {
    if (text.size() == 3) {
      *minutes = 0;
      return true;
    }
    at = 3;
  }
  if (at >= text.size()) return false;
  const char sign = text[at];
  if (sign != '+' && sign != '-') return false;
  std::string rest = text.substr(at + 1);
  const auto colon = rest.find(':');
  int h = 0, m = 0;
  auto allDigits = [](const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
  };
  if (colon != std::string::npos) {
    const std::string hs = rest.substr(0, colon), ms = rest.substr(colon + 1);
    if (!allDigits(hs) || hs.size() > 2 || !allDigits(ms) || ms.size() != 2) return false;
    h = std::stoi(hs);
    m = std::stoi(ms);
  } else {
    if (!allDigits(rest) || rest.size() > 4 || rest.size() == 3) return false;
    if (rest.size() <= 2) {
      h = std::stoi(rest);
    } else {
      h = std::stoi(rest.substr(0, 2));
      m = std::stoi(rest.substr(2));
    }
  }
  if (m > 59 || h * 60 + m > 18 * 60) return false;
  *minutes = (sign == '-' ? -1 : 1) * (h * 60 + m);
  return true;
}

std::u16string FixedName(int minutes) {
  if (minutes == 0) return u"UTC";
  char buf[16];
  const int a = minutes < 0 ? -minutes : minutes;
  snprintf(buf, sizeof buf, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', a / 60, a % 60);
  std::u16string out;
  for (const char* p = buf; *p; ++p) out += static_cast<char16_t>(*p);
  return out;
}

std::shared_ptr<const Zone> MakeZone(const std::string& setting) {
  auto z = std::make_shared<Zone>();
  int minutes = 0;
  if (ParseFixedOffset(setting, &minutes)) {
    z->fixed = true;
    z->fixedName = FixedName(minutes);
    z->zone = std::make_unique<icu::SimpleTimeZone>(minutes * 60000, icu::UnicodeString(z->fixedName.c_str()));
    return z;
  }
  if (setting.empty()) return z;
  icu::UnicodeString id = icu::UnicodeString::fromUTF8(setting);
  std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(id));
  icu::UnicodeString got, unknown;
  icu::TimeZone::getUnknown().getID(unknown);
  if (tz && tz->getID(got) != unknown) {
    z->zone = std::move(tz);
    return z;
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString mapped;
  icu::TimeZone::getIDForWindowsID(id, nullptr, mapped, status);
  if (U_SUCCESS(status) && !mapped.isEmpty()) z->zone.reset(icu::TimeZone::createTimeZone(mapped));
  return z;
}

std::shared_ptr<const Zone> CurrentZone() {
  ZoneCache& c = cache();
  std::lock_guard lock(c.mutex);
  const std::string& setting = c.setting.Value();
  if (!c.valid || c.key != setting) {
    c.zone = MakeZone(setting);
    c.key = setting;
    c.valid = true;
  }
  return c.zone;
}

void CopyName(const icu::UnicodeString& name, WCHAR* out) {
  const int n = name.length() < 31 ? name.length() : 31;
  for (int i = 0; i < n; ++i) out[i] = static_cast<WCHAR>(name.charAt(i));
  out[n] = 0;
}

// The platform's form of a yearly rule: wall time before the change,
// `savingsBefore` being the daylight amount in force before it.
SYSTEMTIME RuleDate(const icu::AnnualTimeZoneRule& rule, int rawOffset, int savingsBefore, unsigned localYear) {
  SYSTEMTIME st{};
  const icu::DateTimeRule* r = rule.getRule();
  st.wMonth = static_cast<WORD>(r->getRuleMonth() + 1);
  const unsigned monthDays = DaysInMonth(2001, st.wMonth);  // a common year
  switch (r->getDateRuleType()) {
    case icu::DateTimeRule::DOM:
      st.wYear = static_cast<WORD>(localYear);
      st.wDay = static_cast<WORD>(r->getRuleDayOfMonth());
      st.wDayOfWeek = static_cast<WORD>(WeekdayOfDays(DaysFromCivil(localYear, st.wMonth, st.wDay)));
      break;
    case icu::DateTimeRule::DOW: {
      const int n = r->getRuleWeekInMonth();
      st.wDay = static_cast<WORD>(n < 0 || n > 5 ? 5 : n);
      st.wDayOfWeek = static_cast<WORD>(r->getRuleDayOfWeek() - 1);
      break;
    }
    case icu::DateTimeRule::DOW_GEQ_DOM: {
      const unsigned dom = static_cast<unsigned>(r->getRuleDayOfMonth());
      st.wDay = static_cast<WORD>(dom + 6 >= monthDays ? 5 : (dom - 1) / 7 + 1);
      st.wDayOfWeek = static_cast<WORD>(r->getRuleDayOfWeek() - 1);
      break;
    }
    case icu::DateTimeRule::DOW_LEQ_DOM: {
      const unsigned dom = static_cast<unsigned>(r->getRuleDayOfMonth());
      st.wDay = static_cast<WORD>(dom >= monthDays ? 5 : (dom < 7 ? 1 : dom / 7));
      st.wDayOfWeek = static_cast<WORD>(r->getRuleDayOfWeek() - 1);
      break;
    }
  }
  long long ms = r->getRuleMillisInDay();
  switch (r->getTimeRuleType()) {
    case icu::DateTimeRule::WALL_TIME: break;
    case icu::DateTimeRule::STANDARD_TIME: ms += savingsBefore; break;
    case icu::DateTimeRule::UTC_TIME: ms += rawOffset + savingsBefore; break;
  }
  if (ms >= 86400000) ms = 86399999;  // changes at 24:00 are written as the last millisecond
  if (ms < 0) ms += 86400000;
  st.wHour = static_cast<WORD>(ms / 3600000);
  st.wMinute = static_cast<WORD>(ms / 60000 % 60);
  st.wSecond = static_cast<WORD>(ms / 1000 % 60);
  st.wMilliseconds = static_cast<WORD>(ms % 1000);
  return st;
}

// The record of a zone that is not a fixed offset, at `now` with the
// offsets `raw` and `dst` in force and the local year `localYear`.
DWORD BuildZoneInformation(const icu::TimeZone& zone, UDate now, int32_t raw, int32_t dst, unsigned localYear,
                           LPTIME_ZONE_INFORMATION tzi) {
  icu::UnicodeString name;
  CopyName(zone.getDisplayName(false, icu::TimeZone::LONG, icu::Locale::getEnglish(), name), tzi->StandardName);
  name.remove();
  CopyName(zone.getDisplayName(true, icu::TimeZone::LONG, icu::Locale::getEnglish(), name), tzi->DaylightName);

  icu::InitialTimeZoneRule* initial = nullptr;
  icu::AnnualTimeZoneRule* stdRule = nullptr;
  icu::AnnualTimeZoneRule* dstRule = nullptr;
  auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&zone);
  if (basic) {
    UErrorCode status = U_ZERO_ERROR;
    basic->getSimpleRulesNear(now, initial, stdRule, dstRule, status);
    if (U_FAILURE(status)) initial = nullptr, stdRule = dstRule = nullptr;
  }
  std::unique_ptr<const icu::InitialTimeZoneRule> ownInitial(initial);
  std::unique_ptr<const icu::AnnualTimeZoneRule> ownStd(stdRule), ownDst(dstRule);

  if (!stdRule || !dstRule) {
    // No daylight time near now: one bias, whatever the zone once did.
    tzi->Bias = -(raw + dst) / 60000;
    return TIME_ZONE_ID_UNKNOWN;
  }
  const int32_t stdRaw = stdRule->getRawOffset();
  tzi->Bias = -stdRaw / 60000;
  tzi->StandardBias = -stdRule->getDSTSavings() / 60000;
  tzi->DaylightBias = -(dstRule->getRawOffset() + dstRule->getDSTSavings() - stdRaw) / 60000;
  tzi->DaylightDate = RuleDate(*dstRule, dstRule->getRawOffset(), stdRule->getDSTSavings(), localYear);
  tzi->StandardDate = RuleDate(*stdRule, stdRule->getRawOffset(), dstRule->getDSTSavings(), localYear);
  return dst != 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

}  // namespace

namespace {

bool OffsetIn(const Zone& z, long long utcTicks, int* offsetMinutes) {
  *offsetMinutes = 0;
  if (!z.zone) return false;
  UErrorCode status = U_ZERO_ERROR;
  int32_t raw = 0, dst = 0;
  z.zone->getOffset(TicksToUdate(utcTicks), false, raw, dst, status);
  if (U_FAILURE(status)) return false;
  *offsetMinutes = (raw + dst) / 60000;
  return true;
}

}  // namespace

bool ZoneOffsetAt(long long utcTicks, int* offsetMinutes) { return OffsetIn(*CurrentZone(), utcTicks, offsetMinutes); }

bool IsZoneSetting(const std::string& value) { return MakeZone(value)->zone != nullptr; }

long long LocalToUniversal(long long localTicks, const std::string* zone) {
  const auto z = zone ? MakeZone(*zone) : CurrentZone();
  // The offset in force at the local time: tried at the local time read as
  // UT, then again at the instant that gives, which settles it across a
  // transition (a local time skipped by one reads with the earlier offset).
  int first = 0, second = 0;
  OffsetIn(*z, localTicks, &first);
  OffsetIn(*z, localTicks - first * clock::kTicksPerMinute, &second);
  return localTicks - second * clock::kTicksPerMinute;
}

}  // namespace selenodia::nls

using namespace selenodia;

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi) {
  if (!tzi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  auto z = nls::CurrentZone();
  const long long nowTicks = clock::Now();
  const UDate now = nls::TicksToUdate(nowTicks);
  nls::InfoCache& cached = nls::infoCache();
  if (z->zone && !z->fixed) {
    std::lock_guard lock(cached.mutex);
    if (cached.zone == z && now >= cached.from && now < cached.to) {
      *tzi = cached.info;
      return cached.answer;
    }
  }
  std::memset(tzi, 0, sizeof *tzi);
  if (!z->zone) {
    SetLastError(ERROR_INVALID_DATA);
    return TIME_ZONE_ID_INVALID;
  }
  UErrorCode status = U_ZERO_ERROR;
  int32_t raw = 0, dst = 0;
  z->zone->getOffset(now, false, raw, dst, status);
  if (U_FAILURE(status)) {
    SetLastError(ERROR_INVALID_DATA);
    return TIME_ZONE_ID_INVALID;
  }

  if (z->fixed) {
    tzi->Bias = -raw / 60000;
    for (size_t i = 0; i < z->fixedName.size() && i < 31; ++i)
      tzi->StandardName[i] = tzi->DaylightName[i] = z->fixedName[i];
    return TIME_ZONE_ID_UNKNOWN;
  }

  SYSTEMTIME local;
  nls::TicksToSystemTime(nowTicks + (raw + dst) * 10000LL, &local);
  const DWORD answer = nls::BuildZoneInformation(*z->zone, now, raw, dst, local.wYear, tzi);
  UDate from = -std::numeric_limits<double>::infinity();
  UDate to = std::numeric_limits<double>::infinity();
  if (auto* basic = dynamic_cast<const icu::BasicTimeZone*>(z->zone.get())) {
    icu::TimeZoneTransition transition;
    if (basic->getPreviousTransition(now, true, transition)) from = transition.getTime();
    if (basic->getNextTransition(now, false, transition)) to = transition.getTime();
  }
  from = std::max(from, nls::LocalYearStart(local.wYear, raw + dst));
  to = std::min(to, nls::LocalYearStart(local.wYear + 1u, raw + dst));
  std::lock_guard lock(cached.mutex);
  cached.zone = z;
  cached.from = from;
  cached.to = to;
  cached.info = *tzi;
  cached.answer = answer;
  return answer;
}
