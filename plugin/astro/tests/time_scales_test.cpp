// Calendar conversions, Delta T and the time argument T: the pure parts of
// the time scales (the clock and time zone are in clock_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "astro.h"

namespace {

struct Civil {
  int year, month, day, hour, minute, second;
};

void ExpectFields(const SYSTEMTIME& st, const Civil& c, int dayOfWeek) {
  EXPECT_EQ(st.wYear, c.year);
  EXPECT_EQ(st.wMonth, c.month);
  EXPECT_EQ(st.wDay, c.day);
  EXPECT_EQ(st.wHour, c.hour);
  EXPECT_EQ(st.wMinute, c.minute);
  EXPECT_EQ(st.wSecond, c.second);
  EXPECT_EQ(st.wMilliseconds, 0);
  if (dayOfWeek >= 0) {
    EXPECT_EQ(st.wDayOfWeek, dayOfWeek);
  }
}

TEST(TimeScales, CivilAndMjdAtKnownInstants) {
  struct Case {
    Civil civil;
    double mjd;
    int dayOfWeek;
  } cases[] = {
      {{2000, 1, 1, 0, 0, 0}, 51544.0, 6},
      {{2000, 1, 1, 18, 0, 0}, 51544.75, 6},
      {{1858, 11, 17, 0, 0, 0}, 0.0, 3},
      {{2010, 1, 1, 3, 0, 0}, 55197.125, 5},
      {{2000, 2, 29, 12, 0, 0}, 51603.5, 2},
      {{2100, 3, 1, 0, 0, 0}, 88128.0, 1},  // 2100 is no leap year
      // Before MJD 0 the time of day is subtracted from the day number.
      {{1858, 11, 16, 12, 0, 0}, -1.5, 2},
      {{1858, 11, 16, 6, 0, 0}, -1.25, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mjd);
    const Civil& f = c.civil;
    EXPECT_EQ(MjdFromCivil(f.year, f.month, f.day, f.hour, f.minute, f.second), c.mjd);
    ExpectFields(CivilFromMjd(c.mjd), f, c.dayOfWeek);
  }
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Every day from 1800 to 2200, each at a different time of day: the day
// numbers run on by one, the fields come back, and the weekday cycles.
TEST(TimeScales, RoundTripEveryDay1800To2200) {
  const double first = MjdFromCivil(1800, 1, 1, 0, 0, 0);
  int dayOfWeek = CivilFromMjd(first).wDayOfWeek;
  EXPECT_EQ(dayOfWeek, 3);  // 1800-01-01 was a Wednesday
  double expectedDay = first;
  long count = 0;
  for (int y = 1800; y <= 2200; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= DaysIn(y, m); ++d, ++count) {
        const Civil c = {y, m, d, int(count % 24), int(count * 7 % 60), int(count * 13 % 60)};
        const double mjd = MjdFromCivil(y, m, d, c.hour, c.minute, c.second);
        ASSERT_EQ(std::trunc(mjd), expectedDay) << y << "-" << m << "-" << d;
        const SYSTEMTIME st = CivilFromMjd(mjd);
        ASSERT_TRUE(st.wYear == y && st.wMonth == m && st.wDay == d && st.wHour == c.hour &&
                    st.wMinute == c.minute && st.wSecond == c.second && st.wDayOfWeek == dayOfWeek)
            << y << "-" << m << "-" << d << " came back as " << st.wYear << "-" << st.wMonth << "-"
            << st.wDay << " " << st.wHour << ":" << st.wMinute << ":" << st.wSecond << " dow "
            << st.wDayOfWeek;
        expectedDay += 1;
        dayOfWeek = (dayOfWeek + 1) % 7;
      }
    }
  }
  EXPECT_EQ(count, 146462);  // 401 Gregorian years: 365 * 401 + 97 leap days
}

