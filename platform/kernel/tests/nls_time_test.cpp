// System time, FILETIME conversions and the device time zone.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "nls_test_util.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "temp_device.h"

using nls_test::At;
using nls_test::U8;

namespace {

// The tests pin the device through its settings; a developer's own
// SELENODIA_CLOCK, SELENODIA_TZ or SELENODIA_LOCALE must not leak in.
class NoDeviceOverrides : public ::testing::Environment {
 public:
  // Runs once, before the first test of the program, and so covers the tests of other files linked
  // into it. A test that needs one of these variables has to set and unset it itself.
  void SetUp() override {
    unsetenv("SELENODIA_CLOCK");
    unsetenv("SELENODIA_TZ");
    unsetenv("SELENODIA_LOCALE");
  }
};
// The variable exists so that the registration runs during static initialization, ahead of
// RUN_ALL_TESTS. The framework takes ownership of the object, so nothing here may delete it.
const ::testing::Environment* const noDeviceOverrides = ::testing::AddGlobalTestEnvironment(new NoDeviceOverrides);

// Widens the high half before the shift, since shifting a 32-bit value by 32 bits is undefined.
unsigned long long Ticks(const FILETIME& ft) {
  return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// The inverse of Ticks: the first cast keeps the low 32 bits and the shift supplies the high ones,
// so 0x100000000 becomes low 0, high 1.
FILETIME Ft(unsigned long long t) { return FILETIME{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)}; }

// Leaves out wDayOfWeek, so the fields of a conversion can be compared without it; tests that care
// about the weekday check it separately.
bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

// For tests that depend on the device's clock or zone. The FileTimes tests use plain TEST, as the
// conversions they check take their whole input from the arguments.
class Time : public ::testing::Test {
 protected:
  selenodia::test::TempDevice device;
};

TEST(FileTimes, KnownInstants) {
  // The first and last rows are the ends of the range: tick 0 is the start of 1601, and the last
  // millisecond of 30827 lies just below 0x8000000000000000. The leap day row ends in 9990000
  // ticks, which is its 999 ms.
  const struct {
    SYSTEMTIME st;
    unsigned long long ticks;
    WORD weekday;
  } cases[] = {
      {At(1601, 1, 1, 0, 0), 0, 1},                                // a Monday
      {At(1970, 1, 1, 0, 0), 116444736000000000ULL, 4},            // Thursday
      {At(2000, 1, 1, 0, 0), 125911584000000000ULL, 6},            // Saturday
      {At(2000, 2, 29, 23, 59, 59, 999), 125963423999990000ULL, 2},  // leap day
      {At(2010, 1, 1, 0, 0), 129067776000000000ULL, 5},
      {At(2100, 3, 1, 12, 0), 157520592000000000ULL, 1},
      {At(30827, 12, 31, 23, 59, 59, 999), 0x7FFF35F4F06C58F0ULL, 5},
  };
  for (const auto& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
    EXPECT_EQ(c.ticks, Ticks(ft)) << c.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_TRUE(Same(c.st, back)) << c.st.wYear;
    EXPECT_EQ(c.weekday, back.wDayOfWeek) << c.st.wYear;
  }
}

TEST(FileTimes, RoundTripEveryDayOfFourCenturies) {
  FILETIME ft;
  // The time of day is neither midnight nor a whole second, so a conversion that lost the hours or
  // the milliseconds would fail the tick comparison.
  SYSTEMTIME st = At(1900, 1, 1, 6, 30, 15, 250);
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  unsigned long long t = Ticks(ft);
  const unsigned long long day = 864000000000ULL;
  SYSTEMTIME prev{};
  // 146097 days are 400 Gregorian years, a full cycle of the leap year rule. Starting in 1900,
  // they take in 2000, a leap year, and 1900, 2100 and 2200, which are not. ASSERT ends the test
  // at the first bad day instead of reporting thousands.
  for (int i = 0; i < 146097; ++i, t += day) {
    FILETIME f = Ft(t), again;
    ASSERT_TRUE(FileTimeToSystemTime(&f, &st));
    ASSERT_TRUE(SystemTimeToFileTime(&st, &again)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    ASSERT_EQ(t, Ticks(again));
    if (i > 0) {
      // The weekday has to go up by one from day to day and wrap from Saturday, 6, to Sunday: (6 +
      // 1) % 7 = 0. The first day has no predecessor to compare with.
      ASSERT_EQ((prev.wDayOfWeek + 1) % 7, st.wDayOfWeek);
    }
    prev = st;
  }
}

TEST(FileTimes, InvalidFieldsAndValues) {
  // Each row has one field or date out of range: the years next to both ends, days that their
  // month lacks, and fields one past their maximum. A second of 60 is refused as well, so a leap
  // second cannot be expressed.
  const SYSTEMTIME bad[] = {
      At(1600, 12, 31, 0, 0), At(30828, 1, 1, 0, 0), At(2001, 2, 29, 0, 0), At(2000, 0, 1, 0, 0),
      At(2000, 13, 1, 0, 0),  At(2000, 4, 31, 0, 0), At(2000, 1, 0, 0, 0),  At(2000, 1, 1, 24, 0),
      At(2000, 1, 1, 0, 60),  At(2000, 1, 1, 0, 0, 60), At(2000, 1, 1, 0, 0, 0, 1000),
  };
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft{1, 2};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
  }
  SYSTEMTIME st;
  // The smallest value with the top bit set, which would be negative as a signed 64-bit number.
  const FILETIME tooLarge = Ft(0x8000000000000000ULL);
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());

