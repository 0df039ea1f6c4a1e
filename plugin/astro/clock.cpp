/*
 * clock.cpp: the operations of the astronomy that read the platform: the
 * time zone bias in force now, the bias in force at any instant, and the
 * current instant of the system clock.
 *
 * The bias at an instant follows the zone's yearly rules as the platform
 * reports them in TIME_ZONE_INFORMATION: DaylightDate is when daylight time
 * begins, in standard wall time; StandardDate is when it ends, in daylight
 * wall time. A date with wYear 0 is a rule (the wDay-th wDayOfWeek of
 * wMonth, 5 meaning the last); one with a year is that day of the month,
 * taken for every year. A zone whose record has no daylight date keeps one
 * bias, so every zone without daylight saving answers what TimeZoneBias
 * answers.
 */
#include "astro.h"

#include <cstring>

namespace {

constexpr double kDaysPerMinute = 0.0006944444444444445; /* 1/1440 */
constexpr double kHalfSecond = 0.5 / 86400;

/* The zone's record and the bias in force now; false when the query fails
 * (bias 0, as TimeZoneBias answers then). */
bool QueryZone(TIME_ZONE_INFORMATION* zone, int32_t* biasNow) {
  std::memset(zone, 0, sizeof *zone);
  switch (GetTimeZoneInformation(zone)) {
    case TIME_ZONE_ID_STANDARD:
      *biasNow = zone->Bias + zone->StandardBias;
      return true;
    case TIME_ZONE_ID_DAYLIGHT:
      *biasNow = zone->Bias + zone->DaylightBias;
      return true;
    case TIME_ZONE_ID_UNKNOWN:
      *biasNow = zone->Bias;
      return true;
    default:
      *biasNow = 0;
      return false;
  }
}

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static const int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

/* The wall-clock instant (an MJD in the zone's wall time before the change)
 * at which a transition date of the record falls in `year`. */
double TransitionWallTime(const SYSTEMTIME& date, int32_t year) {
  const int32_t month = date.wMonth;
  int32_t day = date.wDay;
  if (date.wYear == 0) {
    const int32_t firstWeekday = CivilFromMjd(MjdFromCivil(year, month, 1, 0, 0, 0)).wDayOfWeek;
    const int32_t week = date.wDay < 1 ? 1 : date.wDay > 5 ? 5 : date.wDay;
    day = 1 + (static_cast<int32_t>(date.wDayOfWeek) - firstWeekday + 7) % 7 + (week - 1) * 7;
    while (day > DaysInMonth(year, month)) day -= 7;
  } else if (day > DaysInMonth(year, month)) {
    day = DaysInMonth(year, month);
  }
  return MjdFromCivil(year, month, day, date.wHour, date.wMinute, date.wSecond);
}

}  // namespace

int32_t TimeZoneBias() {
  TIME_ZONE_INFORMATION zone;
  int32_t bias = 0;
  QueryZone(&zone, &bias);
  return bias;
}

int32_t TimeZoneBiasAt(double mjd) {
  TIME_ZONE_INFORMATION zone;
  int32_t biasNow = 0;
  if (!QueryZone(&zone, &biasNow)) return biasNow;
  const SYSTEMTIME& toDaylight = zone.DaylightDate;
  const SYSTEMTIME& toStandard = zone.StandardDate;
  if (toDaylight.wMonth < 1 || toDaylight.wMonth > 12 || toStandard.wMonth < 1 || toStandard.wMonth > 12)
    return biasNow;
  const int32_t standard = zone.Bias + zone.StandardBias;
  const int32_t daylight = zone.Bias + zone.DaylightBias;
  if (standard == daylight) return biasNow;

  /* The year is that of the instant in standard time; each transition's wall
   * time is turned into UT with the bias in force before it. Transitions
   * fall on whole seconds: half a second earlier, the comparison does not
   * hang on the last bit of two sums. */
  const int32_t year = CivilFromMjd(mjd - standard * kDaysPerMinute).wYear;
  const double daylightStarts =
      TransitionWallTime(toDaylight, year) + standard * kDaysPerMinute - kHalfSecond;
  const double daylightEnds = TransitionWallTime(toStandard, year) + daylight * kDaysPerMinute - kHalfSecond;
  const bool inDaylight = daylightStarts < daylightEnds
                              ? mjd >= daylightStarts && mjd < daylightEnds   /* northern: one summer */
                              : mjd >= daylightStarts || mjd < daylightEnds;  /* southern: across new year */
  return inDaylight ? daylight : standard;
}

double CurrentMjd() {
  SYSTEMTIME now;
  std::memset(&now, 0, sizeof now);
  GetSystemTime(&now);
  return MjdFromSystemTime(now, false);
}