TEST(TimeScales, TimeOfDayRoundsToTheNearestSecond) {
  const double midnight = MjdFromCivil(2010, 1, 1, 0, 0, 0);
  struct Case {
    double seconds;  // offset from 2010-01-01 00:00:00
    Civil civil;
  } cases[] = {
      {-0.3, {2010, 1, 1, 0, 0, 0}},  // 0.3 s before midnight is the next day's 00:00:00
      {-0.7, {2009, 12, 31, 23, 59, 59}},
      {0.4, {2010, 1, 1, 0, 0, 0}},
      {0.6, {2010, 1, 1, 0, 0, 1}},
      {12 * 3600 + 59.6, {2010, 1, 1, 12, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    ExpectFields(CivilFromMjd(midnight + c.seconds / 86400), c.civil, -1);
  }
  // The day of week follows the rolled-over day.
  EXPECT_EQ(CivilFromMjd(midnight - 0.3 / 86400).wDayOfWeek, 5);
  // Across the end of a year too.
  ExpectFields(CivilFromMjd(MjdFromCivil(2000, 12, 31, 23, 59, 59) + 0.6 / 86400),
               {2001, 1, 1, 0, 0, 0}, 1);
}

TEST(TimeScales, DeltaTAtReferenceDates) {
  struct Case {
    double mjd;
    double seconds;
  } cases[] = {
      {51544.0, 63.9},  // 2000-01-01: 63.86 rounded
      {51544.5, 63.9},  // the time of day does not enter
      {55197.0, 66.7},  // 2010-01-01
      {15020.0, -51.0}, // 1900-01-01, rounded toward zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mjd);
    EXPECT_NEAR(DeltaT(c.mjd), c.seconds, 1e-9);
  }
}

// The polynomials join at their year boundaries: a wrong row or coefficient
// shows as a jump between the last day of one range and the first of the
// next. Every value is a whole number of tenths.
TEST(TimeScales, DeltaTJoinsAtRangeBoundaries) {
  for (int year : {1961, 1986, 2005, 2050}) {
    SCOPED_TRACE(year);
    const double first = MjdFromCivil(year, 1, 1, 0, 0, 0);
    const double before = DeltaT(first - 1), after = DeltaT(first);
    EXPECT_NEAR(before, after, 0.2);
    for (double v : {before, after}) EXPECT_NEAR(v * 10, std::round(v * 10), 1e-9);
  }
  // The year decides the row: on 1961-03-12 the 1950 polynomial would round
  // to 33.6, the 1975 one, in force since 1961-01-01, gives 33.7.
  EXPECT_NEAR(DeltaT(37370), 33.7, 1e-9);
  EXPECT_NEAR(DeltaT(37299), 33.5, 1e-9);  // 1960-12-31
  // The ranges' values themselves, far from any boundary.
  EXPECT_NEAR(DeltaT(MjdFromCivil(1970, 1, 1, 0, 0, 0)), 40.2, 1e-9);
  EXPECT_NEAR(DeltaT(MjdFromCivil(2100, 1, 1, 0, 0, 0)), 202.7, 1e-9);
}

// Inputs no calendar has: a month outside 0..12 counts 0 days from 1 March
// (no read past the month table), and an instant with no 32-bit day number
// (NaN, infinities, beyond 2^31 days) is taken as day 0.
TEST(TimeScales, OutOfRangeInputsStayDefined) {
  struct MonthCase {
    int month;
    double sameAs;
  } months[] = {
      {13, MjdFromCivil(2010, 3, 1, 6, 0, 0)},     // a March-based year's day 0
      {65535, MjdFromCivil(2010, 3, 1, 6, 0, 0)},  // a SYSTEMTIME's largest wMonth
      {-1, MjdFromCivil(2009, 3, 1, 6, 0, 0)},     // like month 0: the year before
      {0, MjdFromCivil(2009, 3, 1, 6, 0, 0)},
  };
  for (const MonthCase& c : months) {
    EXPECT_EQ(MjdFromCivil(2010, c.month, 1, 6, 0, 0), c.sameAs) << c.month;
  }

  const double inf = std::numeric_limits<double>::infinity();
  for (double mjd : {std::nan(""), inf, -inf, 1e300, 3e9, -3e9}) {
    SCOPED_TRACE(mjd);
    const SYSTEMTIME st = CivilFromMjd(mjd);
    EXPECT_EQ(st.wYear, 1858);
    EXPECT_EQ(st.wMonth, 11);
    EXPECT_EQ(st.wDay, 17);
    EXPECT_EQ(st.wDayOfWeek, 3);
    EXPECT_EQ(DeltaT(mjd), DeltaT(0.0));
  }
}

TEST(TimeScales, JulianYearsAtJ2000) {
  EXPECT_NEAR(JulianYears(51544.5), 0.00000202486881131645, 1e-20);
  // A Julian year of UT later T has grown by a year and the change of
  // Delta T (a few tenths of a second).
  EXPECT_NEAR(JulianYears(51544.5 + 365.25) - JulianYears(51544.5), 1.0, 1e-7);
}

TEST(TimeScales, MjdFromJulianYearsInvertsJulianYears) {
  const double from = MjdFromCivil(1900, 1, 1, 0, 0, 0);
  const double to = MjdFromCivil(2100, 1, 1, 0, 0, 0);
  for (double m = from; m < to; m += 37.3) {
    EXPECT_NEAR(MjdFromJulianYears(JulianYears(m)), m, 1e-6) << m;  // 0.09 s
  }
}

}  // namespace
