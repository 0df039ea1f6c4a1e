// The host's message loop when nothing happens: over a minute of simulated
// time it sleeps once until the minute and wakes for nothing else, and a
// registry write of another process wakes it at once.
#include "child_process.h"
#include "selenodia/automation.h"
#include "today_test_support.h"

namespace todaytest {
namespace {

using selenodia::today::Host;
namespace automation = selenodia::automation;
namespace clock = selenodia::clock;

/* The clock runs (real time plus an offset) from `iso`, give or take the
 * microseconds the test itself takes. */
void RunClockFrom(const char* iso) {
  long long target = 0;
  ASSERT_TRUE(clock::ParseInstant(iso, &target));
  clock::SetReal();
  clock::SetOffsetMilliseconds((target - clock::Now()) / clock::kTicksPerMillisecond);
}

class IdleTest : public TodayTest {
 protected:
  void TearDown() override {
    automation::SetSleeper(nullptr);
    automation::SetWaitHook(nullptr, 0);
    clock::SetFixed(std::string_view("2010-01-01T12:00:00Z"));
  }
};

TEST_F(IdleTest, AMinuteOfIdleWakesOnlyForTheMinute) {
  AddItem("A", {});
  RunClockFrom("2010-01-01T12:00:30Z");
  Host host;
  ASSERT_TRUE(host.Start(nullptr));
  host.Settle();
  ClearLog();
  long long end = 0;
  clock::ParseInstant("2010-01-01T12:01:30Z", &end);

  long long minute = 0, nextMinute = 0;
  clock::ParseInstant("2010-01-01T12:01:00Z", &minute);
  clock::ParseInstant("2010-01-01T12:02:00Z", &nextMinute);

  int idle = 0;  // the loop found nothing to do
  std::vector<long long> wakes;  // the instant each sleep would end
  long long last = 0;  // where the sleep that would have gone past the minute simulated ends
  automation::SetWaitHook([&] { ++idle; }, clock::kNever);
  automation::SetSleeper([&](long long ms) {
    long long wake = ms >= clock::kNever ? clock::kNever : clock::Now() + ms * clock::kTicksPerMillisecond;
    if (ms >= clock::kNever || wake > end || wakes.size() > 1000) {
      last = wake;
      PostQuitMessage(wakes.size() > 1000 ? 2 : 0);
      return;
    }
    wakes.push_back(wake);
    clock::Advance(ms);  // the time passes, and nothing else happens
  });
  EXPECT_EQ(host.Run(), 0);
  // From 12:00:30 to 12:01:30: one sleep, to 12:01:00; the next one asked
  // for is the whole minute to 12:02:00. The clock runs in real time, so
  // the ends are compared with the minutes, however long starting took.
  ASSERT_EQ(wakes.size(), 1u);
  const double ms = static_cast<double>(clock::kTicksPerMillisecond);
  EXPECT_NEAR((wakes[0] - minute) / ms, 0, 100);
  EXPECT_NEAR((last - nextMinute) / ms, 0, 100);
  EXPECT_EQ(idle, 2);
  // The item ticked once, at the minute.
  EXPECT_EQ(Matching(Log(), "A tick"), std::vector<std::string>{"A tick"});
}

TEST_F(IdleTest, AnotherProcessesWriteWakesTheSleepingLoopAtOnce) {
  AddItem("A", {});
  clock::SetFixed(std::string_view("2010-01-01T12:00:30Z"));  // no minute will come
  Host host;
  ASSERT_TRUE(host.Start(nullptr));
  host.Settle();
  ClearLog();

  std::vector<long long> sleeps;
  std::vector<bool> woken;
  automation::SetSleeper([&](long long ms) {
    sleeps.push_back(ms);
    if (sleeps.size() > 1) {
      PostQuitMessage(0);
      return;
    }
    // Another process sets the watched value while this loop sleeps.
    selenodia::test::Output set = selenodia::test::RunProgram(
        {SELENODIA_REG, "set", "HKLM\\Software\\Test", "Poke", "REG_DWORD", "7"}, {.device = device.folder()});
    ASSERT_EQ(set.status, 0) << set.err;
    // A broken watch would leave the loop asleep: give up after a while.
    woken.push_back(automation::WaitForActivity(20000));
  });
  EXPECT_EQ(host.Run(), 0);
  ASSERT_GE(sleeps.size(), 1u);
  EXPECT_EQ(sleeps[0], clock::kNever);  // a fixed clock: only something happening ends the sleep
  EXPECT_EQ(woken, std::vector<bool>{true});
  EXPECT_EQ(Matching(Log(), "A poked"), std::vector<std::string>{"A poked 7"});
}

}  // namespace
}  // namespace todaytest
