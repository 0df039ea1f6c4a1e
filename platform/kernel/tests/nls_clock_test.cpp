// The device clock: its modes and stored setting, ISO 8601 instants, and
// the minute write of HKLM\System\State\DateTime "Time" with the
// notification it fires.

#include <gtest/gtest.h>
#include <regext.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "temp_device.h"

namespace clk = selenodia::clock;

namespace {

// The system clock in whole seconds, as 100 ns ticks since 1601; the constant added is the tick
// count of 1970-01-01, where system_clock starts counting. Dropping the fraction puts the result
// up to a second behind, which the 120 s tolerance of its callers absorbs.
long long RealNow() {
  return clk::kTicksPerSecond * std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count() +
         116444736000000000LL;
}

// Turns a literal into ticks for comparisons. A bad literal is reported with EXPECT_TRUE because
// the ASSERT macros need a function that returns void; t starts at -1, which no instant from 1601
// on can equal.
long long Instant(const char* iso) {
  long long t = -1;
  EXPECT_TRUE(clk::ParseInstant(iso, &t)) << iso;
  return t;
}

TEST(ClockText, ParsesAndFormatsInstants) {
  const struct {
    const char* text;
    const char* canonical;  // null: not an instant
  } cases[] = {
      {"2010-01-01T00:00:00Z", "2010-01-01T00:00:00Z"},
      {"2010-01-01T09:00:00+09:00", "2010-01-01T00:00:00Z"},
      {"2010-01-01T09:00+0900", "2010-01-01T00:00:00Z"},
      {"2009-12-31T19:00:00-05", "2010-01-01T00:00:00Z"},
      {"2010-01-01 12:34:56.5", "2010-01-01T12:34:56.5Z"},
      {"2010-01-01T12:34:56.0000001Z", "2010-01-01T12:34:56.0000001Z"},
      {"2010-01-01", "2010-01-01T00:00:00Z"},
      {"2012-02-29T23:59:59z", "2012-02-29T23:59:59Z"},
      {"1601-01-01T00:00:00Z", "1601-01-01T00:00:00Z"},
      {"2011-02-29T00:00:00Z", nullptr},
      {"2010-01-01T24:00:00Z", nullptr},
      {"2010-01-01T12:60Z", nullptr},
      {"2010-01-01T12:00:00.12345678Z", nullptr},
      {"2010-01-01T12:00:00+19:00", nullptr},
      {"2010-1-1", nullptr},
      {"2010-01-01T12", nullptr},
      {"2010-01-01T12:00:00Zjunk", nullptr},
      {"1601-01-01T00:00:00+01:00", nullptr},  // before the first instant
      {"", nullptr},
      {"real", nullptr},
  };
  // Refused rows have a null canonical text, so the second condition keeps a wrongly accepted one
  // from being compared with a null string. Accepted texts come back in UT: 09:00+09:00 loses nine
  // hours and prints 00:00Z, 19:00-05 gains five and prints 00:00Z of the next day.
  for (const auto& c : cases) {
    long long t = -1;
    const bool ok = clk::ParseInstant(c.text, &t);
    EXPECT_EQ(c.canonical != nullptr, ok) << c.text;
    if (ok && c.canonical) {
      EXPECT_EQ(c.canonical, clk::FormatInstant(t)) << c.text;
    }
  }
}

TEST(ClockModes, StoredSettingIsReadWhenTheDeviceIsUsed) {
  // Taken once for all rows, so the tolerance below has to cover the whole loop and not just one
  // call.
  const long long real = RealNow();
  const struct {
    const char* setting;
    long long expected;  // -1: real time
    // In ticks, while the setting counts seconds: offset:1.5 is 1.5 * 10,000,000 = 15000000. Texts
    // that are no valid setting expect 0, the same as "real".
    long long offset;
  } cases[] = {
      {"2010-01-01T09:00:00+09:00", Instant("2010-01-01T00:00:00Z"), 0},
      {"offset:-86400", -1, -86400 * clk::kTicksPerSecond},
      {"offset:1.5", -1, 15000000},
      {"real", -1, 0},
      {"", -1, 0},
      {"tomorrow", -1, 0},
      {"offset:", -1, 0},
      {"offset:12x", -1, 0},
  };
  for (const auto& c : cases) {
    // Each row gets its own device, with the setting stored before the clock is first asked for
    // the time.
    selenodia::test::TempDevice device;
    selenodia::device::SetSetting("clock", c.setting);
    const long long now = clk::Now();
    if (c.expected >= 0) {
      EXPECT_EQ(c.expected, now) << c.setting;
      EXPECT_TRUE(clk::IsFixed()) << c.setting;
    } else {
      // Real time plus the offset, within what a slow machine takes here.
      EXPECT_NEAR(static_cast<double>(real + c.offset), static_cast<double>(now), 120.0 * clk::kTicksPerSecond)
          << c.setting;
      EXPECT_FALSE(clk::IsFixed()) << c.setting;
    }
  }
}

TEST(ClockModes, EnvironmentWinsOverTheStoredSetting) {
  // Set before the device exists and removed after it is gone, so the device sees one environment
  // throughout and later tests of this process do not inherit it. Midnight of 1 May at +09:00 is
  // 15:00Z on 30 April.
  setenv("SELENODIA_CLOCK", "2019-05-01T00:00:00+09:00", 1);
  {
    selenodia::test::TempDevice device;
    selenodia::device::SetSetting("clock", "2000-01-01T00:00:00Z");
    EXPECT_EQ(Instant("2019-04-30T15:00:00Z"), clk::Now());
  }
  unsetenv("SELENODIA_CLOCK");
}

TEST(ClockModes, SettersChangeThisProcesssClockAndStoreNothing) {
  selenodia::test::TempDevice device;
  const char* stored = "2000-01-01T00:00:00Z";
  selenodia::device::SetSetting("clock", stored);
  clk::SetFixed(Instant("2010-01-01T00:00:00Z"));
  EXPECT_EQ(Instant("2010-01-01T00:00:00Z"), clk::Now());

  // Advance takes milliseconds: 90500 moves 00:00:00 to 00:01:30.5, and -30500 brings it back to
  // 00:01:00. The fixed clock stands still between calls, so the comparisons can be exact.
  clk::Advance(90500);
  EXPECT_EQ(Instant("2010-01-01T00:01:30.5Z"), clk::Now());
  clk::Advance(-30500);
  EXPECT_EQ(Instant("2010-01-01T00:01:00Z"), clk::Now());

  // The fields are taken as UT and not as local time, so 15:00 has to come out as 15:00Z.
  // wDayOfWeek stays 0 although that date was a Tuesday; the call is expected to succeed all the
  // same.
  SYSTEMTIME st{};
  st.wYear = 2019;
  st.wMonth = 4;
  st.wDay = 30;
  st.wHour = 15;
  EXPECT_TRUE(clk::SetFixed(st));
  EXPECT_EQ(Instant("2019-04-30T15:00:00Z"), clk::Now());
  // A refused value, be it a month of 13 or unreadable text, returns false and leaves the clock at
  // the last accepted instant.
  st.wMonth = 13;
  EXPECT_FALSE(clk::SetFixed(st));
  EXPECT_FALSE(clk::SetFixed(std::string_view("not a time")));
  EXPECT_EQ(Instant("2019-04-30T15:00:00Z"), clk::Now());
  const FILETIME ft = clk::NowFileTime();
  EXPECT_EQ(clk::Now(), static_cast<long long>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) |
                                                ft.dwLowDateTime));

  // Seconds here but milliseconds in Advance: 3600 s less 1500 ms leaves an offset of 3598.5 s. As
  // doubles, tick counts of this size are rounded to multiples of 16 ticks, far below the
  // tolerance.
  clk::SetOffset(3600);
  EXPECT_NEAR(static_cast<double>(RealNow() + 3600 * clk::kTicksPerSecond), static_cast<double>(clk::Now()),
              120.0 * clk::kTicksPerSecond);
  clk::Advance(-1500);  // a running clock moves by its offset
  EXPECT_NEAR(static_cast<double>(RealNow() + 3598.5 * clk::kTicksPerSecond), static_cast<double>(clk::Now()),
              120.0 * clk::kTicksPerSecond);

  clk::SetReal();
  EXPECT_FALSE(clk::IsFixed());
  EXPECT_NEAR(static_cast<double>(RealNow()), static_cast<double>(clk::Now()), 120.0 * clk::kTicksPerSecond);
  // A running clock is at most one minute away from the next; 0 is allowed too, since it means
  // that a write is due now.
  const long long wait = clk::MillisecondsToNextMinute();
  EXPECT_GE(wait, 0);
  EXPECT_LE(wait, 60000);
  EXPECT_EQ(stored, selenodia::device::StoredSetting("clock"));

  // A new stored setting of this process takes over from the setters.
  clk::SetFixed(Instant("2010-01-01T00:00:00Z"));
  selenodia::device::SetSetting("clock", "2012-06-01T08:15:00Z");
  EXPECT_EQ(Instant("2012-06-01T08:15:00Z"), clk::Now());
}

