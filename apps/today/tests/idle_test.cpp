// The host's message loop when nothing happens: over a minute of simulated
// time it sleeps once until the minute and wakes for nothing else, and a
// registry write of another process wakes it at once.
#include <spawn.h>
#include <cstring>
#include <sys/wait.h>

#include "selenodia/automation.h"
#include "today_test_support.h"

extern char** environ;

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

  int idle = 0;  // the loop found nothing to do
  std::vector<long long> sleeps;
  long long last = 0;  // the sleep that would have gone past the minute simulated
  automation::SetWaitHook([&] { ++idle; }, clock::kNever);
  automation::SetSleeper([&](long long ms) {
    if (ms >= clock::kNever || clock::Now() + ms * clock::kTicksPerMillisecond > end || sleeps.size() > 1000) {
      last = ms;
      PostQuitMessage(sleeps.size() > 1000 ? 2 : 0);
      return;
    }
    sleeps.push_back(ms);
    clock::Advance(ms);  // the time passes, and nothing else happens
  });
  EXPECT_EQ(host.Run(), 0);
  // From 12:00:30 to 12:01:30: one sleep, to 12:01:00; the next one asked
  // for is the whole minute to 12:02:00.
  ASSERT_EQ(sleeps.size(), 1u);
  EXPECT_NEAR(static_cast<double>(sleeps[0]), 30000, 100);
  EXPECT_NEAR(static_cast<double>(last), 60000, 100);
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
    std::string set[] = {SELENODIA_REG, "set", "HKLM\\Software\\Test", "Poke", "REG_DWORD", "7"};
    std::vector<char*> argv;
    for (auto& a : set) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string env = "SELENODIA_DEVICE=" + device.folder().string();
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "SELENODIA_DEVICE=", 17) != 0) envp.push_back(*e);
    envp.push_back(env.data());
    envp.push_back(nullptr);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(status, 0);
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
