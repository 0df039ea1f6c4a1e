// The Moon's phase: the new Moon search, age, elongation, lit fraction, the
// moon view's rounding of them, and the state's once-per-lunation cache.
#include <gtest/gtest.h>

#include <cmath>

#include "astro.h"

namespace {

AstroState StateAt(double mjd) {
  AstroState state;
  state.SetTime(mjd);
  return state;
}

TEST(Phase, ReferenceInstants) {
  struct Case {
    double mjd;
    int nmYear, nmMonth, nmDay, nmHour, nmMinute, nmSecond;  // new Moon found, UT
    double age, elongation, litFraction;
    int ageTenths, litPercent;
    bool waning;
  } cases[] = {
      {55196.625, 2009, 12, 16, 12, 2, 33, 15.123229, 177.543560, 0.999541, 151, 100, false},
      {55197.5, 2009, 12, 16, 12, 2, 33, 15.998230, 189.809845, 0.992689, 160, 99, true},
      {55211.5, 2010, 1, 15, 7, 11, 19, 0.200475, 2.170196, 0.000359, 2, 0, false},
      {51544.5, 1999, 12, 7, 22, 31, 31, 24.561452, 302.954073, 0.228017, 246, 23, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mjd);
    AstroState state = StateAt(c.mjd);
    EnsurePhase(state);
    const SYSTEMTIME nm = CivilFromMjd(MjdFromJulianYears(state.newMoonT));
    EXPECT_EQ(nm.wYear, c.nmYear);
    EXPECT_EQ(nm.wMonth, c.nmMonth);
    EXPECT_EQ(nm.wDay, c.nmDay);
    EXPECT_EQ(nm.wHour, c.nmHour);
    EXPECT_EQ(nm.wMinute, c.nmMinute);
    EXPECT_EQ(nm.wSecond, c.nmSecond);
    EXPECT_NEAR(state.moonAge, c.age, 5e-7);
    EXPECT_NEAR(state.elongation, c.elongation, 5e-7);
    EXPECT_NEAR(state.litFraction, c.litFraction, 5e-7);
    EXPECT_EQ(int(state.moonAge * 10 + 0.5), c.ageTenths);
    EXPECT_EQ(int(state.litFraction * 100 + 0.5), c.litPercent);
    EXPECT_EQ(state.elongation > 180, c.waning);
  }
}

TEST(Phase, NewMoonSearchSettlesOnTheOneBefore) {
  for (double mjd = 51544.5; mjd < 51544.5 + 60; mjd += 1.7) {
    SCOPED_TRACE(mjd);
    const double t = JulianYears(mjd);
    int passes = 0;
    const double nm = PreviousNewMoon(t, &passes);
    EXPECT_LE(nm, t);
    EXPECT_LT((t - nm) * 365.25, 29.9);  // the longest lunations last about 29.8 days
    const double e = Elongation(nm);
    EXPECT_LT(std::fmin(e, 360 - e), 0.0005);
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 7);
  }
}

TEST(Phase, NewMoonSearchStopsWhenItCannotSettle) {
  // So far from J2000 the series are noise: the search must still return.
  int passes = 0;
  PreviousNewMoon(1e12, &passes);
  EXPECT_EQ(passes, kMaxNewMoonPasses);
}

TEST(Phase, LitFraction) {
  struct Case {
    double elongation, lit;
  } cases[] = {{0, 0}, {90, 0.5}, {180, 1}, {270, 0.5}, {360, 0}, {60, 0.25}};
  for (const Case& c : cases) EXPECT_NEAR(LitFraction(c.elongation), c.lit, 1e-15) << c.elongation;
}

// The cache is observed by planting a slightly wrong new Moon: an update
// that does not search keeps it, one that searches replaces it.
TEST(Phase, SearchesOnlyWhenTheStoredNewMoonCannotBeTheLast) {
  AstroState state = StateAt(55196.625);
  EnsurePhase(state);  // the first update searches: the sentinel is ~1000 years back
  const double found = state.newMoonT;
  EXPECT_EQ(found, PreviousNewMoon(state.julianYears));

  const double planted = found - 1e-5;  // five minutes early
  state.newMoonT = planted;
  state.SetTime(55196.625 + 1.0 / 1440);  // a minute on, within the lunation
  EXPECT_FALSE(state.phaseDone);
  EnsurePhase(state);
  EXPECT_TRUE(state.phaseDone);
  EXPECT_EQ(state.newMoonT, planted);
  EXPECT_EQ(state.moonAge, (state.julianYears - planted) * 365.25);

  state.SetTime(55196.625 - 1);  // a day back: the elongation decreased
  EnsurePhase(state);
  const double again = state.newMoonT;  // searched again: the same new Moon
  EXPECT_NEAR(again, found, 1e-7);       // to three seconds
  EXPECT_NE(again, planted);

  // Across the new Moon of 2010-01-15 07:11 UT.
  state.SetTime(MjdFromCivil(2010, 1, 15, 5, 0, 0));
  EnsurePhase(state);
  EXPECT_EQ(state.newMoonT, again);  // still the December one: no search needed
  EXPECT_GT(state.elongation, 358);
  state.SetTime(MjdFromCivil(2010, 1, 15, 9, 0, 0));
  EnsurePhase(state);
  const SYSTEMTIME nm = CivilFromMjd(MjdFromJulianYears(state.newMoonT));
  EXPECT_EQ(nm.wMonth, 1);
  EXPECT_EQ(nm.wDay, 15);
  EXPECT_NEAR(state.moonAge, (9 - (7 + 11.0 / 60 + 19.0 / 3600)) / 24, 2e-5);
}

TEST(Phase, AgeOutsideALunationSearches) {
  struct Case {
    double plantedAgeDays;
  } cases[] = {{-0.5}, {30.0}, {45.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plantedAgeDays);
    AstroState state = StateAt(55196.625);
    EnsurePhase(state);
    const double found = state.newMoonT;
    state.newMoonT = state.julianYears - c.plantedAgeDays / 365.25;
    state.elongation = 0;  // no decrease to trigger on
    state.phaseDone = false;
    EnsurePhase(state);
    EXPECT_NEAR(state.newMoonT, found, 1e-7);
    EXPECT_GE(state.moonAge, 0);
    EXPECT_LT(state.moonAge, 30);
  }
}

TEST(Phase, EnsurePhaseComputesOncePerInstant) {
  AstroState state = StateAt(55197.5);
  EnsurePhase(state);
  state.moonAge = 77;
  EnsurePhase(state);
  EXPECT_EQ(state.moonAge, 77);
  UpdatePhase(state);  // an explicit update refreshes
  EXPECT_NEAR(state.moonAge, 15.998230, 5e-7);
}

TEST(Phase, UnchangedElongationKeepsTheLitFraction) {
  AstroState state = StateAt(55197.5);
  EnsurePhase(state);
  const double elongation = state.elongation;
  const double planted = state.newMoonT - 1e-5;
  state.newMoonT = planted;
  state.litFraction = 0.123;
  state.phaseDone = false;
  EnsurePhase(state);
  EXPECT_EQ(state.elongation, elongation);
  EXPECT_EQ(state.litFraction, 0.123);
  EXPECT_EQ(state.newMoonT, planted);  // an equal elongation is no sign of a new Moon
}

}  // namespace
