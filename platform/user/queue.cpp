/*
 * queue.cpp: sent and posted messages and the per-thread message queue.
 *
 * GetMessageW and PeekMessageW answer, in this order: posted messages
 * (first in, first out), WM_QUIT, input, WM_PAINT, WM_TIMER of a due
 * timer (timers.cpp). When nothing is there
 * they let the registry notice other processes' writes and the clock write
 * its new minute, which may post more; GetMessageW then sleeps until input
 * or a message arrives (another process's registry write posts its
 * notification from the registry's file watch) or the clock reaches its
 * next minute or a timer comes due, and not otherwise: an idle loop costs
 * nothing.
 */
#include <algorithm>
#include <chrono>

#include "kernel/kernel.h"
#include "registry/registry.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

// Built on first use and never destroyed, so a queue can be reached from static initialisers and
// during exit alike. The map is shared by the threads and has no lock of its own: whoever uses it
// holds Mutex().
std::unordered_map<std::thread::id, std::unique_ptr<Queue>>& Queues() {
  static auto* q = new std::unordered_map<std::thread::id, std::unique_ptr<Queue>>;
  return *q;
}

void PostNotification(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PostMessageW(hwnd, msg, wParam, lParam);
}


/* Looks for a message without waiting; the lock is held by the caller. */
bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  Queue& q = QueueOf(std::this_thread::get_id());
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (MatchesWindow(it->hwnd, filter) && InRange(it->message, min, max)) {
      *out = *it;
      if (remove) q.posted.erase(it);
      return true;
    }
  }
  if (q.quit) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, static_cast<DWORD>(NowMs()), q.lastPos};
    if (remove) q.quit = false;
    return true;
  }
  if (TakeInputMessage(out, filter, min, max, remove)) return true;
  if (InRange(WM_PAINT, min, max)) {
    if (HWND h = NextPaintWindow(filter)) {
      *out = MSG{h, WM_PAINT, 0, 0, static_cast<DWORD>(NowMs()), q.lastPos};
      return true;
    }
  }
  return TakeTimerMessage(out, filter, min, max, remove);
}

void Poll() {
  registry::PollForChanges();
  clock::Poll();
}

void NoteRetrieved(const MSG& msg) {
  Queue& q = QueueOf(std::this_thread::get_id());
  q.lastTime = static_cast<LONG>(msg.time);
  q.lastPos = msg.pt;
}

// Two passes over Retrieve with Poll between them. Poll runs with the lock released, and a message
// it causes to be posted is found by the second pass without a sleep. Time and position are noted
// for a message that is taken off, not for one merely looked at.
bool Peek(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  DispatchIncomingDesktopMessages();
  {
    Lock lock(Mutex());
    if (Retrieve(msg, filter, min, max, remove)) {
      if (remove) NoteRetrieved(*msg);
      return true;
    }
  }
  Poll();
  Lock lock(Mutex());
  if (Retrieve(msg, filter, min, max, remove)) {
    if (remove) NoteRetrieved(*msg);
    return true;
  }
  return false;
}

}  // namespace

// A thread gets its queue the first time anyone asks for it, which may be another thread posting
// to it. The reference stays good as the map grows, since the map holds the Queue by pointer. The
// caller holds the lock.
Queue& QueueOf(std::thread::id thread) {
  auto& qs = Queues();
  auto it = qs.find(thread);
  if (it == qs.end()) it = qs.emplace(thread, std::make_unique<Queue>()).first;
  return *it->second;
}

void WakeAll() {
  Lock lock(Mutex());
  for (auto& [id, q] : Queues()) Touch(*q);
}

void DropMessagesOf(HWND hwnd) {
  for (auto& [id, q] : Queues())
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                    q->posted.end());
}

namespace {
struct WaitHook {
  std::function<void()> hook;
  long long interval = 0;
  std::function<void(long long)> sleeper;
  std::function<void()> waker;
};
WaitHook& Hook() {
  static auto* h = new WaitHook;
  return *h;
}
}  // namespace

void EnsureStarted() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterBuiltInClasses();
    registry::SetNotificationPoster(&PostNotification);
    kernel::SetSleepFunction(&DeviceSleep);
    // A new device has a new, blank screen: every window paints again.
    device::OnDeviceChange([] { InvalidateRect(nullptr, nullptr, TRUE); });
  });
}

