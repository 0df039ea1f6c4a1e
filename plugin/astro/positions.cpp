/*
 * positions.cpp: the Sun and the Moon from truncated series in T, their
 * equatorial coordinates with the mean obliquity, the local mean sidereal
 * time, refraction, the altitudes above the horizon, and the AstroState that
 * caches them per instant.
 *
 * Each series is a mean term linear in T plus terms amplitude * sin(phase +
 * rate * T), phase in degrees and rate in degrees per Julian year. No
 * nutation, aberration or height above sea level enters.
 */
#include "astro.h"

#include <cmath>

namespace {

// Degrees are the unit at every function boundary here. Radians appear only around calls to the
// trigonometric functions, so an angle passed on without Rad or Deg breaks the sums that follow.
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kDegPerRad = 57.29577951308232;

double Rad(double x) { return x * kRadPerDeg; }
double Deg(double x) { return x * kDegPerRad; }

/* One series term amplitude * sin(phase + rate * T), the angle reduced first. */
double Term(double amplitude, double phase, double rate, double t) {
  // At rate 719.981, phase 355.05 and T = 10 the angle is 7554.86, which reduces to 354.86 before
  // the sine is taken.
  return amplitude * std::sin(Rad(Normalize360(rate * t + phase)));
}

/* Refraction at the horizon and above: altitude (degrees) and seconds of arc. */
struct RefractionRow {
  double altitude;
  double seconds;
};
// Refraction takes the first row whose altitude exceeds its argument, so altitudes must stay in
// ascending order, and its loop bound of 30 must remain the last index. The first row, 2064 / 3600
// = 0.57333 degrees, equals the constant returned at or below the horizon, so the curve has no
// jump there.
const RefractionRow kRefractionTable[31] = {
    {0, 2064},  {0.2, 1914}, {0.4, 1781}, {0.6, 1661}, {0.8, 1554}, {1, 1457}, {1.5, 1253},
    {2, 1093},  {2.5, 964},  {3, 860},    {3.5, 774},  {4, 701},    {5, 589},  {6, 505},
    {7, 442},   {8, 391},    {9, 351},    {10, 317},   {12, 266},   {14, 228}, {16, 199},
    {18, 176},  {20, 158},   {25, 124},   {30, 100},   {40, 69},    {50, 49},  {60, 33},
    {70, 21},   {80, 10},    {90, 0},
};

/* Altitude of a body at right ascension `ra` and declination `dec` for an
 * observer at latitude `lat` under sidereal time `lst` (all degrees). */
double AltitudeOf(double ra, double dec, double lat, double lst) {
  // The hour angle is left unreduced because only its cosine is used: lst 10 and ra 350 give -340,
  // which has the same cosine as 20.
  const double h = lst - ra;
  // With the body on the meridian (h = 0) the sum becomes cos(lat - dec): latitude 50 and
  // declination 20 give an altitude of 60.
  return Deg(std::asin(std::cos(Rad(lat)) * std::cos(Rad(dec)) * std::cos(Rad(h)) +
                       std::sin(Rad(lat)) * std::sin(Rad(dec))));
}

}  // namespace

// Amplitudes are in degrees. The length 18 is repeated in the call in SunLongitude, so adding or
// removing a row means changing both; the other series tables are tied to their callers in the
// same way.
const SeriesTerm SUN_LONGITUDE_TERMS[18] = {
    {0.02, 355.05, 719.981},  /* 1 */
    {0.0048, 234.95, 19.341},  /* 2 */
    {0.002, 247.1, 329.64},  /* 3 */
    {0.0018, 297.8, 4452.67},  /* 4 */
    {0.0018, 251.3, 0.2},  /* 5 */
    {0.0015, 343.2, 450.37},  /* 6 */
    {0.0013, 81.4, 225.18},  /* 7 */
    {0.0008, 132.5, 659.29},  /* 8 */
    {0.0007, 153.3, 90.38},  /* 9 */
    {0.0007, 206.8, 30.35},  /* 10 */
    {0.0006, 29.8, 337.18},  /* 11 */
    {0.0005, 207.4, 1.5},  /* 12 */
    {0.0005, 291.2, 22.81},  /* 13 */
    {0.0004, 234.9, 315.56},  /* 14 */
    {0.0004, 157.3, 299.3},  /* 15 */
    {0.0004, 21.1, 720.02},  /* 16 */
    {0.0003, 352.5, 1079.97},  /* 17 */
    {0.0003, 329.7, 44.43},  /* 18 */
};

