// Timers: WM_TIMER out of the message loop once a period has passed on the
// device clock, the loop sleeping exactly until then (one wake a period,
// no polling), timer procedures called by DispatchMessageW, a late timer
// firing once, and the errors of SetTimer and KillTimer.
#include "user_test_support.h"

#include "selenodia/automation.h"
#include "selenodia/clock.h"

#include <algorithm>
#include <thread>

namespace {

using namespace usertest;
namespace automation = selenodia::automation;
namespace clock = selenodia::clock;

class TimerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The clock runs from 00:00:10, far from the next minute.
    long long target = 0;
    ASSERT_TRUE(clock::ParseInstant("2010-01-01T00:00:10Z", &target));
    clock::SetReal();
    clock::SetOffsetMilliseconds((target - clock::Now()) / clock::kTicksPerMillisecond);
  }
  void TearDown() override {
    automation::SetSleeper(nullptr);
    WindowTest::TearDown();
    clock::SetFixed(std::string_view("2010-01-01T00:00:00Z"));
  }
};

std::vector<UINT_PTR>& Fired() {
  static std::vector<UINT_PTR> f;
  return f;
}

void CALLBACK Procedure(HWND hwnd, UINT msg, UINT_PTR id, DWORD) {
  EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
  Fired().push_back(id + (hwnd ? 1000 : 0));
}

TEST_F(TimerTest, TheLoopSleepsUntilEachPeriodAndWakesForNothingElse) {
  HWND w = Make(nullptr, 0, 0, 50, 50);
  Drain();
  ASSERT_EQ(SetTimer(w, 7, 250, nullptr), 7u);
  std::vector<long long> sleeps;
  automation::SetSleeper([&](long long ms) {
    sleeps.push_back(ms);
    if (sleeps.size() > 4) {
      PostQuitMessage(0);
      return;
    }
    clock::Advance(ms);  // the time passes, and nothing else happens
  });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  // Four periods: four sleeps of a period each (less what the test itself
  // took of it), and a WM_TIMER after each.
  ASSERT_EQ(sleeps.size(), 5u);
  for (long long ms : sleeps) EXPECT_NEAR(static_cast<double>(ms), 250, 50);
  const std::vector<Logged> timers = Of(w, WM_TIMER);
  ASSERT_EQ(timers.size(), 4u);
  for (const Logged& t : timers) {
    EXPECT_EQ(t.wParam, 7u);
    EXPECT_EQ(t.lParam, 0);
  }
  EXPECT_EQ(MessagesOf(w), std::vector<UINT>(4, WM_TIMER)) << "nothing else woke the window";
}

TEST_F(TimerTest, ProceduresLateTimersAndTheOrderOfTheQueue) {
  Fired().clear();
  HWND w = Make(nullptr, 0, 0, 50, 50);
  Drain();
  ASSERT_EQ(SetTimer(w, 3, 100, Procedure), 3u);
  const UINT_PTR a = SetTimer(nullptr, 0, 100, Procedure);
  const UINT_PTR b = SetTimer(nullptr, 0, 100, Procedure);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "not before the period";
  // Ten periods late: each timer fires once, after what is posted.
  clock::Advance(1000);
  PostMessageW(w, WM_USER, 0, 0);
  std::vector<UINT> order;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_TIMER, WM_TIMER, WM_TIMER}));
  std::sort(Fired().begin(), Fired().end());
  EXPECT_EQ(Fired(), (std::vector<UINT_PTR>{std::min(a, b), std::max(a, b), 1003}));
  EXPECT_TRUE(Of(w, WM_TIMER).empty()) << "the procedure, not the window, gets it";
  // Setting a window's timer again restarts it; killing one ends it.
  clock::Advance(60);
  EXPECT_EQ(SetTimer(w, 3, 100, nullptr), 3u);
  EXPECT_TRUE(KillTimer(nullptr, a));
  EXPECT_TRUE(KillTimer(nullptr, b));
  clock::Advance(60);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  clock::Advance(40);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.lParam, 0);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(TimerTest, ErrorsAndTheEndOfAWindow) {
  HWND w = Make(nullptr, 0, 0, 50, 50);
  SetLastError(0);
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x4321), 1, 100, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(KillTimer(w, 99));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetTimer(w, 0, 100, nullptr), 1u) << "a window's timer 0 still answers nonzero";
  EXPECT_TRUE(KillTimer(w, 0));
  // A window of another thread is not this thread's to time.
  UINT_PTR other = 1;
  DWORD error = 0;
  std::thread([&] {
    other = SetTimer(w, 1, 100, nullptr);
    error = GetLastError();
  }).join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A destroyed window's timers end with it.
  ASSERT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
  DestroyWindow(w);
  clock::Advance(200);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

}  // namespace