TEST(ClockModes, ReadSettingIsTheOneReaderOfClockValues) {
  selenodia::test::TempDevice device;
  selenodia::device::SetSetting("tz", "Asia/Tokyo");
  // The zone column points here. Null leaves the zone to the device, Tokyo in this test, so a
  // zoneless 12:00 becomes 03:00Z. A text with its own offset ignores the column: 12:00+09:00 is
  // 03:00Z even with Berlin given.
  const std::string berlin = "Europe/Berlin";
  const struct {
    const char* text;
    const std::string* zone;
    const char* stored;  // null: refused
  } cases[] = {
      {"2010-01-01T12:00:00Z", nullptr, "2010-01-01T12:00:00Z"},
      {"2010-01-01T12:00:00+09:00", &berlin, "2010-01-01T03:00:00Z"},
      {"2010-01-01T12:00:00", nullptr, "2010-01-01T03:00:00Z"},  // local in the device's zone
      {"2010-07-01T12:00:00", &berlin, "2010-07-01T10:00:00Z"},  // summer time
      {"2010-01-01T12:00:00", &berlin, "2010-01-01T11:00:00Z"},
      {"2010-03-28T02:30:00", &berlin, "2010-03-28T01:30:00Z"},  // skipped by the change: the earlier offset
      {"now", nullptr, ""},
      {"real", nullptr, ""},
      {"", nullptr, ""},
      {"offset:-90.5", nullptr, "offset:-90.5"},
      {"garbage", nullptr, nullptr},
      {"offset:12x", nullptr, nullptr},
      {"2010-01-01T12:00:00Zjunk", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // The non-empty start value shows that "now", "real" and "" do write an empty setting. The
    // call with a null result must reach the same verdict, so a text can be checked without taking
    // its value.
    std::string stored = "unchanged";
    EXPECT_EQ(c.stored != nullptr, clk::ReadSetting(c.text, nullptr)) << c.text;
    EXPECT_EQ(c.stored != nullptr, clk::ReadSetting(c.text, &stored, c.zone)) << c.text;
    if (c.stored) {
      EXPECT_EQ(c.stored, stored) << c.text;
    }
  }
  // A stored zoneless instant reads as local time too.
  selenodia::device::SetSetting("clock", "2010-01-01T09:00:00");
  EXPECT_EQ(Instant("2010-01-01T00:00:00Z"), clk::Now());
}

// Records the notifications the registry posts.
struct Post {
  HWND window;
  UINT msg;
  WPARAM wParam;
};
// Global because the poster is a plain function pointer without a context argument, so it cannot
// reach the fixture. It outlives each test, hence the clear() in SetUp.
std::vector<Post> posts;
void RecordPost(HWND window, UINT msg, WPARAM wParam, LPARAM) { posts.push_back({window, msg, wParam}); }

class MinuteWrite : public ::testing::Test {
 protected:
  // The device member is constructed before SetUp and destroyed after TearDown, so the recorder is
  // installed and removed while the device exists.
  void SetUp() override {
    posts.clear();
    selenodia::registry::SetNotificationPoster(&RecordPost);
  }
  void TearDown() override {
    // Still null in a test that does not call Watch.
    if (notification) RegistryCloseNotification(notification);
    selenodia::registry::SetNotificationPoster(nullptr);
  }
  // Asks for message 1024 with wParam 7 when "Time" changes. Writes made before this call leave no
  // post, so where a test calls it decides what posts.size() counts. A failing ASSERT leaves this
  // method only, not the test that called it.
  void Watch() {
    ASSERT_EQ(S_OK, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", u"Time", window, 1024, 7,
                                         nullptr, &notification));
  }
  // The stored "Time" value, -1 when there is none.
  static long long TimeValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
      return -1;
    FILETIME ft{};
    DWORD type = 0, size = sizeof ft;
    const LONG rc = RegQueryValueExW(key, u"Time", nullptr, &type, reinterpret_cast<BYTE*>(&ft), &size);
    RegCloseKey(key);
    // Another type or length counts as no value, so the bytes are combined only when the whole
    // FILETIME was filled. The -1 cannot be mistaken for a time, as instants start at 0.
    if (rc != ERROR_SUCCESS || type != REG_BINARY || size != sizeof ft) return -1;
    return static_cast<long long>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  }

  selenodia::test::TempDevice device;
  // Serves only for comparison with the window in a recorded post; no window is created for it.
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242));
  HREGNOTIFY notification = nullptr;
};