// These amplitudes are parts of a base-10 logarithm, not distances. The second row has rate 0 and
// phase 90, so it contributes a constant 0.00003.
const SeriesTerm SUN_DISTANCE_TERMS[5] = {
    {0.000091, 265.1, 719.98},  /* 1 */
    {0.00003, 90.0, 0.0},  /* 2 */
    {0.000013, 27.8, 4452.67},  /* 3 */
    {0.000007, 254.0, 450.4},  /* 4 */
    {0.000007, 156.0, 329.6},  /* 5 */
};

// The largest periodic term, amplitude 6.2887, is kept out of the table because its phase varies
// with MOON_ARGUMENT_TERMS; MoonLongitude adds it separately.
const SeriesTerm MOON_LONGITUDE_TERMS[62] = {
    {1.274, 100.738, 4133.3536},  /* 1 */
    {0.6583, 235.7, 8905.3422},  /* 2 */
    {0.2136, 269.926, 9543.9773},  /* 3 */
    {0.1856, 177.525, 359.9905},  /* 4 */
    {0.1143, 6.546, 9664.0404},  /* 5 */
    {0.0588, 214.22, 638.635},  /* 6 */
    {0.0572, 103.21, 3773.363},  /* 7 */
    {0.0533, 10.66, 13677.331},  /* 8 */
    {0.0459, 238.18, 8545.352},  /* 9 */
    {0.041, 137.43, 4411.998},  /* 10 */
    {0.0348, 117.84, 4452.671},  /* 11 */
    {0.0305, 312.49, 5131.979},  /* 12 */
    {0.0153, 130.84, 758.698},  /* 13 */
    {0.0125, 141.51, 14436.029},  /* 14 */
    {0.011, 231.59, 4892.052},  /* 15 */
    {0.0107, 336.44, 13038.696},  /* 16 */
    {0.01, 44.89, 14315.966},  /* 17 */
    {0.0085, 201.5, 8266.71},  /* 18 */
    {0.0079, 278.2, 4493.34},  /* 19 */
    {0.0068, 53.2, 9265.33},  /* 20 */
    {0.0052, 197.2, 319.32},  /* 21 */
    {0.005, 295.4, 4812.66},  /* 22 */
    {0.0048, 235.0, 19.34},  /* 23 */
    {0.004, 13.2, 13317.34},  /* 24 */
    {0.004, 145.6, 18449.32},  /* 25 */
    {0.004, 119.5, 1.33},  /* 26 */
    {0.0039, 111.3, 17810.68},  /* 27 */
    {0.0037, 349.1, 5410.62},  /* 28 */
    {0.0027, 272.5, 9183.99},  /* 29 */
    {0.0026, 107.2, 13797.39},  /* 30 */
    {0.0024, 211.9, 988.63},  /* 31 */
    {0.0024, 252.8, 9224.66},  /* 32 */
    {0.0022, 240.6, 8185.36},  /* 33 */
    {0.0021, 87.5, 9903.97},  /* 34 */
    {0.0021, 175.1, 719.98},  /* 35 */
    {0.0021, 105.6, 3413.37},  /* 36 */
    {0.002, 55.0, 19.34},  /* 37 */
    {0.0018, 4.1, 4013.29},  /* 38 */
    {0.0016, 242.2, 18569.38},  /* 39 */
    {0.0012, 339.0, 12678.71},  /* 40 */
    {0.0011, 276.5, 19208.02},  /* 41 */
    {0.0009, 218.0, 8586.0},  /* 42 */
    {0.0008, 188.0, 14037.3},  /* 43 */
    {0.0008, 204.0, 7906.7},  /* 44 */
    {0.0007, 140.0, 4052.0},  /* 45 */
    {0.0007, 275.0, 4853.3},  /* 46 */
    {0.0007, 216.0, 278.6},  /* 47 */
    {0.0006, 128.0, 1118.7},  /* 48 */
    {0.0005, 247.0, 22582.7},  /* 49 */
    {0.0005, 181.0, 19088.0},  /* 50 */
    {0.0005, 114.0, 17450.7},  /* 51 */
    {0.0005, 332.0, 5091.3},  /* 52 */
    {0.0004, 313.0, 398.7},  /* 53 */
    {0.0004, 278.0, 120.1},  /* 54 */
    {0.0004, 71.0, 9584.7},  /* 55 */
    {0.0004, 20.0, 720.0},  /* 56 */
    {0.0003, 83.0, 3814.0},  /* 57 */
    {0.0003, 66.0, 3494.7},  /* 58 */
    {0.0003, 147.0, 18089.3},  /* 59 */
    {0.0003, 311.0, 5492.0},  /* 60 */
    {0.0003, 161.0, 40.7},  /* 61 */
    {0.0003, 280.0, 23221.3},  /* 62 */
};

