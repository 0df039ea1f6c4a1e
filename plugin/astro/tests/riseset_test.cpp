// Rise and set searches and the above-horizon test. Days start at local
// midnight for a fixed bias of -540 minutes (UT + 9 h), computed here so
// that the device's own zone does not enter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "astro.h"

namespace {

constexpr double kTokyoLatitude = 35.658099;
constexpr double kTokyoLongitude = 139.741354;
constexpr int32_t kTokyoBias = -540;
constexpr double kDaysPerMinute = 0.0006944444444444445;

double TokyoDayStart(int year, int month, int day) {
  return MjdFromCivil(year, month, day, 0, 0, 0) + kTokyoBias * kDaysPerMinute;
}

SYSTEMTIME TokyoTime(double mjd) { return CivilFromMjd(mjd - kTokyoBias * kDaysPerMinute); }

// "HH:MM" of a found event, "--:--" otherwise; the event must lie in its day.
std::string Label(const SkyEvent& e, double dayStart) {
  if (!e.found) return "--:--";
  EXPECT_GE(e.instant, dayStart);
  EXPECT_LE(e.instant, dayStart + 1);
  const SYSTEMTIME st = TokyoTime(e.instant);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", st.wHour, st.wMinute);
  return text;
}

TEST(RiseSet, TokyoJanuary2010) {
  struct Case {
    int day;
    const char *sunRise, *sunSet, *moonRise, *moonSet;
  } cases[] = {
      {1, "06:50", "16:38", "17:10", "07:02"},  {7, "06:51", "16:43", "--:--", "10:40"},
      {8, "06:51", "16:44", "00:15", "11:12"},  {23, "06:47", "16:58", "10:24", "--:--"},
      {24, "06:46", "16:59", "10:59", "00:29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const double start = TokyoDayStart(2010, 1, c.day);
    auto find = [&](Body body, EventKind kind) {
      SkyEvent e = FindEvent(body, kind, start, kTokyoLatitude, kTokyoLongitude);
      EXPECT_EQ(e.body, body);
      EXPECT_EQ(e.kind, kind);
      return Label(e, start);
    };
    EXPECT_EQ(find(Body::Sun, EventKind::Rise), c.sunRise);
    EXPECT_EQ(find(Body::Sun, EventKind::Set), c.sunSet);
    EXPECT_EQ(find(Body::Moon, EventKind::Rise), c.moonRise);
    EXPECT_EQ(find(Body::Moon, EventKind::Set), c.moonSet);
  }
}

TEST(RiseSet, NewYearRisesToTheSecondAndTheirPasses) {
  const double start = TokyoDayStart(2010, 1, 1);
  struct Case {
    Body body;
    int hour, minute, second, passes;
  } cases[] = {{Body::Sun, 6, 50, 34, 3}, {Body::Moon, 17, 10, 48, 4}};
  for (const Case& c : cases) {
    SkyEvent e = {};
    int passes = 0;
    FindEvent(c.body, EventKind::Rise, start, kTokyoLatitude, kTokyoLongitude, &e, &passes);
    ASSERT_TRUE(e.found);
    const SYSTEMTIME st = TokyoTime(e.instant);
    EXPECT_EQ(st.wHour, c.hour);
    EXPECT_EQ(st.wMinute, c.minute);
    EXPECT_EQ(st.wSecond, c.second);
    EXPECT_EQ(passes, c.passes);
  }
}

TEST(RiseSet, PolarNight) {
  const double start = MjdFromCivil(2010, 1, 1, 0, 0, 0);
  for (EventKind kind : {EventKind::Rise, EventKind::Set}) {
    SkyEvent e = {Body::Moon, EventKind::Rise, true, 123.0};
    int passes = 0;
    FindEvent(Body::Sun, kind, start, 70, 25, &e, &passes);
    EXPECT_EQ(e.body, Body::Sun);
    EXPECT_EQ(e.kind, kind);
    EXPECT_FALSE(e.found);
    EXPECT_EQ(e.instant, 123.0);  // a record not found keeps its instant
    EXPECT_EQ(passes, 1);         // the Sun never reaches the horizon's hour angle
    EXPECT_FALSE(FindEvent(Body::Moon, kind, start, 70, 25).found);
  }
  AstroState state(70, 25);
  state.SetTime(start + 0.125);
  EXPECT_FALSE(IsAboveHorizon(state, Body::Sun));
  state.SetTime(start + 0.5);
  EXPECT_FALSE(IsAboveHorizon(state, Body::Sun));
}

TEST(RiseSet, PolesFindNothing) {
  for (double latitude : {90.0, -90.0}) {
    for (Body body : {Body::Sun, Body::Moon}) {
      EXPECT_FALSE(FindEvent(body, EventKind::Rise, 55197, latitude, 0).found);
      EXPECT_FALSE(FindEvent(body, EventKind::Set, 55197, latitude, 0).found);
    }
  }
}

// The window is closed at both ends. A window placed so that a known event
// lies just inside or just outside its edge finds it or not.
TEST(RiseSet, WindowEdges) {
  const double day = TokyoDayStart(2010, 1, 2);
  const double margin = 1e-5;  // 0.9 s, well above the 0.17 s tolerance
  for (Body body : {Body::Sun, Body::Moon}) {
    for (EventKind kind : {EventKind::Rise, EventKind::Set}) {
      SCOPED_TRACE(int(body) * 2 + int(kind));
      const SkyEvent e = FindEvent(body, kind, day, kTokyoLatitude, kTokyoLongitude);
      ASSERT_TRUE(e.found);
      struct Case {
        double dayStart;
        bool found;
      } cases[] = {
          {e.instant - 1 + margin, true},   // event at d just below 1
          {e.instant - 1 - margin, false},  // just above 1
          {e.instant - margin, true},       // just above 0
          {e.instant + margin, false},      // just below 0
      };
      for (const Case& c : cases) {
        const SkyEvent edge = FindEvent(body, kind, c.dayStart, kTokyoLatitude, kTokyoLongitude);
        EXPECT_EQ(bool(edge.found), c.found) << c.dayStart - e.instant;
        if (edge.found) {
          EXPECT_NEAR(edge.instant, e.instant, 2e-6);
        }
      }
    }
  }
}

// A window whose start was searched out so that the iteration for this
// sunrise settles on d = 1.0 exactly: the event at the following midnight
// still counts. One step of the start earlier, d is 7e-12 above 1 and the
// event belongs to the next day; one step later it lies inside.
TEST(RiseSet, RiseExactlyAtTheWindowsEnd) {
  const double latitude = 31.098098999999998, longitude = 138.412454;
  const double dayStart = 0x1.af45d03841ab6p+15;  // 2010-01-06 21:45:37 UT
  struct Case {
    double dayStart;
    bool found;
  } cases[] = {
      {dayStart, true},
      {std::nextafter(dayStart, 0.0), false},
      {std::nextafter(dayStart, 1e6), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dayStart - dayStart);
    const SkyEvent e = FindEvent(Body::Sun, EventKind::Rise, c.dayStart, latitude, longitude);
    EXPECT_EQ(bool(e.found), c.found);
  }
  const SkyEvent e = FindEvent(Body::Sun, EventKind::Rise, dayStart, latitude, longitude);
  EXPECT_EQ(e.instant, dayStart + 1.0);
}

TEST(RiseSet, SearchThatCannotSettleGivesUp) {
  SkyEvent e = {Body::Sun, EventKind::Rise, false, 5.0};
  int passes = 0;
  FindEvent(Body::Moon, EventKind::Set, 55197, std::nan(""), 0, &e, &passes);
  EXPECT_FALSE(e.found);
  EXPECT_EQ(e.instant, 5.0);
  EXPECT_EQ(passes, kMaxEventPasses);
}

TEST(RiseSet, AboveHorizonInTokyo) {
  const double day = TokyoDayStart(2010, 1, 1);
  struct Case {
    double hours;  // local
    bool sun, moon;
  } cases[] = {
      {3, false, true},    // the Moon rose at 17:10 the day before, sets at 07:02
      {12, true, false},
      {20, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hours);
    AstroState state(kTokyoLatitude, kTokyoLongitude);
    state.SetTime(day + c.hours / 24);
    EXPECT_EQ(IsAboveHorizon(state, Body::Sun), c.sun);
    EXPECT_EQ(IsAboveHorizon(state, Body::Moon), c.moon);
  }
}

// Right at a found rise the geometric altitude is the horizon altitude, so
// the apparent one (refraction added) is above it: the test counts the Sun
// up a little before the found rise.
TEST(RiseSet, SunCountsUpJustBeforeItsFoundRise) {
  const SkyEvent rise =
      FindEvent(Body::Sun, EventKind::Rise, TokyoDayStart(2010, 1, 1), kTokyoLatitude,
                kTokyoLongitude);
  ASSERT_TRUE(rise.found);
  AstroState state(kTokyoLatitude, kTokyoLongitude);
  state.SetTime(rise.instant - 1.0 / 1440);
  EXPECT_TRUE(IsAboveHorizon(state, Body::Sun));
  state.SetTime(rise.instant - 10.0 / 1440);
  EXPECT_FALSE(IsAboveHorizon(state, Body::Sun));
}

}  // namespace
