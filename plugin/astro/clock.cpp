/*
 * clock.cpp: the two operations of the astronomy that read the platform: the
 * time zone bias in force now and the current instant of the system clock.
 */
#include "astro.h"

#include <cstring>

int32_t TimeZoneBias() {
  TIME_ZONE_INFORMATION zone;
  std::memset(&zone, 0, sizeof zone);
  switch (GetTimeZoneInformation(&zone)) {
    case TIME_ZONE_ID_STANDARD:
      return zone.Bias + zone.StandardBias;
    case TIME_ZONE_ID_DAYLIGHT:
      return zone.Bias + zone.DaylightBias;
    case TIME_ZONE_ID_UNKNOWN:
      return zone.Bias;
    default:
      return 0;
  }
}

double CurrentMjd() {
  SYSTEMTIME now;
  std::memset(&now, 0, sizeof now);
  GetSystemTime(&now);
  return MjdFromSystemTime(now, false);
}