TEST_F(MinuteWrite, AdvancingAcrossAMinuteWritesOnceAndNotifiesOnce) {
  clk::SetFixed(Instant("2010-01-01T10:00:30Z"));
  EXPECT_EQ(Instant("2010-01-01T10:00:30Z"), TimeValue());  // setting the clock writes
  Watch();

  clk::Advance(20000);  // 10:00:50, same minute
  clk::Poll();
  EXPECT_EQ(Instant("2010-01-01T10:00:30Z"), TimeValue());
  EXPECT_TRUE(posts.empty());
  // A fixed clock does not reach the next minute by itself, so with nothing left to write there is
  // no time to wait for.
  EXPECT_EQ(clk::kNever, clk::MillisecondsToNextMinute());

  // Advance writes without a Poll here, because 10:01 is not the minute of the stored 10:00:30.
  // The two polls below then find that minute stored and add no post.
  clk::Advance(15000);  // 10:01:05
  EXPECT_EQ(Instant("2010-01-01T10:01:05Z"), TimeValue());
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ(window, posts[0].window);
  EXPECT_EQ(1024u, posts[0].msg);
  EXPECT_EQ(7u, posts[0].wParam);

  clk::Poll();
  clk::Poll();
  EXPECT_EQ(1u, posts.size());

  clk::Advance(3 * 60000);  // several minutes at once: still one write
  EXPECT_EQ(Instant("2010-01-01T10:04:05Z"), TimeValue());
  EXPECT_EQ(2u, posts.size());

  // The minute has to differ from the stored one, not to be later. 10:04:00 shares its minute with
  // the stored 10:04:05, which therefore stays; one millisecond less is 10:03:59.999, and this
  // step back is written.
  clk::Advance(-5000);  // 10:04:00: still the same minute
  EXPECT_EQ(Instant("2010-01-01T10:04:05Z"), TimeValue());
  clk::Advance(-1);  // back into the previous minute
  EXPECT_EQ(Instant("2010-01-01T10:03:59.999Z"), TimeValue());
  EXPECT_EQ(3u, posts.size());
}

