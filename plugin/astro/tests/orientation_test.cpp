// The Moon's bright limb and parallactic angles against the same angles
// worked out with vectors: the Moon's and the Sun's directions, the
// celestial pole and the observer's zenith as unit vectors, and each angle
// as the direction of one of them in the plane of the sky at the Moon
// (north and east unit vectors there), rather than Meeus's closed forms.
#include <gtest/gtest.h>

#include <cmath>

#include "astro.h"

namespace {

constexpr double kRad = 0.017453292519943295;

struct Vec {
  double x, y, z;
};
Vec Unit(double raDeg, double decDeg) {
  return {std::cos(decDeg * kRad) * std::cos(raDeg * kRad), std::cos(decDeg * kRad) * std::sin(raDeg * kRad),
          std::sin(decDeg * kRad)};
}
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/* Position angle (from north through east) of the direction of `target`
 * on the sky at the Moon's place. */
double PositionAngle(double moonRa, double moonDec, Vec target) {
  const Vec east = {-std::sin(moonRa * kRad), std::cos(moonRa * kRad), 0};
  const Vec north = {-std::sin(moonDec * kRad) * std::cos(moonRa * kRad),
                     -std::sin(moonDec * kRad) * std::sin(moonRa * kRad), std::cos(moonDec * kRad)};
  const double a = std::atan2(Dot(target, east), Dot(target, north)) / kRad;
  return a < 0 ? a + 360 : a;
}

double AngleDifference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

TEST(MoonOrientation, AnglesMatchTheVectorConstruction) {
  struct Place {
    const char* name;
    double latitude, longitude;
  } places[] = {{"Tokyo", 35.658099, 139.741354}, {"Singapore", 1.3521, 103.8198}, {"Sydney", -33.8688, 151.2093}};
  // A waxing crescent, first quarter, full Moon and a waning crescent of
  // January 2010, each at several hours.
  const double instants[] = {MjdFromCivil(2010, 1, 18, 9, 0, 0), MjdFromCivil(2010, 1, 18, 12, 0, 0),
                             MjdFromCivil(2010, 1, 23, 10, 0, 0), MjdFromCivil(2010, 1, 30, 15, 0, 0),
                             MjdFromCivil(2010, 1, 11, 21, 0, 0), MjdFromCivil(2010, 1, 12, 2, 0, 0)};
  for (const Place& p : places) {
    for (double mjd : instants) {
      SCOPED_TRACE(std::string(p.name) + " at MJD " + std::to_string(mjd));
      const double t = JulianYears(mjd);
      const double e = Obliquity(t);
      double sunRa, sunDec, moonRa, moonDec;
      SunEquatorial(SunLongitude(t), e, &sunRa, &sunDec);
      MoonEquatorial(MoonLongitude(t), MoonLatitude(t), e, &moonRa, &moonDec);
      const double lst = LocalSiderealTime(t, p.longitude);

      const double limb = PositionAngle(moonRa, moonDec, Unit(sunRa, sunDec));
      const double zenith = PositionAngle(moonRa, moonDec, Unit(lst, p.latitude));
      EXPECT_NEAR(AngleDifference(BrightLimbAngle(t), limb), 0, 1e-9);
      EXPECT_NEAR(AngleDifference(MoonParallacticAngle(t, p.latitude, p.longitude), zenith), 0, 1e-9);
      EXPECT_NEAR(AngleDifference(BrightLimbFromZenith(t, p.latitude, p.longitude), limb - zenith), 0, 1e-9);
      const double fromZenith = BrightLimbFromZenith(t, p.latitude, p.longitude);
      AstroState state(p.latitude, p.longitude);
      state.SetTime(mjd);
      EnsurePhase(state);
      EXPECT_EQ(BrightLimbFromZenith(state), fromZenith);  // from the phase's longitudes, bit for bit
      EXPECT_GE(fromZenith, 0);
      EXPECT_LT(fromZenith, 360);
    }
  }
}

// What a person sees: the waxing Moon lit on its western side, the waning
// one on its eastern side; on the meridian the zenith lies north of the
// Moon for Tokyo and south of it for Sydney.
TEST(MoonOrientation, TheBrightLimbFacesTheSun) {
  const double waxing = JulianYears(MjdFromCivil(2010, 1, 18, 9, 0, 0));
  const double waning = JulianYears(MjdFromCivil(2010, 1, 11, 21, 0, 0));
  EXPECT_NEAR(AngleDifference(BrightLimbAngle(waxing), 270), 0, 45);
  EXPECT_NEAR(AngleDifference(BrightLimbAngle(waning), 90), 0, 45);

  // The Moon crosses the meridian when its hour angle is 0.
  const double t = JulianYears(MjdFromCivil(2010, 1, 23, 10, 0, 0));
  double ra, dec;
  MoonEquatorial(MoonLongitude(t), MoonLatitude(t), Obliquity(t), &ra, &dec);
  const double longitude = ra - LocalSiderealTime(t, 0);  // the meridian under the Moon
  EXPECT_NEAR(AngleDifference(MoonParallacticAngle(t, 35, longitude), 0), 0, 1e-6);
  EXPECT_NEAR(AngleDifference(MoonParallacticAngle(t, -35, longitude), 180), 0, 1e-6);
}

}  // namespace