// This sum, in degrees, shifts the phase of the Moon's main longitude term and is never added to
// the longitude itself.
const SeriesTerm MOON_ARGUMENT_TERMS[4] = {
    {0.004, 119.5, 1.33},  /* 1 */
    {0.002, 55.0, 19.34},  /* 2 */
    {0.0006, 71.0, 0.2},  /* 3 */
    {0.0006, 54.0, 19.3},  /* 4 */
};

const SeriesTerm MOON_LATITUDE_TERMS[46] = {
    {0.2806, 228.235, 9604.0088},  /* 1 */
    {0.2777, 138.311, 60.0316},  /* 2 */
    {0.1732, 142.427, 4073.322},  /* 3 */
    {0.0554, 194.01, 8965.374},  /* 4 */
    {0.0463, 172.55, 698.667},  /* 5 */
    {0.0326, 328.96, 13737.362},  /* 6 */
    {0.0172, 3.18, 14375.997},  /* 7 */
    {0.0093, 277.4, 8845.31},  /* 8 */
    {0.0088, 176.7, 4711.96},  /* 9 */
    {0.0082, 144.9, 3713.33},  /* 10 */
    {0.0043, 307.6, 5470.66},  /* 11 */
    {0.0042, 103.9, 18509.35},  /* 12 */
    {0.0034, 319.9, 4433.31},  /* 13 */
    {0.0025, 196.5, 8605.38},  /* 14 */
    {0.0022, 331.4, 13377.37},  /* 15 */
    {0.0021, 170.1, 1058.66},  /* 16 */
    {0.0019, 230.7, 9244.02},  /* 17 */
    {0.0018, 243.3, 8206.68},  /* 18 */
    {0.0018, 270.8, 5192.01},  /* 19 */
    {0.0017, 99.8, 14496.06},  /* 20 */
    {0.0016, 135.7, 420.02},  /* 21 */
    {0.0015, 211.1, 9284.69},  /* 22 */
    {0.0015, 45.8, 9964.0},  /* 23 */
    {0.0014, 219.2, 299.96},  /* 24 */
    {0.0013, 95.8, 4472.03},  /* 25 */
    {0.0013, 155.4, 379.35},  /* 26 */
    {0.0012, 38.4, 4812.68},  /* 27 */
    {0.0012, 148.2, 4851.36},  /* 28 */
    {0.0011, 138.3, 19147.99},  /* 29 */
    {0.001, 18.0, 12978.66},  /* 30 */
    {0.0008, 70.0, 17870.7},  /* 31 */
    {0.0008, 326.0, 9724.1},  /* 32 */
    {0.0007, 294.0, 13098.7},  /* 33 */
    {0.0006, 224.0, 5590.7},  /* 34 */
    {0.0006, 52.0, 13617.3},  /* 35 */
    {0.0005, 280.0, 8485.3},  /* 36 */
    {0.0005, 239.0, 4193.4},  /* 37 */
    {0.0004, 311.0, 9483.9},  /* 38 */
    {0.0004, 238.0, 23281.3},  /* 39 */
    {0.0004, 81.0, 10242.6},  /* 40 */
    {0.0004, 13.0, 9325.4},  /* 41 */
    {0.0004, 147.0, 14097.4},  /* 42 */
    {0.0003, 205.0, 22642.7},  /* 43 */
    {0.0003, 107.0, 18149.4},  /* 44 */
    {0.0003, 146.0, 3353.3},  /* 45 */
    {0.0003, 234.0, 19268.0},  /* 46 */
};