  // The low half of a is larger and the high half of b is larger, so a comparison that started
  // with the low halves would get the order wrong.
  const FILETIME a = Ft(5), b = Ft(0x100000000ULL);
  EXPECT_EQ(-1, CompareFileTime(&a, &b));
  EXPECT_EQ(1, CompareFileTime(&b, &a));
  EXPECT_EQ(0, CompareFileTime(&a, &a));
}

TEST_F(Time, SystemAndLocalTimeFollowTheClockAndZone) {
  // Fixed once for all rows: UT must stay at 10:20:30.456 while only the zone changes. UTC-05:30
  // makes it 04:50 and UTC+14:00 makes it 00:20 of the next day.
  ASSERT_TRUE(selenodia::clock::SetFixed(std::string_view("2010-07-01T10:20:30.456Z")));
  const struct {
    const char* tz;
    SYSTEMTIME local;
  } zones[] = {
      {"Asia/Tokyo", At(2010, 7, 1, 19, 20, 30, 456)},
      {"Europe/Berlin", At(2010, 7, 1, 12, 20, 30, 456)},
      {"America/New_York", At(2010, 7, 1, 6, 20, 30, 456)},
      {"UTC-05:30", At(2010, 7, 1, 4, 50, 30, 456)},
      {"UTC+14:00", At(2010, 7, 2, 0, 20, 30, 456)},
      {"+09:00", At(2010, 7, 1, 19, 20, 30, 456)},
      {"-0330", At(2010, 7, 1, 6, 50, 30, 456)},
      {"UTC", At(2010, 7, 1, 10, 20, 30, 456)},
  };
  for (const auto& z : zones) {
    selenodia::device::SetSetting("tz", z.tz);
    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    EXPECT_TRUE(Same(At(2010, 7, 1, 10, 20, 30, 456), utc)) << z.tz;
    EXPECT_TRUE(Same(z.local, local)) << z.tz << " got " << local.wDay << " " << local.wHour << ":" << local.wMinute;
    // 1 July 2010 was a Thursday, 4; the one row that crosses midnight has to report Friday, 5.
    EXPECT_EQ(z.local.wDay == 2 ? 5 : 4, local.wDayOfWeek) << z.tz;
  }
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  EXPECT_EQ(static_cast<unsigned long long>(selenodia::clock::Now()), Ticks(now));
}

