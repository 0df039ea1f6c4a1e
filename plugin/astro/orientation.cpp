/*
 * orientation.cpp: how the Moon's disc lies on the sky: the position angle
 * of its bright limb (from the disc's north point through east, the Sun's
 * direction seen from the Moon's place on the sky) and its parallactic
 * angle (the position angle of the observer's zenith), after Meeus,
 * Astronomical Algorithms, chapters 48 and 14. Their difference is the
 * bright limb's angle from the zenith: how a person sees the crescent lie.
 * Positions are geocentric; the observer's parallax turns the disc by far
 * less than a degree.
 */
#include "astro.h"

#include <cmath>

namespace {

constexpr double kRadians = 0.017453292519943295;
constexpr double kDegrees = 57.29577951308232;

}  // namespace

double BrightLimbAngle(double julianYears) {
  const double e = Obliquity(julianYears);
  double sunRa, sunDec, moonRa, moonDec;
  SunEquatorial(SunLongitude(julianYears), e, &sunRa, &sunDec);
  MoonEquatorial(MoonLongitude(julianYears), MoonLatitude(julianYears), e, &moonRa, &moonDec);
  const double d0 = sunDec * kRadians, d = moonDec * kRadians, da = (sunRa - moonRa) * kRadians;
  const double chi = std::atan2(std::cos(d0) * std::sin(da),
                                std::sin(d0) * std::cos(d) - std::cos(d0) * std::sin(d) * std::cos(da));
  return Normalize360(chi * kDegrees);
}

double MoonParallacticAngle(double julianYears, double latitude, double longitude) {
  double ra, dec;
  MoonEquatorial(MoonLongitude(julianYears), MoonLatitude(julianYears), Obliquity(julianYears), &ra, &dec);
  const double h = (LocalSiderealTime(julianYears, longitude) - ra) * kRadians;
  const double phi = latitude * kRadians, d = dec * kRadians;
  const double q = std::atan2(std::sin(h), std::tan(phi) * std::cos(d) - std::sin(d) * std::cos(h));
  return Normalize360(q * kDegrees);
}

double BrightLimbFromZenith(double julianYears, double latitude, double longitude) {
  return Normalize360(BrightLimbAngle(julianYears) - MoonParallacticAngle(julianYears, latitude, longitude));
}
