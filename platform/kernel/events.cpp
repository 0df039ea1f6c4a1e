/*
 * Events, waiting and time: CreateEventW/OpenEventW/SetEvent/ResetEvent/
 * PulseEvent, WaitForSingleObject on any Waitable kernel object, Sleep and
 * GetTickCount.
 *
 * Named events live in one per-process table of weak references, so a
 * name exists exactly while some handle to its event is open.
 */
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "kernel/kernel.h"

namespace {
using Clock = std::chrono::steady_clock;

// The fields from waiting_ to set_ are guarded by mutex_. set_ is the lasting signal, while
// released_ counts passes handed out by a pulse, which outlive the reset that ends it.
class Event : public selenodia::kernel::Waitable {
 public:
  Event(bool manual, bool initial) : manual_(manual), set_(initial) {}

  void Set() {
    std::lock_guard lock(mutex_);
    set_ = true;
    manual_ ? changed_.notify_all() : changed_.notify_one();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
  }
  void Pulse() {
    std::lock_guard lock(mutex_);
    // Release the waiters present now; a pulse leaves the event reset.
    if (waiting_ > 0) {
      // With three threads waiting, a manual event hands out three passes and an auto-reset event
      // one. notify_all wakes the whole crowd either way; a thread that finds no pass left goes
      // back to sleep.
      released_ += manual_ ? waiting_ : 1;
      changed_.notify_all();
    }
    set_ = false;
  }

  DWORD Wait(DWORD milliseconds) override {
    std::unique_lock lock(mutex_);
    auto ready = [&] { return set_ || released_ > 0; };
    if (!ready()) {
      // A zero timeout only polls: the caller is not counted in waiting_, so a pulse sets no pass
      // aside for it.
      if (milliseconds == 0) return WAIT_TIMEOUT;
      ++waiting_;
      if (milliseconds == INFINITE) {
        changed_.wait(lock, ready);
      } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
        --waiting_;
        return WAIT_TIMEOUT;
      }
      --waiting_;
    }
    // A pass is spent before set_ is looked at, so a waiter let through by a pulse does not use up
    // a later SetEvent. Without a pass, an auto-reset event clears itself and admits one waiter
    // per signal.
    if (released_ > 0) --released_;
    else if (!manual_) set_ = false;
    return WAIT_OBJECT_0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool manual_;
  bool set_;
  int waiting_ = 0;
  int released_ = 0;  // waiters a pulse let through
};

struct Names {
  std::mutex mutex;
  std::map<std::u16string, std::weak_ptr<Event>> events;
};

Names& names() {
  // Allocated once and not freed, so the table stays usable while static objects are being
  // destroyed.
  static Names* n = new Names;
  return *n;
}

BOOL WithEvent(HANDLE h, void (Event::*action)()) {
  auto event = selenodia::kernel::Lookup<Event>(h);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ((*event).*action)();
  return TRUE;
}

const Clock::time_point start = Clock::now();

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual, BOOL initial, LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return selenodia::kernel::AddHandle(std::make_shared<Event>(manual, initial));
  }
  Names& n = names();
  std::lock_guard lock(n.mutex);
  // operator[] adds an empty slot for a new name, so a new name and one whose event has died both
  // fail lock() and share the path below. Holding the mutex throughout keeps two threads from
  // creating the same name twice.
  std::weak_ptr<Event>& slot = n.events[name];
  if (auto existing = slot.lock()) {
    HANDLE h = selenodia::kernel::AddHandle(existing);
    // Set after AddHandle so that the caller reads this value. The manual and initial arguments
    // have no effect on an existing event.
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  auto event = std::make_shared<Event>(manual, initial);
  slot = event;
  HANDLE h = selenodia::kernel::AddHandle(event);
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Names& n = names();
  std::lock_guard lock(n.mutex);
  auto it = n.events.find(name);
  std::shared_ptr<Event> event = it == n.events.end() ? nullptr : it->second.lock();
  if (!event) {
    if (it != n.events.end()) n.events.erase(it);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return selenodia::kernel::AddHandle(event);
}

BOOL SetEvent(HANDLE hEvent) { return WithEvent(hEvent, &Event::Set); }
BOOL ResetEvent(HANDLE hEvent) { return WithEvent(hEvent, &Event::Reset); }
BOOL PulseEvent(HANDLE hEvent) { return WithEvent(hEvent, &Event::Pulse); }

DWORD WaitForSingleObject(HANDLE hHandle, DWORD milliseconds) {
  auto object = selenodia::kernel::Lookup<selenodia::kernel::Waitable>(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->Wait(milliseconds);
}

namespace {
std::atomic<void (*)(DWORD)> sleepFunction{nullptr};
}  // namespace

void selenodia::kernel::SetSleepFunction(void (*sleep)(DWORD)) { sleepFunction = sleep; }

void Sleep(DWORD milliseconds) {
  if (auto* sleep = sleepFunction.load()) sleep(milliseconds);
  else std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount(void) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  // The cast keeps the low 32 bits, so the count wraps to 0 after 4294967296 ms, about 49.7 days.
  return static_cast<DWORD>(static_cast<unsigned long long>(ms));
}