TEST_F(Time, LocalFileTimesUseTheBiasInForceNow) {
  selenodia::device::SetSetting("tz", "Europe/Berlin");
  ASSERT_TRUE(selenodia::clock::SetFixed(std::string_view("2010-07-01T00:00:00Z")));  // summer: +2h
  // A January time converted while the clock stands in July gets the summer offset of two hours,
  // not January's one hour. An hour is 36000000000 ticks. The way back uses the same offset, so
  // the round trip is exact as long as the clock stays put.
  SYSTEMTIME winter = At(2010, 1, 15, 12, 0);
  FILETIME utc, local, back;
  ASSERT_TRUE(SystemTimeToFileTime(&winter, &utc));
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(Ticks(utc) + 2ULL * 36000000000ULL, Ticks(local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(Ticks(utc), Ticks(back));
  // Tick 0 is the start of 1601 in UT. New York is behind UT, so its local time would fall below
  // zero, and the call has to fail instead of wrapping around.
  const FILETIME early = Ft(0);
  selenodia::device::SetSetting("tz", "America/New_York");
  SetLastError(0);
  EXPECT_FALSE(FileTimeToLocalFileTime(&early, &local));  // before 1601 in local time
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

// What the item makes of the record: the bias in force now.
LONG BiasInForce(DWORD id, const TIME_ZONE_INFORMATION& tzi) {
  if (id == TIME_ZONE_ID_STANDARD) return tzi.Bias + tzi.StandardBias;
  if (id == TIME_ZONE_ID_DAYLIGHT) return tzi.Bias + tzi.DaylightBias;
  if (id == TIME_ZONE_ID_UNKNOWN) return tzi.Bias;
  return 0;
}

TEST_F(Time, TimeZoneInformation) {
  const struct {
    const char* tz;
    const char* at;
    DWORD id;
    // Bias runs against the sign in the zone's name: UTC+09:00 is -540 and UTC-05:30 is 330.
    LONG bias, standardBias, daylightBias;
    const char* standardName;
    // DaylightDate and StandardDate: month, weekday, occurrence, hour, minute
    int dst[5], std[5];
  } cases[] = {
      {"Asia/Tokyo", "2010-07-01T00:00:00Z", TIME_ZONE_ID_UNKNOWN, -540, 0, 0, "Japan Standard Time", {}, {}},
      {"Europe/Berlin", "2010-07-15T12:00:00Z", TIME_ZONE_ID_DAYLIGHT, -60, 0, -60, "Central European Standard Time",
       {3, 0, 5, 2, 0}, {10, 0, 5, 3, 0}},
      {"Europe/Berlin", "2010-01-15T12:00:00Z", TIME_ZONE_ID_STANDARD, -60, 0, -60, "Central European Standard Time",
       {3, 0, 5, 2, 0}, {10, 0, 5, 3, 0}},
      {"America/New_York", "2010-07-15T12:00:00Z", TIME_ZONE_ID_DAYLIGHT, 300, 0, -60, "Eastern Standard Time",
       {3, 0, 2, 2, 0}, {11, 0, 1, 2, 0}},
      // Names keep at most 31 characters.
      {"Australia/Sydney", "2010-01-15T12:00:00Z", TIME_ZONE_ID_DAYLIGHT, -600, 0, -60,
       "Australian Eastern Standard Tim", {10, 0, 1, 2, 0}, {4, 0, 1, 3, 0}},
      {"UTC+09:00", "2010-07-01T00:00:00Z", TIME_ZONE_ID_UNKNOWN, -540, 0, 0, "UTC+09:00", {}, {}},
      {"UTC-05:30", "2010-07-01T00:00:00Z", TIME_ZONE_ID_UNKNOWN, 330, 0, 0, "UTC-05:30", {}, {}},
      {"UTC+9", "2010-07-01T00:00:00Z", TIME_ZONE_ID_UNKNOWN, -540, 0, 0, "UTC+09:00", {}, {}},
      {"UTC", "2010-07-01T00:00:00Z", TIME_ZONE_ID_UNKNOWN, 0, 0, 0, "UTC", {}, {}},
      {"Tokyo Standard Time", "2010-07-01T00:00:00Z", TIME_ZONE_ID_UNKNOWN, -540, 0, 0, "Japan Standard Time", {}, {}},
  };
  for (const auto& c : cases) {
    selenodia::device::SetSetting("tz", c.tz);
    ASSERT_TRUE(selenodia::clock::SetFixed(std::string_view(c.at)));
    TIME_ZONE_INFORMATION tzi;
    // Filled with a pattern first, so a field that the call leaves unset cannot pass for a zero.
    std::memset(&tzi, 0x55, sizeof tzi);
    const DWORD id = GetTimeZoneInformation(&tzi);
    const std::string where = std::string(c.tz) + " at " + c.at;
    EXPECT_EQ(c.id, id) << where;
    EXPECT_EQ(c.bias, tzi.Bias) << where;
    EXPECT_EQ(c.standardBias, tzi.StandardBias) << where;
    EXPECT_EQ(c.daylightBias, tzi.DaylightBias) << where;
    EXPECT_EQ(c.standardName, U8(tzi.StandardName)) << where;
    // Index 0 is the daylight date and 1 the standard date, in step with want below and with the
    // "date k" of the messages.
    const SYSTEMTIME* dates[2] = {&tzi.DaylightDate, &tzi.StandardDate};
    const int* want[2] = {c.dst, c.std};
    for (int k = 0; k < 2; ++k) {
      // A year of 0 marks a rule that recurs each year, which is what gives the weekday and
      // occurrence fields their meaning.
      EXPECT_EQ(0, dates[k]->wYear) << where;
      EXPECT_EQ(want[k][0], dates[k]->wMonth) << where << " date " << k;
      EXPECT_EQ(want[k][1], dates[k]->wDayOfWeek) << where << " date " << k;
      EXPECT_EQ(want[k][2], dates[k]->wDay) << where << " date " << k;
      EXPECT_EQ(want[k][3], dates[k]->wHour) << where << " date " << k;
      EXPECT_EQ(want[k][4], dates[k]->wMinute) << where << " date " << k;
    }
  }
  // The bias the item computes: summer and winter in Berlin, Tokyo always.
  selenodia::device::SetSetting("tz", "Europe/Berlin");
  TIME_ZONE_INFORMATION tzi{};
  ASSERT_TRUE(selenodia::clock::SetFixed(std::string_view("2010-07-15T00:00:00Z")));
  // tzi is passed by reference and read inside BiasInForce, after the call has filled it,
  // whichever argument is evaluated first. Passing it by value could copy the old contents.
  EXPECT_EQ(-120, BiasInForce(GetTimeZoneInformation(&tzi), tzi));
  ASSERT_TRUE(selenodia::clock::SetFixed(std::string_view("2010-12-15T00:00:00Z")));
  EXPECT_EQ(-60, BiasInForce(GetTimeZoneInformation(&tzi), tzi));
}

TEST_F(Time, DaylightChangeFollowsTheClockToTheMinute) {
  selenodia::device::SetSetting("tz", "Europe/Berlin");
  TIME_ZONE_INFORMATION tzi;
  // One second before the change at 01:00Z, when Berlin shows 01:59:59. Advancing by 1000 ms makes
  // it 03:00:00, so the hour 2 does not occur on that day.
  ASSERT_TRUE(selenodia::clock::SetFixed(std::string_view("2010-03-28T00:59:59Z")));
  EXPECT_EQ(TIME_ZONE_ID_STANDARD, GetTimeZoneInformation(&tzi));
  SYSTEMTIME local;
  GetLocalTime(&local);
  EXPECT_EQ(1, local.wHour);
  selenodia::clock::Advance(1000);
  EXPECT_EQ(TIME_ZONE_ID_DAYLIGHT, GetTimeZoneInformation(&tzi));
  GetLocalTime(&local);
  EXPECT_EQ(3, local.wHour);
}

TEST_F(Time, UnknownZoneSettings) {
  const char* bad[] = {"Mars/Olympus_Mons", "UTC+19:00", "UTC+09:60", "UTC+", "UTC*09", "UTC+123"};
  for (const char* tz : bad) {
    selenodia::device::SetSetting("tz", tz);
    TIME_ZONE_INFORMATION tzi;
    std::memset(&tzi, 0x55, sizeof tzi);
    SetLastError(0);
    // The record is cleared although the call fails: the bias and the name must read 0 in spite of
    // the pattern. A caller that ignores the result then works with a bias of 0.
    EXPECT_EQ(TIME_ZONE_ID_INVALID, GetTimeZoneInformation(&tzi)) << tz;
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError()) << tz;
    EXPECT_EQ(0, tzi.Bias) << tz;
    EXPECT_EQ(0, tzi.StandardName[0]) << tz;
    // Local time is then UT.
    SYSTEMTIME utc, local;
    GetSystemTime(&utc);
    GetLocalTime(&local);
    EXPECT_EQ(utc.wHour, local.wHour) << tz;
  }
  SetLastError(0);
  // The zone is still the last bad one of the loop, so the error shows that the null pointer is
  // refused ahead of the zone, which would give ERROR_INVALID_DATA.
  EXPECT_EQ(TIME_ZONE_ID_INVALID, GetTimeZoneInformation(nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST_F(Time, ZoneDefaultsToTokyoAndHonoursTheEnvironment) {
  TIME_ZONE_INFORMATION tzi;
  // No zone has been stored on this device yet, so this is the default: nine hours ahead of UT
  // without daylight saving time.
  EXPECT_EQ(TIME_ZONE_ID_UNKNOWN, GetTimeZoneInformation(&tzi));
  EXPECT_EQ(-540, tzi.Bias);
  selenodia::device::SetSetting("tz", "Europe/Berlin");
  // The variable wins over the stored zone and takes effect without a new device. Once it is
  // removed, the next call sees the stored Berlin again, so the zone is looked up anew and not
  // kept from the first use.
  setenv("SELENODIA_TZ", "UTC-05:30", 1);
  GetTimeZoneInformation(&tzi);
  unsetenv("SELENODIA_TZ");
  EXPECT_EQ(330, tzi.Bias);
  GetTimeZoneInformation(&tzi);
  EXPECT_EQ(-60, tzi.Bias);
}

}  // namespace