namespace {
// Notifications are posted from the moment the platform is loaded.
[[maybe_unused]] const bool started = (EnsureStarted(), true);
}  // namespace

void Touch(Queue& q) {
  ++q.changes;
  q.wake.notify_all();
  if (q.sleeping) {
    q.sleeping = false;
    if (Hook().waker) Hook().waker();
  }
}

// Taken before looking for messages. If the stamp is 7 and a message arrives after the look, the
// count is 8 by the time of the wait, which then returns at once.
unsigned long long ActivityStamp() {
  Lock lock(Mutex());
  return QueueOf(std::this_thread::get_id()).changes;
}

namespace {
// The stamp of the wait a sleeper is asked to make, for WaitForActivity.
thread_local unsigned long long sleepStamp = 0;
}  // namespace

void Idle(long long ms, unsigned long long stamp) {
  std::function<void()> hook;
  std::function<void(long long)> sleeper;
  long long interval;
  {
    Lock lock(Mutex());
    hook = Hook().hook;
    interval = Hook().interval;
    sleeper = Hook().sleeper;
  }
  if (hook) {
    hook();
    if (ActivityStamp() != stamp) return;
    ms = std::min(ms, std::max(1LL, interval));
  }
  if (sleeper) {
    {
      Lock lock(Mutex());
      Queue& q = QueueOf(std::this_thread::get_id());
      if (q.changes != stamp) return;  // something came while the hook ran
      q.sleeping = true;
    }
    sleepStamp = stamp;
    sleeper(ms);
    Lock lock(Mutex());
    QueueOf(std::this_thread::get_id()).sleeping = false;
    return;
  }
  WaitForActivity(ms, stamp);
}

// True when the count has moved from the stamp, false when the time ran out. A limit of 0 or less
// waits 1 ms. The caller must not hold the lock: one thread can take the mutex twice, and the wait
// would give back just one of the two, keeping posters out.
bool WaitForActivity(long long ms, unsigned long long stamp) {
  Lock lock(Mutex());
  Queue& q = QueueOf(std::this_thread::get_id());
  auto moved = [&] { return q.changes != stamp; };
  // Longer than a day is for ever (clock::kNever: no minute will come).
  if (ms > 86400000LL) {
    q.wake.wait(lock, moved);
    return true;
  }
  return q.wake.wait_for(lock, std::chrono::milliseconds(std::max(1LL, ms)), moved);
}

void SetWaitHook(std::function<void()> hook, long long intervalMs) {
  Lock lock(Mutex());
  Hook().hook = std::move(hook);
  Hook().interval = intervalMs;
}

void SetSleeper(std::function<void(long long)> sleeper) {
  Lock lock(Mutex());
  Hook().sleeper = std::move(sleeper);
}

void SetWaker(std::function<void()> waker) {
  Lock lock(Mutex());
  Hook().waker = std::move(waker);
}

bool WaitInSleeper(long long ms) { return WaitForActivity(ms, sleepStamp); }

std::function<void(long long)> CurrentSleeper() {
  Lock lock(Mutex());
  return Hook().sleeper;
}

long long UntilDue() {
  return std::min(std::max(1LL, selenodia::clock::MillisecondsToNextMinute()), UntilNextTimer());
}

}  // namespace selenodia::user

using namespace selenodia::user;
using selenodia::user::Lock;

SELENODIA_API LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> targets;
    {
      // The list is copied so that the lock is free while the window procedures run; they may
      // create, destroy or message windows themselves.
      Lock lock(Mutex());
      targets = TopLevelWindows();
    }
    for (HWND h : targets) Call(h, msg, wParam, lParam);
    return 0;
  }
  if (hwnd && hwnd == DesktopHandle()) {
    // The desktop of the device: the Today screen's, when another process runs it.
    LRESULT result = 0;
    bool timedOut = false;
    if (RemoteDesktopMessage(msg, wParam, lParam, false, -1, &result, &timedOut)) return result;
    if (msg == WM_WININICHANGE) {
      // The desktop passes settings changes on to the top-level windows.
      SendMessageW(HWND_BROADCAST, msg, wParam, lParam);
      return 0;
    }
  }
  return Call(hwnd, msg, wParam, lParam);
}

