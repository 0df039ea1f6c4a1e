/*
 * wintime.h: the device clock and time zone as the platform's calls see them.
 *
 * The system time is the device clock in Universal Time (see
 * selenodia/clock.h: real, fixed, offset or driven by a script). The local
 * time is the system time in the device's time zone, which is an IANA zone
 * or a fixed offset from UT (device setting "tz"). A FILETIME counts 100 ns
 * intervals since 1601-01-01 00:00 UT.
 */
#ifndef SELENODIA_WINTIME_H
#define SELENODIA_WINTIME_H

#include "windef.h"

#ifndef RC_INVOKED
/* The time zone record. Bias is in minutes with UT = local time + bias;
 * StandardBias and DaylightBias are added to Bias in their seasons.
 * StandardDate and DaylightDate tell when each season starts: with wYear 0
 * they are yearly rules (wMonth, wDayOfWeek 0 = Sunday, wDay the occurrence
 * 1..5 of that weekday in the month with 5 the last one, and the local wall
 * time of the change in wHour, wMinute, wSecond, wMilliseconds); with wYear
 * set they are that absolute local date. wMonth 0 means the zone has no
 * daylight time. */
typedef struct _TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
} TIME_ZONE_INFORMATION, *PTIME_ZONE_INFORMATION, *LPTIME_ZONE_INFORMATION;
#endif /* RC_INVOKED */

#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2
#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)

#ifndef RC_INVOKED
SELENODIA_BEGIN_DECLS

/* The device clock now, in UT and in local time (with milliseconds; the
 * day of week is filled). */
SELENODIA_API void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
SELENODIA_API void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
SELENODIA_API void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

/* Fills the record for the device's time zone and answers which season the
 * device clock's instant is in: TIME_ZONE_ID_UNKNOWN for a zone without
 * daylight time, else TIME_ZONE_ID_STANDARD or TIME_ZONE_ID_DAYLIGHT. A
 * null pointer, or a "tz" setting that names no known zone, answers
 * TIME_ZONE_ID_INVALID with the last error ERROR_INVALID_PARAMETER or
 * ERROR_INVALID_DATA (the record is then zeroed, so local time is UT). */
SELENODIA_API DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);

/* Calendar fields <-> FILETIME. SystemTimeToFileTime checks every field
 * (years 1601 to 30827, a real day of the month, hours 0-23, minutes and
 * seconds 0-59, milliseconds 0-999; wDayOfWeek is ignored) and fails with
 * ERROR_INVALID_PARAMETER. FileTimeToSystemTime fails for values from
 * 0x8000000000000000 on. */
SELENODIA_API BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
SELENODIA_API BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);

/* UT <-> local FILETIME with the bias in force now (the current season's),
 * as the platform does, also for instants of another season. */
SELENODIA_API BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
SELENODIA_API BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);

/* -1, 0 or 1 as the first time is earlier than, equal to or later than the
 * second. */
SELENODIA_API LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

SELENODIA_END_DECLS
#endif /* RC_INVOKED */

#endif /* SELENODIA_WINTIME_H */