// Like MOON_ARGUMENT_TERMS, this is a phase shift in degrees, here for the main term of the
// latitude.
const SeriesTerm MOON_NODE_TERMS[5] = {
    {0.0267, 234.95, 19.341},  /* 1 */
    {0.0043, 322.1, 19.36},  /* 2 */
    {0.004, 119.5, 1.33},  /* 3 */
    {0.0026, 55.0, 19.34},  /* 4 */
    {0.0005, 307.0, 19.4},  /* 5 */
};

const SeriesTerm MOON_PARALLAX_TERMS[8] = {
    {0.0518, 224.98, 4771.989},  /* 1 */
    {0.0095, 190.7, 4133.35},  /* 2 */
    {0.0078, 325.7, 8905.34},  /* 3 */
    {0.0028, 0.0, 9543.98},  /* 4 */
    {0.0009, 100.0, 13677.3},  /* 5 */
    {0.0005, 329.0, 8545.4},  /* 6 */
    {0.0004, 194.0, 3773.4},  /* 7 */
    {0.0003, 227.0, 4412.0},  /* 8 */
};

// Taking the floor, rather than truncating, brings negative angles into the circle too: -30 gives
// floor -1 and so 330, while 725 gives 2 and so 5. A NaN stays NaN.
double Normalize360(double x) { return x - std::floor(x * 0.002777777777777778) * 360; }

// The table pointer carries no length, so `count` must not exceed the rows present. A count of 0
// gives 0.
double SeriesSum(const SeriesTerm* table, int count, double julianYears) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i)
    sum = sum + Term(table[i].amplitude, table[i].phase, table[i].rate, julianYears);
  return sum;
}

// The tilt shrinks slowly and linearly: 23.439291 degrees at T = 0, about 23.42629 at T = 100.
double Obliquity(double julianYears) { return 23.439291 - 0.000130042 * julianYears; }

double SunLongitude(double julianYears) {
  const double t = julianYears;
  // The amplitude itself drifts with T, which a constant table row cannot express, so this term
  // stands apart from the series. At T = 20 it is 1.9136.
  const double e = Term(1.9146 - 0.00005 * t, 357.538, 359.991, t);
  const double s = SeriesSum(SUN_LONGITUDE_TERMS, 18, t);
  // Only the final sum is reduced, since the periodic parts may be negative. At T = 0 the mean
  // 280.4603 and the main term of about -0.0822 give 280.378 before the small terms.
  return Normalize360(((360.00769 * t + 280.4603) + e) + s);
}

double SunDistance(double julianYears) {
  const double t = julianYears;
  const double e = Term(0.007256 - 0.0000002 * t, 267.54, 359.991, t);
  // The series describes the logarithm of the distance, so an exponent of 0 means distance 1. The
  // main term alone swings the result between about 0.983 and 1.017 astronomical units.
  return std::pow(10.0, SeriesSum(SUN_DISTANCE_TERMS, 5, t) + e);
}

double MoonLongitude(double julianYears) {
  const double t = julianYears;
  // The four amplitudes add up to 0.0072 degrees at most, which moves the longitude by less than
  // 0.001 degree.
  const double a = SeriesSum(MOON_ARGUMENT_TERMS, 4, t);
  const double main = Term(6.2887, a + 134.961, 4771.9886, t);
  const double s = SeriesSum(MOON_LONGITUDE_TERMS, 62, t);
  return Normalize360(((4812.67881 * t + 218.3161) + main) + s);
}