TEST_F(MinuteWrite, SettingTheClockAlwaysWrites) {
  // Registered before the clock is first set, so each of the three setter calls below accounts for
  // one post, even the second, which stays within 10:00.
  Watch();
  clk::SetFixed(Instant("2010-01-01T10:00:30Z"));
  clk::SetFixed(Instant("2010-01-01T10:00:40Z"));  // same minute, still written
  EXPECT_EQ(Instant("2010-01-01T10:00:40Z"), TimeValue());
  EXPECT_EQ(2u, posts.size());
  clk::SetOffset(0);
  EXPECT_NEAR(static_cast<double>(RealNow()), static_cast<double>(TimeValue()), 120.0 * clk::kTicksPerSecond);
  EXPECT_EQ(3u, posts.size());
}

TEST_F(MinuteWrite, FirstPollOfAProcessWrites) {
  selenodia::device::SetSetting("clock", "2010-01-01T10:00:30Z");
  // Takes over from the fixture's device, so the 2012 setting has to be read and not the 2010 one.
  // Until the first Poll there is no "Time" value, and the wait of 0 says that a write is due.
  selenodia::test::TempDevice fresh;  // the clock of a device not used yet
  selenodia::device::SetSetting("clock", "2012-06-01T08:15:00Z");
  EXPECT_EQ(0, clk::MillisecondsToNextMinute());
  EXPECT_EQ(-1, TimeValue());
  clk::Poll();
  EXPECT_EQ(Instant("2012-06-01T08:15:00Z"), TimeValue());
  EXPECT_EQ(clk::kNever, clk::MillisecondsToNextMinute());
}

