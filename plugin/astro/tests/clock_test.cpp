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

// The bias in force now applies to instants of the other season too.
TEST_F(DeviceClock, CurrentSeasonsBiasForEveryInstant) {
  Zone("Europe/Berlin");
  At("2010-07-01T12:00:00Z");
  const SYSTEMTIME winter = LocalTimeOf(MjdFromCivil(2010, 1, 15, 12, 0, 0));
  EXPECT_EQ(winter.wHour, 14);
  At("2010-01-15T12:00:00Z");
  EXPECT_EQ(LocalTimeOf(MjdFromCivil(2010, 1, 15, 12, 0, 0)).wHour, 13);
}

}  // namespace
