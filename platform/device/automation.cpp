/*
 * automation.cpp: input, time and message pumping for tests and scripts
 * (selenodia/automation.h). Input goes into the device's input queue like
 * a person's; the scripted answers and records live with the menus and
 * message boxes in platform/user.
 */
#include "selenodia/automation.h"

#include <aygshell.h>

#include "selenodia/clock.h"
#include "selenodia/screen.h"
#include "user/internal.h"

namespace selenodia::automation {

namespace {

// Each event is stamped as it is queued, not when it is pumped, so a clock change between two
// pushes falls between their stamps.
void Push(user::InputKind kind, int x, int y, unsigned code = 0) {
  user::PushInput(user::InputEvent{kind, POINT{x, y}, code, user::NowMs()});
}

}  // namespace


void Press(int x, int y) { Push(user::InputKind::Down, x, y); }
void MoveTo(int x, int y) { Push(user::InputKind::Move, x, y); }
void Release(int x, int y) { Push(user::InputKind::Up, x, y); }

void Tap(int x, int y) {
  Press(x, y);
  Release(x, y);
  PumpUntilIdle();
}

void Hold(int x, int y) {
  Press(x, y);
  // Nothing sleeps here: the clock itself jumps, 600 ms for a hold time of 500, and stays ahead
  // afterwards.
  clock::Advance(HoldTimeMs() + 100);
  Release(x, y);
  PumpUntilIdle();
}

void KeyDown(unsigned vk) { Push(user::InputKind::KeyDown, 0, 0, vk); }
void KeyUp(unsigned vk) { Push(user::InputKind::KeyUp, 0, 0, vk); }

void Key(unsigned vk) {
  KeyDown(vk);
  KeyUp(vk);
  PumpUntilIdle();
}

void Type(std::u16string_view text) {
  // One event per UTF-16 unit, so a character outside the BMP arrives as two, high surrogate
  // first.
  for (char16_t c : text) Push(user::InputKind::Char, 0, 0, c);
  PumpUntilIdle();
}

void Char(char16_t unit) { Push(user::InputKind::Char, 0, 0, unit); }

void SetInteractive(bool interactive) { user::SetInteractive(interactive); }

void AdvanceClock(long long milliseconds) {
  clock::Advance(milliseconds);
  PumpUntilIdle();
}

size_t PumpUntilIdle(size_t limit) {
  size_t n = 0;
  MSG msg;
  // The limit is tested first, so no message is removed and then left undispatched; it also ends
  // the loop when handlers keep posting.
  while (n < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The peek has already removed WM_QUIT, so it is posted again with its exit code for the
      // caller's own loop; it is not counted.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++n;
  }
  return n;
}

void ChangeUiMetrics() {
  PostUiMetricsChange();
  PumpUntilIdle();
}

void PostUiMetricsChange() {
  // Reloaded before posting, so handlers of the message find the new screen.
  screen::Reload();
  UINT message = RegisterWindowMessageW(SH_UIMETRIC_CHANGE);
  std::vector<HWND> windows;
  {
    // Only handles leave the lock; posting happens after its release.
    user::Lock lock(user::Mutex());
    for (user::Window* w : user::AllWindows())
      if (w->handle != user::DesktopHandle()) windows.push_back(w->handle);
  }
  for (HWND h : windows) PostMessageW(h, message, 0, 0);
}

bool Screenshot(const std::filesystem::path& path, std::string* error) { return screen::Screenshot(path, error); }

}  // namespace selenodia::automation