TEST_F(MinuteWrite, StoringTheSettingSetsTheClock) {
  clk::SetFixed(Instant("2010-01-01T10:00:30Z"));
  Watch();
  selenodia::device::SetSetting("clock", "2011-03-11T05:46:00Z");
  EXPECT_EQ(Instant("2011-03-11T05:46:00Z"), clk::Now());
  // Storing the setting moves the clock at once but leaves the write to the next Poll; the wait of
  // 0 is how a caller learns that one is due.
  EXPECT_EQ(0, clk::MillisecondsToNextMinute());
  clk::Poll();
  EXPECT_EQ(Instant("2011-03-11T05:46:00Z"), TimeValue());
  EXPECT_EQ(1u, posts.size());
}

TEST_F(MinuteWrite, MinuteAlreadyWrittenByAnotherProcessIsLeftAlone) {
  clk::SetFixed(Instant("2010-01-01T10:00:30Z"));
  Watch();
  // Another process of the device got to the next minute first.
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", 0, KEY_SET_VALUE, &key));
  const long long theirs = Instant("2010-01-01T10:01:02Z");
  // FILETIME holds the low half first. This write goes through the registry and not through the
  // clock, yet it fires the notification too, which is the one post expected before Advance.
  const FILETIME ft{static_cast<DWORD>(theirs), static_cast<DWORD>(static_cast<unsigned long long>(theirs) >> 32)};
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"Time", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&ft), sizeof ft));
  RegCloseKey(key);
  ASSERT_EQ(1u, posts.size());

  // The minute is compared with what the registry holds, not with what this process last wrote:
  // 10:01:05 falls in the minute of 10:01:02, so the other value stays and no second post follows.
  clk::Advance(35000);  // 10:01:05
  EXPECT_EQ(theirs, TimeValue());
  EXPECT_EQ(1u, posts.size());
  clk::Advance(60000);  // 10:02:05: ours again
  EXPECT_EQ(Instant("2010-01-01T10:02:05Z"), TimeValue());
  EXPECT_EQ(2u, posts.size());
}

}  // namespace
