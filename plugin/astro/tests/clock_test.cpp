// The time scales that read the device: the zone's bias, the current
// instant, local time and local midnight, with the device clock fixed and
// the zone set per case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "astro.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "temp_device.h"

namespace {

constexpr double kDaysPerMinute = 0.0006944444444444445;

class DeviceClock : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"SELENODIA_TZ", "SELENODIA_CLOCK"}) unsetenv(name);
    device_ = std::make_unique<selenodia::test::TempDevice>();
  }
  void Zone(const char* tz) { selenodia::device::SetSetting("tz", tz); }
  void At(const char* iso) { ASSERT_TRUE(selenodia::clock::SetFixed(std::string_view(iso))); }

  std::unique_ptr<selenodia::test::TempDevice> device_;
};

TEST_F(DeviceClock, BiasOfTheZoneInForceNow) {
  struct Case {
    const char* zone;
    const char* now;
    int32_t bias;
  } cases[] = {
      {"UTC+09:00", "2010-01-01T00:00:00Z", -540},
      {"UTC-05:30", "2010-01-01T00:00:00Z", 330},
      {"UTC", "2010-01-01T00:00:00Z", 0},
      {"Asia/Tokyo", "2010-07-01T00:00:00Z", -540},
      {"Europe/Berlin", "2010-01-15T00:00:00Z", -60},   // standard time
      {"Europe/Berlin", "2010-07-01T00:00:00Z", -120},  // daylight time: Bias + DaylightBias
      {"America/New_York", "2010-07-01T00:00:00Z", 240},
      {"No/Such_Zone", "2010-01-01T00:00:00Z", 0},  // the query fails: local time is UT
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + c.now);
    Zone(c.zone);
    At(c.now);
    EXPECT_EQ(TimeZoneBias(), c.bias);
  }
}

TEST_F(DeviceClock, CurrentInstantInWholeSeconds) {
  Zone("UTC+09:00");
  At("2010-01-01T03:00:00.700Z");
  EXPECT_EQ(CurrentMjd(), 55197.125);

  AstroState state;  // a new state starts at the clock's instant
  EXPECT_EQ(state.instant, 55197.125);
  EXPECT_EQ(state.julianYears, JulianYears(55197.125));

  selenodia::clock::Advance(60 * 1000);
  state.SetNow();
  EXPECT_EQ(state.instant, MjdFromCivil(2010, 1, 1, 3, 1, 0));
}