SELENODIA_API LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                                                 UINT timeout, PDWORD_PTR result) {
  (void)flags;
  if (hwnd != HWND_BROADCAST && !WindowOrError(hwnd)) return 0;
  if (hwnd == DesktopHandle()) {
    LRESULT r = 0;
    bool timedOut = false;
    if (RemoteDesktopMessage(msg, wParam, lParam, false, timeout, &r, &timedOut)) {
      if (timedOut) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
      }
      if (result) *result = static_cast<DWORD_PTR>(r);
      return 1;
    }
  }
  LRESULT r = SendMessageW(hwnd, msg, wParam, lParam);
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

SELENODIA_API BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EnsureStarted();
  if (hwnd && hwnd == DesktopHandle()) {
    LRESULT queued = 0;
    bool timedOut = false;
    if (RemoteDesktopMessage(msg, wParam, lParam, true, 0, &queued, &timedOut)) return TRUE;
  }
  Lock lock(Mutex());
  if (hwnd == HWND_BROADCAST || (msg == WM_WININICHANGE && hwnd && hwnd == DesktopHandle())) {
    for (HWND h : TopLevelWindows()) PostMessageW(h, msg, wParam, lParam);
    return TRUE;
  }
  std::thread::id thread = std::this_thread::get_id();
  if (hwnd) {
    Window* w = WindowOrError(hwnd);
    if (!w) return FALSE;
    thread = w->thread;
  }
  Queue& q = QueueOf(thread);
  q.posted.push_back(MSG{hwnd, msg, wParam, lParam, static_cast<DWORD>(NowMs()), POINT{}});
  Touch(q);
  return TRUE;
}

// Sets a flag instead of posting, so WM_QUIT waits behind posted messages, even later ones: after
// PostQuitMessage(3) and a post of A the loop reads A, then WM_QUIT with wParam 3. A second call
// before that replaces the code.
SELENODIA_API void WINAPI PostQuitMessage(int code) {
  Lock lock(Mutex());
  Queue& q = QueueOf(std::this_thread::get_id());
  q.quit = true;
  q.quitCode = code;
  Touch(q);
}

SELENODIA_API BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  EnsureStarted();
  if (!msg) return FALSE;
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !WindowOrError(hwnd)) return FALSE;
  return Peek(msg, hwnd, min, max, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

SELENODIA_API BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max) {
  EnsureStarted();
  if (!msg) return -1;
  for (;;) {
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !WindowOrError(hwnd)) return -1;
    unsigned long long stamp = ActivityStamp();
    if (Peek(msg, hwnd, min, max, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    Idle(UntilDue(), stamp);
  }
}

SELENODIA_API BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  UINT vk = static_cast<UINT>(msg->wParam);
  WCHAR ch = 0;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) ch = static_cast<WCHAR>(vk >= 'A' ? vk - 'A' + 'a' : vk);
  else if (vk == VK_SPACE) ch = u' ';
  else if (vk == VK_RETURN) ch = u'\r';
  else if (vk == VK_BACK) ch = u'\b';
  else if (vk == VK_ESCAPE) ch = 0x1B;
  else if (vk == VK_TAB) ch = u'\t';
  if (!ch) return FALSE;
  Lock lock(Mutex());
  Queue& q = QueueOf(std::this_thread::get_id());
  // WM_CHAR goes ahead of everything already posted, as it belongs to the key.
  q.posted.push_front(MSG{msg->hwnd, WM_CHAR, ch, msg->lParam, msg->time, msg->pt});
  return TRUE;
}

SELENODIA_API LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (msg && msg->message == WM_TIMER && msg->lParam) {
    // A timer with a procedure calls it instead of the window's.
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg || !msg->hwnd) return 0;
  return Call(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

SELENODIA_API LONG WINAPI GetMessageTime(void) {
  Lock lock(Mutex());
  return QueueOf(std::this_thread::get_id()).lastTime;
}

SELENODIA_API DWORD WINAPI GetMessagePos(void) {
  Lock lock(Mutex());
  POINT p = QueueOf(std::this_thread::get_id()).lastPos;
  // x goes in the low word, y in the high one: (10, 20) gives 0x0014000A.
  return static_cast<DWORD>(MAKELONG(p.x, p.y));
}
