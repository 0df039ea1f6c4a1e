// System time and FILETIME conversions over the device clock.
//
// GetSystemTime reads the device clock (selenodia/clock.h); GetLocalTime
// adds the device zone's offset at that instant. The calendar is the
// proleptic Gregorian one; FILETIME values from 0x8000000000000000 on are
// refused, as the platform refuses them.

#include <winbase.h>
#include <winerror.h>
#include <wintime.h>

#include "kernel/calendar.h"
#include "kernel/time_internal.h"
#include "selenodia/clock.h"

using namespace selenodia;

namespace {

// Widening the high half before the shift matters, since a DWORD can't be shifted by 32. A set top
// bit would come out negative, so callers test InRange first.
long long FromFileTime(const FILETIME& ft) {
  return static_cast<long long>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME ToFileTime(long long ticks) {
  const unsigned long long u = static_cast<unsigned long long>(ticks);
  return FILETIME{static_cast<DWORD>(u & 0xffffffffu), static_cast<DWORD>(u >> 32)};
}

// The top bit of the high half becomes the sign bit of the 64-bit tick count, so a clear bit means
// FromFileTime yields zero or more.
bool InRange(const FILETIME& ft) { return (ft.dwHighDateTime & 0x80000000u) == 0; }

// Offset of the device zone now, in ticks; 0 for an unknown zone.
long long CurrentOffsetTicks() {
  int minutes = 0;
  nls::ZoneOffsetAt(clock::Now(), &minutes);
  // The LL factors keep the product out of 32-bit int: 540 minutes (+09:00) gives 324,000,000,000
  // ticks.
  return minutes * 60LL * 10000000LL;
}

}  // namespace

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  nls::TicksToSystemTime(clock::Now(), lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  // One clock reading serves both the offset lookup and the sum, so a zone transition between two
  // readings can't mix them.
  const long long now = clock::Now();
  int minutes = 0;
  nls::ZoneOffsetAt(now, &minutes);
  nls::TicksToSystemTime(now + minutes * 60LL * 10000000LL, lpSystemTime);
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = ToFileTime(clock::Now());
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  long long ticks = 0;
  // The null tests come first because the conversion dereferences the input. On failure the output
  // is left untouched.
  if (!lpSystemTime || !lpFileTime || !nls::SystemTimeToTicks(*lpSystemTime, &ticks)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime = ToFileTime(ticks);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime || !InRange(*lpFileTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  nls::TicksToSystemTime(FromFileTime(*lpFileTime), lpSystemTime);
  return TRUE;
}

// Applies the offset in force now, not the one at the given time: a winter time converted during
// daylight time is shifted by the summer offset. LocalFileTimeToFileTime undoes it while the
// offset stays the same.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime || !InRange(*lpFileTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  long long local = 0;
  // A time near tick 0 in a zone behind UT would go negative, and one near the top of the range
  // ahead of UT would overflow; both are refused.
  if (__builtin_add_overflow(FromFileTime(*lpFileTime), CurrentOffsetTicks(), &local) || local < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpLocalFileTime = ToFileTime(local);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (!lpLocalFileTime || !lpFileTime || !InRange(*lpLocalFileTime)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  long long utc = 0;
  // The signs reverse here: local tick 0 at +09:00 would give -324,000,000,000 and is refused.
  if (__builtin_sub_overflow(FromFileTime(*lpLocalFileTime), CurrentOffsetTicks(), &utc) || utc < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime = ToFileTime(utc);
  return TRUE;
}

// Compares as unsigned, so values with the top bit set, which the conversions refuse, sort after
// the rest.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const unsigned long long x = (static_cast<unsigned long long>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  const unsigned long long y = (static_cast<unsigned long long>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : x > y ? 1 : 0;
}
