// GetDateFormatW and GetTimeFormatW: the platform's pictures over ICU's
// calendars and names (see locale.cpp for where the names and default
// pictures come from).
//
// A picture is read once into fields (runs of one letter) and literals.
// Date fields: d, dd, ddd, dddd (more d's read as dddd), M, MM, MMM, MMMM,
// y, yy, yyyy (three or more y's), g or gg (any run). Time fields: h, hh,
// H, HH, m, mm, s, ss, t, tt. A single quote opens literal text that runs
// to the next single quote; inside it two quotes stand for one quote
// character, so '' alone is an empty literal and 'don''t' is don't. An
// unclosed quote runs to the end. Any other character is copied.
//
// The calendar fields (era, year of era, month, day, weekday) come from
// ICU's calendar of the platform calendar id, so the Japanese era calendar
// changes eras on the dates ICU knows (1989-01-08 Heisei, 2019-05-01
// Reiwa).

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <winbase.h>
#include <winerror.h>
#include <winnls.h>
#include <wintime.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kernel/calendar.h"
#include "kernel/locale_internal.h"

namespace selenodia::nls {
namespace {

struct Token {
  bool field = false;
  char16_t letter = 0;
  int run = 0;
  std::u16string text;  // literal text
};

std::vector<Token> Tokenize(const std::u16string& picture, const char16_t* letters) {
  std::vector<Token> tokens;
  auto literal = [&](char16_t c) {
    if (tokens.empty() || tokens.back().field) tokens.push_back(Token{});
    tokens.back().text += c;
  };
  const size_t n = picture.size();
  for (size_t i = 0; i < n;) {
    const char16_t c = picture[i];
    if (c == u'\'') {
      ++i;
      while (i < n) {
        if (picture[i] == u'\'') {
          if (i + 1 < n && picture[i + 1] == u'\'') {
            literal(u'\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal(picture[i++]);
      }
      continue;
    }
    bool isField = false;
    for (const char16_t* l = letters; *l; ++l) isField |= (*l == c);
    if (!isField) {
      literal(c);
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && picture[j] == c) ++j;
    tokens.push_back(Token{true, c, static_cast<int>(j - i), {}});
    i = j;
  }
  return tokens;
}

std::u16string Digits(long value, int width) {
  char buf[32];
  snprintf(buf, sizeof buf, "%0*ld", width, value);
  std::u16string out;
  for (const char* p = buf; *p; ++p) out += static_cast<char16_t>(*p);
  return out;
}

struct DateFields {
  int era = 0, year = 0, month = 0 /* 0-based */, day = 1, weekday = 0 /* 0 = Sunday */;
};

bool CalendarFields(const std::string& icu, int calendarId, const SYSTEMTIME& date, DateFields* out) {
  icu::Locale loc(icu.c_str());
  UErrorCode status = U_ZERO_ERROR;
  loc.setKeywordValue("calendar", IcuCalendarName(calendarId), status);
  status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), loc, status));
  if (U_FAILURE(status) || !cal) return false;
  const long long days = DaysFromCivil(date.wYear, date.wMonth, date.wDay);
  cal->setTime(static_cast<UDate>(days) * 86400000.0 + 43200000.0, status);
  out->era = cal->get(UCAL_ERA, status);
  out->year = cal->get(UCAL_YEAR, status);
  out->month = cal->get(UCAL_MONTH, status);
  out->day = cal->get(UCAL_DATE, status);
  out->weekday = cal->get(UCAL_DAY_OF_WEEK, status) - 1;
  return U_SUCCESS(status);
}

const std::u16string& Pick(const std::u16string* names, int count, int index) {
  static const std::u16string empty;
  return index >= 0 && index < count ? names[index] : empty;
}

std::u16string FormatDate(const std::vector<Token>& tokens, const CalendarData& cal, const DateFields& f) {
  bool dayNumber = false;
  for (const Token& t : tokens) dayNumber |= t.field && t.letter == u'd' && t.run <= 2;
  std::u16string out;
  for (const Token& t : tokens) {
    if (!t.field) {
      out += t.text;
      continue;
    }
    switch (t.letter) {
      case u'd':
        if (t.run <= 2) out += Digits(f.day, t.run);
        else out += Pick(t.run == 3 ? cal.abbrevDays : cal.days, 7, f.weekday);
        break;
      case u'M':
        if (t.run <= 2) out += Digits(f.month + 1, t.run);
        else if (t.run == 3) out += Pick(dayNumber ? cal.abbrevGenitiveMonths : cal.abbrevMonths, 13, f.month);
        else out += Pick(dayNumber ? cal.genitiveMonths : cal.months, 13, f.month);
        break;
      case u'y':
        if (t.run <= 2) out += Digits(f.year % 100, t.run);
        else out += Digits(f.year, cal.eraYears ? 2 : 4);
        break;
      case u'g':
        if (f.era >= 0 && static_cast<size_t>(f.era) < cal.eras.size()) out += cal.eras[f.era];
        break;
    }
  }
  return out;
}

// Removes field `i` with the literal that separates it from its neighbour
// (the one before it, or after it when it comes first).
void DropField(std::vector<Token>& tokens, size_t i) {
  if (i > 0 && !tokens[i - 1].field) {
    tokens.erase(tokens.begin() + static_cast<long>(i) - 1, tokens.begin() + static_cast<long>(i) + 1);
  } else if (i + 1 < tokens.size() && !tokens[i + 1].field) {
    tokens.erase(tokens.begin() + static_cast<long>(i), tokens.begin() + static_cast<long>(i) + 2);
  } else {
    tokens.erase(tokens.begin() + static_cast<long>(i));
  }
}

}  // namespace
}  // namespace selenodia::nls

