// Calendar arithmetic of the platform's time code and of the device clock.
// See kernel/calendar.h.

#include "kernel/calendar.h"

namespace selenodia::nls {

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts from 0000-03-01 in 400-year eras, so that the leap day ends a year.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

static bool IsLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(long long year, unsigned month) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

unsigned WeekdayOfDays(long long days) {
  // 1970-01-01 was a Thursday.
  long long w = (days + 4) % 7;
  return static_cast<unsigned>(w < 0 ? w + 7 : w);
}

bool ValidDate(unsigned year, unsigned month, unsigned day) {
  return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool SystemTimeToTicks(const SYSTEMTIME& st, long long* ticks) {
  if (!ValidDate(st.wYear, st.wMonth, st.wDay) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  const long long days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) - DaysFromCivil(1601, 1, 1);
  *ticks = days * kTicksPerDay +
           ((st.wHour * 60LL + st.wMinute) * 60 + st.wSecond) * 10000000LL + st.wMilliseconds * kTicksPerMs;
  return true;
}

void TicksToSystemTime(long long ticks, SYSTEMTIME* st) {
  long long days = ticks / kTicksPerDay;
  long long rest = ticks % kTicksPerDay;
  if (rest < 0) {
    rest += kTicksPerDay;
    --days;
  }
  // Civil date from days since 1970-01-01 (inverse of DaysFromCivil).
  const long long z = days + DaysFromCivil(1601, 1, 1) + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  st->wDayOfWeek = static_cast<WORD>(WeekdayOfDays(days + DaysFromCivil(1601, 1, 1)));
  const long long ms = rest / kTicksPerMs;
  st->wHour = static_cast<WORD>(ms / 3600000);
  st->wMinute = static_cast<WORD>(ms / 60000 % 60);
  st->wSecond = static_cast<WORD>(ms / 1000 % 60);
  st->wMilliseconds = static_cast<WORD>(ms % 1000);
}

}  // namespace selenodia::nls