TEST_F(DeviceClock, LocalTimeAndMidnight) {
  At("2010-01-01T00:00:00Z");
  struct Case {
    const char* zone;
    int32_t bias;
  } cases[] = {{"UTC+09:00", -540}, {"UTC-05:00", 300}, {"UTC", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    Zone(c.zone);
    const double midnight = MjdFromCivil(2010, 1, 1, 0, 0, 0) + c.bias * kDaysPerMinute;

    int32_t bias = 12345;
    const SYSTEMTIME noon = LocalTimeOf(midnight + 0.5, &bias);
    EXPECT_EQ(bias, c.bias);
    EXPECT_EQ(noon.wDay, 1);
    EXPECT_EQ(noon.wHour, 12);
    EXPECT_EQ(noon.wMinute, 0);

    // 23:30 local belongs to the day that started at its midnight.
    EXPECT_EQ(LocalMidnight(midnight + 23.5 / 24), midnight);
    EXPECT_EQ(LocalMidnight(midnight), midnight);

    // A local date at 00:00:00 made into an instant is its own midnight.
    SYSTEMTIME day = {};
    day.wYear = 2010;
    day.wMonth = 1;
    day.wDay = 1;
    EXPECT_EQ(MjdFromSystemTime(day, true), midnight);
    EXPECT_EQ(LocalMidnight(MjdFromSystemTime(day, true)), midnight);
    EXPECT_EQ(MjdFromSystemTime(day, false), 55197.0);

    // 0.3 s before the next local midnight reads as the next day 00:00:00.
    const SYSTEMTIME late = LocalTimeOf(midnight + 1 - 0.3 / 86400);
    EXPECT_EQ(late.wDay, 2);
    EXPECT_EQ(late.wHour, 0);
    EXPECT_EQ(late.wMinute, 0);
    EXPECT_EQ(late.wSecond, 0);
  }
}

// Each instant takes the bias in force at that instant, whatever the season
// of the device clock; the transitions are the zones' laws (Europe: last
// Sunday of March and October at 01:00 UT; the United States: second
// Sunday of March and first of November at 02:00 local; New South Wales:
// first Sunday of October and April at 02:00 and 03:00 local).
TEST_F(DeviceClock, BiasAtAnInstantFollowsTheZonesRules) {
  struct Case {
    const char* zone;
    const char* now;
    int year, month, day, hour, minute, second;  // the instant, UT
    int32_t bias;
  } cases[] = {
      {"Europe/Berlin", "2027-01-15T12:00:00Z", 2027, 3, 28, 0, 59, 59, -60},
      {"Europe/Berlin", "2027-01-15T12:00:00Z", 2027, 3, 28, 1, 0, 0, -120},
      {"Europe/Berlin", "2027-01-15T12:00:00Z", 2027, 7, 1, 12, 0, 0, -120},
      {"Europe/Berlin", "2027-07-01T12:00:00Z", 2027, 10, 31, 0, 59, 59, -120},
      {"Europe/Berlin", "2027-07-01T12:00:00Z", 2027, 10, 31, 1, 0, 0, -60},
      {"Europe/Berlin", "2027-07-01T12:00:00Z", 2027, 12, 24, 12, 0, 0, -60},
      {"Europe/Berlin", "2027-01-15T12:00:00Z", 2030, 3, 31, 0, 30, 0, -60},  // another year's last Sunday
      {"Europe/Berlin", "2027-01-15T12:00:00Z", 2030, 3, 31, 1, 30, 0, -120},
      {"America/New_York", "2027-01-15T12:00:00Z", 2027, 3, 14, 6, 59, 0, 300},
      {"America/New_York", "2027-01-15T12:00:00Z", 2027, 3, 14, 7, 0, 0, 240},
      {"America/New_York", "2027-07-01T12:00:00Z", 2027, 11, 7, 5, 59, 0, 240},
      {"America/New_York", "2027-07-01T12:00:00Z", 2027, 11, 7, 6, 0, 0, 300},
      {"Australia/Sydney", "2027-07-01T12:00:00Z", 2027, 1, 15, 12, 0, 0, -660},  // southern summer
      {"Australia/Sydney", "2027-01-15T12:00:00Z", 2027, 4, 3, 15, 59, 0, -660},
      {"Australia/Sydney", "2027-01-15T12:00:00Z", 2027, 4, 3, 16, 0, 0, -600},
      {"Australia/Sydney", "2027-01-15T12:00:00Z", 2027, 10, 2, 15, 59, 0, -600},
      {"Australia/Sydney", "2027-01-15T12:00:00Z", 2027, 10, 2, 16, 0, 0, -660},
      {"Asia/Tokyo", "2027-01-15T12:00:00Z", 2027, 7, 1, 12, 0, 0, -540},
      {"UTC-05:30", "2027-01-15T12:00:00Z", 2027, 7, 1, 12, 0, 0, 330},
      {"No/Such_Zone", "2027-01-15T12:00:00Z", 2027, 7, 1, 12, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " at " + c.now + ", instant " + std::to_string(c.year) + "-" +
                 std::to_string(c.month) + "-" + std::to_string(c.day) + " " + std::to_string(c.hour) + ":" +
                 std::to_string(c.minute));
    Zone(c.zone);
    At(c.now);
    const double instant = MjdFromCivil(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(TimeZoneBiasAt(instant), c.bias);
    int32_t used = 0;
    LocalTimeOf(instant, &used);
    EXPECT_EQ(used, c.bias);
  }
}

// Local midnights and day starts across the March change in Berlin: the
// 28th begins at 00:00 CET (23:00 UT the day before), the 29th at 00:00
// CEST (22:00 UT), so that day is 23 hours long.
TEST_F(DeviceClock, MidnightsAcrossADaylightSavingChange) {
  Zone("Europe/Berlin");
  At("2027-03-27T12:00:00Z");
  const double hour = 1.0 / 24;
  const double start27 = MjdFromCivil(2027, 3, 27, 0, 0, 0) - hour;
  const double start28 = MjdFromCivil(2027, 3, 28, 0, 0, 0) - hour;
  const double start29 = MjdFromCivil(2027, 3, 29, 0, 0, 0) - 2 * hour;
  EXPECT_NEAR(LocalMidnight(MjdFromCivil(2027, 3, 27, 12, 0, 0)), start27, 1e-9);
  EXPECT_NEAR(LocalMidnight(MjdFromCivil(2027, 3, 28, 12, 0, 0)), start28, 1e-9);
  EXPECT_NEAR(LocalMidnight(MjdFromCivil(2027, 3, 29, 12, 0, 0)), start29, 1e-9);
  EXPECT_NEAR(LocalMidnight(MjdFromCivil(2027, 3, 28, 22, 30, 0)), start29, 1e-9);  // 00:30 CEST

  const double today = LocalMidnight(CurrentMjd());
  EXPECT_EQ(LocalDayStart(today, 0), today);
  EXPECT_EQ(LocalDayStart(today, 1), today + 1);  // the change comes after the 28th's midnight
  EXPECT_NEAR(LocalDayStart(today, 2), start29, 1e-9);
  EXPECT_NEAR(LocalDayStart(today, 3), start29 + 1, 1e-9);

  // 01:30 and 03:30 on the wall, either side of the lost hour.
  EXPECT_EQ(LocalTimeOf(MjdFromCivil(2027, 3, 28, 0, 30, 0)).wHour, 1);
  EXPECT_EQ(LocalTimeOf(MjdFromCivil(2027, 3, 28, 1, 30, 0)).wHour, 3);

  SYSTEMTIME day = {};
  day.wYear = 2027;
  day.wMonth = 3;
  day.wDay = 29;
  EXPECT_NEAR(MjdFromSystemTime(day, true), start29, 1e-9);
  day.wMonth = 7;
  day.wDay = 1;
  EXPECT_NEAR(MjdFromSystemTime(day, true), MjdFromCivil(2027, 7, 1, 0, 0, 0) - 2 * hour, 1e-9);
}

// In a zone without daylight saving the day starts are whole days apart,
// bit for bit as before.
TEST_F(DeviceClock, DayStartsOfAZoneWithoutChanges) {
  Zone("Asia/Tokyo");
  At("2010-01-01T03:00:00Z");
  const double today = LocalMidnight(CurrentMjd());
  EXPECT_EQ(today, 55197.0 + -540 * kDaysPerMinute);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LocalDayStart(today, i), today + i);
}

}  // namespace