double MoonLatitude(double julianYears) {
  const double t = julianYears;
  const double b = SeriesSum(MOON_NODE_TERMS, 5, t);
  const double main = Term(5.1282, b + 93.273, 4832.0202, t);
  // The latitude is returned signed, negative south of the ecliptic, and is deliberately not
  // passed through Normalize360.
  return SeriesSum(MOON_LATITUDE_TERMS, 46, t) + main;
}

double MoonParallax(double julianYears) {
  // The eight amplitudes total 0.074, so the result stays between about 0.877 and 1.025 degrees.
  return SeriesSum(MOON_PARALLAX_TERMS, 8, julianYears) + 0.9507;
}

// The Sun is taken to lie exactly on the ecliptic, so these are the formulas of MoonEquatorial
// with latitude 0. Both output pointers are written unconditionally and must be valid.
void SunEquatorial(double longitude, double obliquity, double* rightAscension,
                   double* declination) {
  const double l = Rad(longitude);
  const double e = Rad(obliquity);
  double ra = Deg(std::atan2(std::cos(e) * std::sin(l), std::cos(l)));
  // atan2 keeps the quadrant but answers between -180 and 180: longitude 270 comes out as -90 and
  // is brought back to 270.
  if (ra < 0) ra += 360;
  *rightAscension = ra;
  *declination = Deg(std::asin(std::sin(e) * std::sin(l)));
}

void MoonEquatorial(double longitude, double latitude, double obliquity, double* rightAscension,
                    double* declination) {
  const double l = Rad(longitude);
  const double b = Rad(latitude);
  const double e = Rad(obliquity);
  *declination =
      Deg(std::asin(std::sin(e) * std::cos(b) * std::sin(l) + std::cos(e) * std::sin(b)));
  // Both arguments carry the factor cos(b), which is positive for the Moon's small latitudes. It
  // leaves the angle unchanged and avoids a tangent.
  double ra = Deg(std::atan2(std::cos(e) * std::cos(b) * std::sin(l) - std::sin(e) * std::sin(b),
                             std::cos(b) * std::cos(l)));
  if (ra < 0) ra += 360;
  *rightAscension = ra;
}

double LocalSiderealTime(double julianYears, double longitude) {
  const double t = julianYears;
  double whole;
  // An MJD begins at midnight UT, so its fraction is the part of the day elapsed: 60000.75 gives
  // 0.75, or 270 degrees of rotation.
  const double f = std::fabs(std::modf(MjdFromJulianYears(t), &whole));
  // The polynomial in T is the slow gain of the stars on the Sun, about 360.0077 / 365.25 = 0.9856
  // degrees a day; f * 360 is the daily turn. The longitude is added, so east counts as positive.
  return Normalize360((((3.879e-08 * t + 360.007700536) * t + f * 360) + 100.4606) + longitude);
}

double Refraction(double altitude) {
  const double h = altitude;
  // Bodies below the horizon get the horizon's value, in degrees like every result here.
  if (h <= 0) return 0.5733333333333334;
  for (int i = 1; i <= 30; ++i) {
    const RefractionRow& hi = kRefractionTable[i];
    // For altitude 4.5 the rows 4 and 5 are used: 0.5 * (589 - 701) + 701 = 645 seconds, or 0.1792
    // degrees. Starting at index 1 guarantees a lower row.
    if (h < hi.altitude) {
      const RefractionRow& lo = kRefractionTable[i - 1];
      return ((h - lo.altitude) / (hi.altitude - lo.altitude) * (hi.seconds - lo.seconds) +
              lo.seconds) *
             0.0002777777777777778;
    }
  }
  // Reached at 90 degrees and above, where the table also ends in 0, and for NaN, which fails each
  // comparison.
  return 0;
}

