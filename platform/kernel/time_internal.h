// Calendar arithmetic and zone offsets shared by the time, time zone, date
// format and clock code of the platform. Proleptic Gregorian calendar;
// instants are ticks (100 ns since 1601-01-01 00:00 UT).
#ifndef SELENODIA_KERNEL_TIME_INTERNAL_H
#define SELENODIA_KERNEL_TIME_INTERNAL_H

#include <windef.h>

namespace selenodia::nls {

inline constexpr long long kTicksPerMs = 10000;
inline constexpr long long kTicksPerDay = 864000000000LL;
// Days from 0001-01-01 (day 0) to 1601-01-01.
inline constexpr long long kDaysTo1601 = 584388;

// Days since 1970-01-01 of a Gregorian date (any month/day, not checked).
long long DaysFromCivil(long long year, unsigned month, unsigned day);
// Number of days in a month (0 for a month outside 1..12).
unsigned DaysInMonth(long long year, unsigned month);
// 0 = Sunday ... 6 = Saturday of a day counted from 1970-01-01.
unsigned WeekdayOfDays(long long days);

// True when the fields name a real date (years 1601 to 30827).
bool ValidDate(unsigned year, unsigned month, unsigned day);
// Checks every field of `st` (wDayOfWeek ignored) and converts it to ticks.
bool SystemTimeToTicks(const SYSTEMTIME& st, long long* ticks);
// Ticks (0 up to 0x7FFF...) to calendar fields with the day of week.
void TicksToSystemTime(long long ticks, SYSTEMTIME* st);

// Ticks of the Unix epoch and the conversion from milliseconds of Unix time.
inline constexpr long long kUnixEpochTicks = 116444736000000000LL;
inline double TicksToUdate(long long ticks) { return static_cast<double>(ticks - kUnixEpochTicks) / kTicksPerMs; }

// The device zone's total offset (local - UT, minutes) at an instant; false
// when the "tz" setting names no zone (the offset is then 0).
bool ZoneOffsetAt(long long utcTicks, int* offsetMinutes);

}  // namespace selenodia::nls

#endif
