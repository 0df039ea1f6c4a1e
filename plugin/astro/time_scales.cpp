/*
 * time_scales.cpp: conversions around the instant (an MJD in UT): calendar
 * fields in both directions, local time and local midnight through the time
 * zone bias, Delta T, and the time argument T of the series with its inverse.
 *
 * All integer arithmetic is 32-bit and truncates toward zero, double to
 * integer conversions truncate toward zero, and the constants are the
 * doubles nearest the fractions they stand for.
 */
#include "astro.h"

#include <cmath>

namespace {

/* Days from 1 March to the first of each month (index 0 unused). */
const int32_t kMonthStartDays[13] = {0, 306, 337, 0, 31, 61, 92, 122, 153, 184, 214, 245, 275};

constexpr double kDaysPerSecond = 1.0 / 86400.0;        /* 1.1574074074074073e-05 */
constexpr double kDaysPerMinute = 0.0006944444444444445; /* 1/1440 */
constexpr double kYearsPerDay = 0.0027378507871321013;   /* 1/365.25 */
constexpr double kTropicalYearsPerDay = 0.002737907006988508; /* 1/365.2425 */

/* Truncation toward zero to 32 bits; a value with no 32-bit integer part
 * (NaN, infinities, beyond +-2^31) gives 0 instead of undefined behaviour. */
int32_t Trunc(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return 0;
  return static_cast<int32_t>(x);
}

}  // namespace

double MjdFromCivil(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second) {
  const int32_t y = month <= 2 ? year - 1 : year;
  const int32_t monthStart = month >= 0 && month <= 12 ? kMonthStartDays[month] : 0;
  const int32_t days = 365 * y + y / 400 + y / 4 - y / 100 + day - 678882 + monthStart;
  double frac = static_cast<double>(second + 60 * (minute + 60 * hour)) * kDaysPerSecond;
  if (days < 0) frac = -frac;
  return days + frac;
}

double MjdFromSystemTime(const SYSTEMTIME& time, bool isLocal) {
  double mjd = MjdFromCivil(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                            time.wSecond);
  if (!isLocal) return mjd;
  /* The bias in force at that local time: first the current one, then the
   * one at the instant it gives, when the two differ. */
  const int32_t now = TimeZoneBias();
  const double guess = mjd + now * kDaysPerMinute;
  const int32_t then = TimeZoneBiasAt(guess);
  return then == now ? guess : mjd + then * kDaysPerMinute;
}

SYSTEMTIME CivilFromMjd(double mjd) {
  double whole;
  const double frac = std::fabs(std::modf(mjd, &whole));
  int32_t n = Trunc(whole);
  int32_t secs = Trunc(frac * 86400 + 0.5);
  if (secs >= 86400) {
    secs = 0;
    n += 1;
  }

  SYSTEMTIME st = {};
  st.wDayOfWeek = static_cast<WORD>((n + 678884) % 7);

  const int32_t q = n + 678881; /* days since 0000-03-01 */
  const int32_t f = q % 146097;
  int32_t c = f / 36524;
  if (c > 3) c = 3;
  const int32_t r = f - 36524 * c;
  int32_t g = r % 1461;
  int32_t k = g / 365;
  if (k > 3) k = 3;
  g = g - 365 * k; /* day of the March-based year */
  const int32_t l = (g % 153) % 61;
  int32_t month = 5 * (g / 153) + 2 * ((g % 153) / 61) + l / 31 + 3;
  st.wDay = static_cast<WORD>(l % 31 + 1);
  int32_t year = 4 * (25 * (4 * (q / 146097) + c) + r / 1461) + k;
  if (month > 12) {
    month -= 12;
    year += 1;
  }
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);

  st.wHour = static_cast<WORD>(secs / 3600);
  st.wMinute = static_cast<WORD>((secs % 3600) / 60);
  st.wSecond = static_cast<WORD>(secs % 60);
  return st;
}

SYSTEMTIME LocalTimeOf(double mjd, int32_t* outBias) {
  const int32_t bias = TimeZoneBiasAt(mjd);
  if (outBias) *outBias = bias;
  return CivilFromMjd(mjd - bias * kDaysPerMinute);
}

double LocalMidnight(double mjd) {
  const int32_t bias = TimeZoneBiasAt(mjd);
  const double day = Trunc(mjd - bias * kDaysPerMinute);
  const double midnight = day + bias * kDaysPerMinute;
  /* A change of bias between the midnight and the instant: the midnight
   * is that day's 00:00 in the bias in force then. */
  const int32_t atMidnight = TimeZoneBiasAt(midnight);
  return atMidnight == bias ? midnight : day + atMidnight * kDaysPerMinute;
}

double LocalDayStart(double midnight, int32_t days) {
  const double start = midnight + days;
  if (TimeZoneBiasAt(start) == TimeZoneBiasAt(midnight)) return start;
  return LocalMidnight(start + 0.5);
}

double DeltaT(double mjd) {
  const double y = (Trunc(mjd) + 678941) * kTropicalYearsPerDay;
  const int32_t year = Trunc(y);
  double dt;
  if (year < 1961) {
    const double t = y - 1950;
    dt = 29.07 + 0.407 * t - t * t * 0.004291845493562232 + t * t * t * 0.00039261876717707107;
  } else if (year < 1986) {
    const double t = y - 1975;
    dt = 45.45 + 1.067 * t - t * t * 0.0038461538461538464 - t * t * t * 0.001392757660167131;
  } else if (year < 2005) {
    const double t = y - 2000;
    dt = 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t +
         0.000651814 * t * t * t * t + 0.00002373599 * t * t * t * t * t;
  } else if (year < 2050) {
    const double t = y - 2000;
    dt = 62.92 + 0.32217 * t + 0.005589 * t * t;
  } else {
    const double u = (y - 1820) * 0.01;
    dt = -20 + 32 * u * u - 0.5628 * (2150 - y);
  }
  return Trunc(dt * 10 + 0.5) * 0.1;
}

double JulianYears(double mjd) {
  return ((mjd - 51544.5) + DeltaT(mjd) * kDaysPerSecond) * kYearsPerDay;
}

double MjdFromJulianYears(double julianYears) {
  const double x = julianYears * 365.25;
  const double u = x - DeltaT(x + 51544.5) * kDaysPerSecond;
  const double v = DeltaT(u + 51544.5) * kDaysPerSecond + u;
  return ((x - v) + u) + 51544.5;
}
