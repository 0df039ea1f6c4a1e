// kernel/calendar.h: calendar arithmetic for the platform's time, time zone
// and date format code and for the device clock. Proleptic Gregorian
// calendar; instants are ticks (100 ns since 1601-01-01 00:00 UT). Pure
// arithmetic: it reads no clock and no setting.
#ifndef SELENODIA_KERNEL_CALENDAR_H
#define SELENODIA_KERNEL_CALENDAR_H

#include <windef.h>

namespace selenodia::nls {

inline constexpr long long kTicksPerMs = 10000;
inline constexpr long long kTicksPerDay = 864000000000LL;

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

// Ticks of the Unix epoch and the conversion to milliseconds of Unix time.
inline constexpr long long kUnixEpochTicks = 116444736000000000LL;
inline double TicksToUdate(long long ticks) { return static_cast<double>(ticks - kUnixEpochTicks) / kTicksPerMs; }

}  // namespace selenodia::nls

#endif