using namespace selenodia;

int GetDateFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCWSTR lpFormat, LPWSTR lpDateStr,
                   int cchDate) {
  if (cchDate < 0 || (cchDate > 0 && !lpDateStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // LOCALE_USE_CP_ACP only concerns the ANSI form of the call; it is accepted.
  const DWORD known =
      DATE_SHORTDATE | DATE_LONGDATE | DATE_USE_ALT_CALENDAR | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
  if ((dwFlags & ~known) != 0 || ((dwFlags & DATE_SHORTDATE) && (dwFlags & DATE_LONGDATE)) ||
      (lpFormat && (dwFlags & (DATE_SHORTDATE | DATE_LONGDATE)))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  nls::LocaleRef ref;
  if (!nls::ResolveLocale(Locale, (dwFlags & LOCALE_NOUSEROVERRIDE) != 0, &ref)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  SYSTEMTIME date;
  if (lpDate) {
    date = *lpDate;
    if (!nls::ValidDate(date.wYear, date.wMonth, date.wDay)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  } else {
    GetLocalTime(&date);
  }

  // The calendar: the user's, or with DATE_USE_ALT_CALENDAR the locale's
  // optional one, whose own default pictures then replace the overrides.
  int calendarId = nls::CalendarType(ref);
  bool useOverrides = ref.overrides;
  if (dwFlags & DATE_USE_ALT_CALENDAR) {
    const int optional = nls::Data(ref.icu)->optionalCalendar;
    if (optional != 0 && optional != calendarId) {
      calendarId = optional;
      useOverrides = false;
    }
  }
  auto cal = nls::Calendar(ref.icu, calendarId);
  if (!cal) cal = nls::Calendar(ref.icu, CAL_GREGORIAN);
  nls::DateFields fields;
  if (!cal || !nls::CalendarFields(ref.icu, cal->calendarId, date, &fields)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  std::u16string picture;
  if (lpFormat) {
    picture = lpFormat;
  } else if (dwFlags & DATE_LONGDATE) {
    if (!(useOverrides && nls::ReadOverride(u"SLDte", &picture))) picture = cal->longDate;
  } else {
    if (!(useOverrides && nls::ReadOverride(u"SSDte", &picture))) picture = cal->shortDate;
  }
  const std::u16string text = nls::FormatDate(nls::Tokenize(picture, u"dMyg"), *cal, fields);
  return nls::CopyOut(text, lpDateStr, cchDate);
}

int GetTimeFormatW(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCWSTR lpFormat, LPWSTR lpTimeStr,
                   int cchTime) {
  if (cchTime < 0 || (cchTime > 0 && !lpTimeStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD known = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT |
                      LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
  if ((dwFlags & ~known) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  nls::LocaleRef ref;
  if (!nls::ResolveLocale(Locale, (dwFlags & LOCALE_NOUSEROVERRIDE) != 0, &ref)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  SYSTEMTIME time;
  if (lpTime) {
    time = *lpTime;
    if (time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  } else {
    GetLocalTime(&time);
  }
  const auto data = nls::Data(ref.icu);
  std::vector<nls::Token> tokens = nls::Tokenize(lpFormat ? std::u16string(lpFormat) : nls::TimeFormat(ref), u"hHmst");
  for (size_t i = tokens.size(); i-- > 0;) {
    if (i >= tokens.size() || !tokens[i].field) continue;
    const char16_t l = tokens[i].letter;
    if ((l == u's' && (dwFlags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS))) ||
        (l == u'm' && (dwFlags & TIME_NOMINUTESORSECONDS)) || (l == u't' && (dwFlags & TIME_NOTIMEMARKER)))
      nls::DropField(tokens, i);
  }
  const std::u16string& marker = time.wHour < 12 ? data->am : data->pm;
  std::u16string out;
  for (const nls::Token& t : tokens) {
    if (!t.field) {
      out += t.text;
      continue;
    }
    const int width = t.run >= 2 ? 2 : 1;
    switch (t.letter) {
      case u'h':
        if (dwFlags & TIME_FORCE24HOURFORMAT) out += nls::Digits(time.wHour, width);
        else out += nls::Digits(time.wHour % 12 == 0 ? 12 : time.wHour % 12, width);
        break;
      case u'H': out += nls::Digits(time.wHour, width); break;
      case u'm': out += nls::Digits(time.wMinute, width); break;
      case u's': out += nls::Digits(time.wSecond, width); break;
      case u't':
        if (t.run == 1) out += marker.substr(0, 1);
        else out += marker;
        break;
    }
  }
  return nls::CopyOut(out, lpTimeStr, cchTime);
}