double ApparentAltitude(double altitude, double parallax) {
  const double refracted = Refraction(altitude) + altitude;
  // sin(90 - refracted) is the cosine of the altitude, so parallax lowers the body fully at the
  // horizon and not at all at the zenith. At altitude 0 the Sun ends near 0.5733 - 0.0024 =
  // 0.5709.
  return refracted - Deg(std::asin(std::sin(Rad(parallax)) * std::sin(Rad(90 - refracted))));
}

// Only the observer's place is read from `state`; the time comes from the argument. Other instants
// can therefore be evaluated without disturbing the cached one.
double SunAltitudeAt(const AstroState& state, double julianYears) {
  const double t = julianYears;
  double ra, dec;
  SunEquatorial(SunLongitude(t), Obliquity(t), &ra, &dec);
  const double altitude = AltitudeOf(ra, dec, state.latitude, LocalSiderealTime(t, state.longitude));
  // The parallax at distance 1, in degrees, divided by the current distance.
  const double parallax = 0.002442818888888889 / SunDistance(t);
  return ApparentAltitude(altitude, parallax);
}

// The result is the geometric altitude seen from the Earth's centre: unlike SunAltitudeAt, it
// includes neither refraction nor parallax.
double MoonAltitudeAt(const AstroState& state, double julianYears) {
  const double t = julianYears;
  double ra, dec;
  MoonEquatorial(MoonLongitude(t), MoonLatitude(t), Obliquity(t), &ra, &dec);
  return AltitudeOf(ra, dec, state.latitude, LocalSiderealTime(t, state.longitude));
}

// The out-of-range starting values force the first UpdatePhase to do full work: any elongation
// below 360 is smaller than 999, so the new Moon is searched for and the lit fraction computed.
// Both longitudes hold 0 until then.
AstroState::AstroState(double latitude, double longitude)
    : latitude(latitude),
      longitude(longitude),
      instant(kUnsetInstant),
      julianYears(JulianYears(kUnsetInstant)),
      phaseDone(false),
      newMoonT(-999.0),
      elongation(999.0),
      litFraction(-999.0),
      moonAge(-999.0),
      moonPositionDone(false),
      sunPositionDone(false),
      moonAltitude(0.0),
      sunAltitude(0.0),
      moonLongitude(0.0),
      sunLongitude(0.0) {
  SetNow();
}

void AstroState::SetLocation(double newLatitude, double newLongitude) {
  if (newLatitude == latitude && newLongitude == longitude) return;
  latitude = newLatitude;
  longitude = newLongitude;
  const double m = instant;
  // Clearing the instant keeps SetTime from returning early on an unchanged time.
  instant = 0.0;
  SetTime(m);
  /* When the instant itself was 0.0 SetTime saw no change; the positions
   * still belong to the old observer. */
  moonPositionDone = false;
  sunPositionDone = false;
  // The phase does not depend on the place. Redoing it at the same instant finds the same
  // elongation, so a still valid stored new Moon is reused without a search.
  phaseDone = false;
}

// Only the done flags are cleared; the old results stay in their fields until recomputed. Code
// that reads moonLongitude or sunLongitude directly, as BrightLimbFromZenith does, therefore needs
// EnsurePhase after a change of time. The stored new Moon is kept on purpose, for UpdatePhase to
// test against the new instant.
void AstroState::SetTime(double mjd) {
  if (mjd == instant) return;
  instant = mjd;
  julianYears = JulianYears(mjd);
  phaseDone = false;
  moonPositionDone = false;
  sunPositionDone = false;
}

void AstroState::SetNow() { SetTime(CurrentMjd()); }

double AstroState::SunAltitude() {
  if (!sunPositionDone) {
    // Setting the flag before the computation is harmless, because SunAltitudeAt takes the state
    // as const and never consults the flag.
    sunPositionDone = true;
    sunAltitude = SunAltitudeAt(*this, julianYears);
  }
  return sunAltitude;
}

// The Moon has its own flag, so asking for the Sun alone never evaluates the Moon's much longer
// series.
double AstroState::MoonAltitude() {
  if (!moonPositionDone) {
    moonPositionDone = true;
    moonAltitude = MoonAltitudeAt(*this, julianYears);
  }
  return moonAltitude;
}
