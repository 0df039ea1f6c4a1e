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

/* The bright limb's position angle from the Sun's and the Moon's
 * equatorial places (Meeus 48.5). */
double LimbAngleAt(double sunRa, double sunDec, double moonRa, double moonDec) {
  const double d0 = sunDec * kRadians, d = moonDec * kRadians, da = (sunRa - moonRa) * kRadians;
  const double chi = std::atan2(std::cos(d0) * std::sin(da),
                                std::sin(d0) * std::cos(d) - std::cos(d0) * std::sin(d) * std::cos(da));
  return Normalize360(chi * kDegrees);
}

/* The parallactic angle of a body at `ra`, `dec` for local sidereal time
 * `lst` at `latitude` (Meeus 14.1). */
double ParallacticAngleAt(double ra, double dec, double lst, double latitude) {
  const double h = (lst - ra) * kRadians;
  const double phi = latitude * kRadians, d = dec * kRadians;
  const double q = std::atan2(std::sin(h), std::tan(phi) * std::cos(d) - std::sin(d) * std::cos(h));
  return Normalize360(q * kDegrees);
}

/* The bright limb's angle from the zenith at T, for the Sun's and the
 * Moon's ecliptic longitudes at T; the obliquity and the Moon's place once
 * for both angles. */
double FromZenith(double julianYears, double moonLongitude, double sunLongitude, double latitude, double longitude) {
  const double e = Obliquity(julianYears);
  double ra, dec, sunRa, sunDec;
  MoonEquatorial(moonLongitude, MoonLatitude(julianYears), e, &ra, &dec);
  SunEquatorial(sunLongitude, e, &sunRa, &sunDec);
  return Normalize360(LimbAngleAt(sunRa, sunDec, ra, dec) -
                      ParallacticAngleAt(ra, dec, LocalSiderealTime(julianYears, longitude), latitude));
}

/* The Moon's geocentric right ascension and declination at T. */
void MoonPlace(double julianYears, double* ra, double* dec) {
  MoonEquatorial(MoonLongitude(julianYears), MoonLatitude(julianYears), Obliquity(julianYears), ra, dec);
}

}  // namespace

double BrightLimbAngle(double julianYears) {
  double ra, dec, sunRa, sunDec;
  MoonPlace(julianYears, &ra, &dec);
  SunEquatorial(SunLongitude(julianYears), Obliquity(julianYears), &sunRa, &sunDec);
  return LimbAngleAt(sunRa, sunDec, ra, dec);
}

double MoonParallacticAngle(double julianYears, double latitude, double longitude) {
  double ra, dec;
  MoonPlace(julianYears, &ra, &dec);
  return ParallacticAngleAt(ra, dec, LocalSiderealTime(julianYears, longitude), latitude);
}

double BrightLimbFromZenith(double julianYears, double latitude, double longitude) {
  return FromZenith(julianYears, MoonLongitude(julianYears), SunLongitude(julianYears), latitude, longitude);
}

double BrightLimbFromZenith(const AstroState& state) {
  return FromZenith(state.julianYears, state.moonLongitude, state.sunLongitude, state.latitude, state.longitude);
}
