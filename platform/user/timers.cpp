/*
 * timers.cpp: SetTimer and KillTimer (see winuser.h).
 *
 * A timer belongs to the thread that set it and runs on the device clock
 * (a fixed clock does not move, so its timers never come due). It is not a
 * posted message: when the queue has nothing else (after WM_PAINT), a due
 * timer of the thread becomes one WM_TIMER and its next due time is set
 * from then, so a timer that falls behind fires once, not once per missed
 * period. The message loop's wait ends at the earliest due time (UntilDue),
 * so a timer costs one wake per period and nothing in between.
 */
#include <algorithm>
#include <vector>

#include "selenodia/clock.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

struct Timer {
  std::thread::id thread;
  HWND hwnd;
  UINT_PTR id;
  long long elapse;  // ms
  TIMERPROC proc;
  long long due;  // device clock, ms
};

std::vector<Timer>& Timers() {
  static auto* t = new std::vector<Timer>;
  return *t;
}

// The shortest period, as the platform's USER_TIMER_MINIMUM.
constexpr long long kMinimumElapse = 10;

UINT_PTR nextThreadTimerId = 1;

}  // namespace

bool TakeTimerMessage(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  if (!InRange(WM_TIMER, min, max) || Timers().empty()) return false;
  const long long now = NowMs();
  const auto self = std::this_thread::get_id();
  for (Timer& t : Timers()) {
    if (t.thread != self || t.due > now || !MatchesWindow(t.hwnd, filter)) continue;
    *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), POINT{}};
    if (remove) t.due = now + t.elapse;
    return true;
  }
  return false;
}

long long UntilNextTimer() {
  Lock lock(Mutex());
  const auto self = std::this_thread::get_id();
  long long first = clock::kNever;
  for (const Timer& t : Timers())
    if (t.thread == self) first = std::min(first, t.due);
  if (first == clock::kNever || clock::IsFixed()) return clock::kNever;
  return std::max(1LL, first - NowMs());
}

void DropTimersOf(HWND hwnd) {
  auto& timers = Timers();
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

}  // namespace selenodia::user

using namespace selenodia::user;

SELENODIA_API UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  EnsureStarted();
  Lock lock(Mutex());
  const auto self = std::this_thread::get_id();
  if (hWnd) {
    Window* w = WindowOrError(hWnd);
    if (!w) return 0;
    if (w->thread != self) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  const long long elapse = std::max<long long>(kMinimumElapse, uElapse);
  auto& timers = Timers();
  // A window's timer is named by its id; a thread timer by the id SetTimer
  // gave it (an unknown one makes a new timer).
  auto same = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
    return t.thread == self && t.hwnd == hWnd && t.id == nIDEvent;
  });
  const UINT_PTR id = hWnd ? nIDEvent : (same != timers.end() ? nIDEvent : nextThreadTimerId++);
  const Timer timer{self, hWnd, id, elapse, lpTimerFunc, NowMs() + elapse};
  if (same != timers.end()) *same = timer;
  else timers.push_back(timer);
  Touch(QueueOf(self));  // a loop about to sleep takes the new deadline
  return hWnd && id == 0 ? 1 : id;
}

SELENODIA_API BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  Lock lock(Mutex());
  if (hWnd && !WindowOrError(hWnd)) return FALSE;
  const auto self = std::this_thread::get_id();
  auto& timers = Timers();
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.thread == self && t.hwnd == hWnd && t.id == uIDEvent; });
  if (it == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(it);
  return TRUE;
}
