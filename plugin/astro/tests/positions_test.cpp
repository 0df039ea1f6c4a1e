// Sun and Moon series, coordinates, sidereal time, refraction and the
// position caches of AstroState.
#include <gtest/gtest.h>

#include "astro.h"

namespace {

constexpr double kTokyoLatitude = 35.658099;
constexpr double kTokyoLongitude = 139.741354;

TEST(Positions, SeriesAtJ2000) {
  const double t = JulianYears(51544.5);
  const double tol = 5e-7;  // six decimals
  EXPECT_NEAR(Obliquity(t), 23.439291, tol);
  EXPECT_NEAR(SunLongitude(t), 280.368837, tol);
  EXPECT_NEAR(SunDistance(t), 0.983314, tol);
  EXPECT_NEAR(MoonLongitude(t), 223.322911, tol);
  EXPECT_NEAR(MoonLatitude(t), 5.171157, tol);
  EXPECT_NEAR(MoonParallax(t), 0.908233, tol);

  double ra, dec;
  SunEquatorial(SunLongitude(t), Obliquity(t), &ra, &dec);
  EXPECT_NEAR(ra, 281.278451, tol);
  EXPECT_NEAR(dec, -23.034247, tol);
  MoonEquatorial(MoonLongitude(t), MoonLatitude(t), Obliquity(t), &ra, &dec);
  EXPECT_NEAR(ra, 222.451249, tol);
  EXPECT_NEAR(dec, -10.901083, tol);

  EXPECT_NEAR(LocalSiderealTime(t, 0), 280.461329, tol);
  // The longitude is added before the reduction to [0, 360).
  EXPECT_NEAR(LocalSiderealTime(t, kTokyoLongitude), 280.461329 + kTokyoLongitude - 360, tol);
  EXPECT_NEAR(LocalSiderealTime(t, -90), 190.461329, tol);
}

TEST(Positions, EquatorialCoordinatesOfSimplePoints) {
  // The equinoxes and solstices of the ecliptic.
  struct Case {
    double longitude, ra, dec;
  } cases[] = {{0, 0, 0}, {90, 90, 23.5}, {180, 180, 0}, {270, 270, -23.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.longitude);
    double ra, dec;
    SunEquatorial(c.longitude, 23.5, &ra, &dec);
    EXPECT_NEAR(ra, c.ra, 1e-9);
    EXPECT_NEAR(dec, c.dec, 1e-9);
    EXPECT_GE(ra, 0);
    EXPECT_LT(ra, 360);
    MoonEquatorial(c.longitude, 0, 23.5, &ra, &dec);  // no latitude: the same point
    EXPECT_NEAR(ra, c.ra, 1e-9);
    EXPECT_NEAR(dec, c.dec, 1e-9);
  }
  // An ecliptic pole lies at declination 90 - obliquity.
  double ra, dec;
  MoonEquatorial(90, 90, 23.5, &ra, &dec);
  EXPECT_NEAR(dec, 66.5, 1e-9);
}

TEST(Positions, TokyoAltitudesOnNewYear2010) {
  AstroState state(kTokyoLatitude, kTokyoLongitude);
  state.SetTime(55197.125);  // 2010-01-01 03:00 UT
  EXPECT_NEAR(state.SunAltitude(), 31.2342, 5e-5);
  EXPECT_NEAR(state.MoonAltitude(), -31.2046, 5e-5);
  EXPECT_EQ(state.SunAltitude(), SunAltitudeAt(state, state.julianYears));
  EXPECT_EQ(state.MoonAltitude(), MoonAltitudeAt(state, state.julianYears));
}

TEST(Positions, Normalize360) {
  struct Case {
    double in, out;
  } cases[] = {{-30, 330}, {720, 0}, {359.9999, 359.9999}, {0, 0}, {360, 0}, {-720.5, 359.5}};
  for (const Case& c : cases) EXPECT_NEAR(Normalize360(c.in), c.out, 1e-9) << c.in;
}

TEST(Positions, RefractionTable) {
  struct Case {
    double altitude, refraction;
  } cases[] = {
      {-1, 0.5733333333333334},  {0, 0.5733333333333334}, {0.1, 0.5525},
      {45, 0.01638888888888889}, {90, 0},                  {95, 0},
      {0.2, 1914.0 / 3600},      {85, 5.0 / 3600},  // rows are exact at their altitude; halfway between 10" and 0"
  };
  for (const Case& c : cases) EXPECT_NEAR(Refraction(c.altitude), c.refraction, 1e-15) << c.altitude;
}

TEST(Positions, ApparentAltitude) {
  EXPECT_DOUBLE_EQ(ApparentAltitude(0, 0), 0.5733333333333334);
  EXPECT_NEAR(ApparentAltitude(0, 0.95), -0.3766, 5e-5);
  // At the zenith the parallax does not move the body.
  EXPECT_NEAR(ApparentAltitude(90, 0.95), 90, 1e-9);
}

// The cached altitudes are replaced with marks so that a recomputation
// shows.
TEST(Positions, StateCachesFollowTheInstantAndTheObserver) {
  AstroState state(kTokyoLatitude, kTokyoLongitude);
  state.SetTime(55197.125);
  const double sun = state.SunAltitude(), moon = state.MoonAltitude();
  const double t = state.julianYears;
  state.sunAltitude = 1000;
  state.moonAltitude = 2000;

  state.SetTime(55197.125);  // same instant: caches stay
  EXPECT_EQ(state.SunAltitude(), 1000);
  EXPECT_EQ(state.MoonAltitude(), 2000);

  state.SetLocation(kTokyoLatitude, kTokyoLongitude);  // same place: nothing happens
  EXPECT_EQ(state.SunAltitude(), 1000);
  EXPECT_EQ(state.instant, 55197.125);

  state.SetLocation(kTokyoLatitude, 0.0);  // a new longitude: recomputed at the same instant
  EXPECT_EQ(state.instant, 55197.125);
  EXPECT_EQ(state.julianYears, t);
  EXPECT_FALSE(state.phaseDone);
  EXPECT_NE(state.SunAltitude(), 1000);
  EXPECT_NE(state.MoonAltitude(), 2000);
  EXPECT_EQ(state.SunAltitude(), SunAltitudeAt(state, t));

  state.SetLocation(kTokyoLatitude, kTokyoLongitude);
  EXPECT_EQ(state.SunAltitude(), sun);
  EXPECT_EQ(state.MoonAltitude(), moon);

  state.sunAltitude = 1000;
  state.SetTime(55197.125 + 1.0 / 1440);  // a new minute
  EXPECT_EQ(state.julianYears, JulianYears(55197.125 + 1.0 / 1440));
  EXPECT_NE(state.SunAltitude(), 1000);
  EXPECT_LT(state.SunAltitude(), sun);  // 12:01 in Tokyo: past the meridian, the Sun sinks
}

TEST(Positions, ChangedObserverAtMjdZeroStillRecomputes) {
  AstroState state(kTokyoLatitude, kTokyoLongitude);
  state.SetTime(0.0);
  state.SunAltitude();
  state.sunAltitude = 1000;
  state.SetLocation(-kTokyoLatitude, kTokyoLongitude);
  EXPECT_NE(state.SunAltitude(), 1000);
}

TEST(Positions, NewStateHoldsSentinels) {
  AstroState state(10, 20);
  EXPECT_EQ(state.latitude, 10);
  EXPECT_EQ(state.longitude, 20);
  EXPECT_EQ(state.julianYears, JulianYears(state.instant));
  EXPECT_FALSE(state.phaseDone);
  EXPECT_FALSE(state.sunPositionDone);
  EXPECT_FALSE(state.moonPositionDone);
  EXPECT_EQ(state.newMoonT, -999.0);
  EXPECT_EQ(state.elongation, 999.0);
  EXPECT_EQ(state.litFraction, -999.0);
  EXPECT_EQ(state.moonAge, -999.0);
  AstroState item;
  EXPECT_EQ(item.latitude, 35.658099);
  EXPECT_EQ(item.longitude, 139.741354);
}

}  // namespace
