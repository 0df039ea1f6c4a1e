/*
 * input.cpp: the device's input queue, from the stylus and the keys, and
 * its routing into window messages.
 *
 * A person's input (a display front end) and scripted input (automation)
 * enter here the same way, as events with a screen position and a
 * device-clock time. An event becomes a message only when a thread takes
 * it from its queue, so it goes to the window that is under the stylus at
 * that moment, as on the device. A stroke (down, moves, up) stays with the
 * window that received its down; while a modal menu or message box runs,
 * strokes and keys go to it wherever they land.
 */
#include <algorithm>

#include "selenodia/clock.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

struct InputState {
  std::deque<InputEvent> events;
  Stroke stroke;
  HWND focus = nullptr;
  HWND capture = nullptr;
  bool interactive = false;
  bool keys[256] = {};
};

InputState& I() {
  static auto* s = new InputState;
  return *s;
}

bool IsMouse(InputKind k) { return k == InputKind::Down || k == InputKind::Move || k == InputKind::Up; }


HWND KeyTarget() {
  InputState& s = I();
  if (HWND m = ModalWindow()) {
    // A modal dialog passes keys to its focus window; a menu or message box takes them.
    if (ModalTakesChildren(m) && s.focus && Find(s.focus) && IsInside(s.focus, m)) return s.focus;
    return m;
  }
  if (s.focus && Find(s.focus)) return s.focus;
  std::vector<HWND> tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (Window* w = Find(*it); w && Visible(w)) return *it;
  return nullptr;
}

/* The window an event goes to, and whether it is dropped. Updates the
 * stroke when `commit`. */
HWND Route(const InputEvent& ev, bool commit, bool* drop) {
  InputState& s = I();
  *drop = false;
  if (!IsMouse(ev.kind)) {
    HWND t = KeyTarget();
    if (!t) *drop = true;
    return t;
  }
  if (ev.kind == InputKind::Down) {
    HWND t = ModalWindow();
    if (t && ModalTakesChildren(t)) {
      HWND under = s.capture && Find(s.capture) ? s.capture : WindowFromPoint(ev.pt);
      if (under && IsInside(under, t)) t = under;
    }
    if (!t) t = s.capture && Find(s.capture) ? s.capture : WindowFromPoint(ev.pt);
    if (!t) {
      *drop = true;
      return nullptr;
    }
    if (commit) s.stroke = Stroke{true, t, false, ev.pt, ev.time};
    return t;
  }
  if (!s.stroke.active) {
    *drop = true;
    return nullptr;
  }
  HWND t = s.stroke.target;
  bool swallowed = s.stroke.swallow || !Find(t);
  if (commit && ev.kind == InputKind::Up) s.stroke.active = false;
  if (swallowed) {
    *drop = true;
    return nullptr;
  }
  return t;
}

}  // namespace

long long NowMs() { return clock::Now() / clock::kTicksPerMillisecond; }

void PushInput(InputEvent ev) {
  {
    Lock lock(Mutex());
    I().events.push_back(ev);
  }
  WakeAll();
}

void PushKeyPress(UINT vk) {
  long long now = NowMs();
  PushInput(InputEvent{InputKind::KeyDown, POINT{}, vk, now});
  PushInput(InputEvent{InputKind::KeyUp, POINT{}, vk, now});
}

void PushTap(POINT screen) {
  long long now = NowMs();
  PushInput(InputEvent{InputKind::Down, screen, 0, now});
  PushInput(InputEvent{InputKind::Up, screen, 0, now});
}

bool PeekInput(InputEvent* ev) {
  Lock lock(Mutex());
  if (I().events.empty()) return false;
  *ev = I().events.front();
  return true;
}

void DropInput() {
  Lock lock(Mutex());
  if (!I().events.empty()) I().events.pop_front();
}

bool TakeInputMessage(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  InputState& s = I();
  std::thread::id me = std::this_thread::get_id();
  while (!s.events.empty()) {
    InputEvent ev = s.events.front();
    bool drop;
    HWND target = Route(ev, false, &drop);
    Window* w = target ? Find(target) : nullptr;
    if (drop || !w) {
      Route(ev, true, &drop);
      s.events.pop_front();
      continue;
    }
    if (w->thread != me) return false;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    switch (ev.kind) {
      case InputKind::Down:
      case InputKind::Move:
      case InputKind::Up: {
        RECT r = ScreenRect(w);
        message = ev.kind == InputKind::Down ? WM_LBUTTONDOWN : ev.kind == InputKind::Up ? WM_LBUTTONUP : WM_MOUSEMOVE;
        wParam = ev.kind == InputKind::Up ? 0 : MK_LBUTTON;
        lParam = MAKELPARAM(ev.pt.x - r.left, ev.pt.y - r.top);
        break;
      }
      case InputKind::KeyDown:
        message = WM_KEYDOWN;
        wParam = ev.code;
        lParam = 1;
        break;
      case InputKind::KeyUp:
        message = WM_KEYUP;
        wParam = ev.code;
        lParam = static_cast<LPARAM>(0xC0000001u);
        break;
      case InputKind::Char:
        message = WM_CHAR;
        wParam = ev.code;
        lParam = 1;
        break;
    }
    if ((filter && filter != target) || !InRange(message, min, max)) return false;
    *msg = MSG{target, message, wParam, lParam, static_cast<DWORD>(ev.time), ev.pt};
    if (remove) {
      Route(ev, true, &drop);
      s.events.pop_front();
      if ((ev.kind == InputKind::KeyDown || ev.kind == InputKind::KeyUp) && ev.code < 256)
        s.keys[ev.code] = ev.kind == InputKind::KeyDown;
    }
    return true;
  }
  return false;
}

Stroke CurrentStroke() {
  Lock lock(Mutex());
  return I().stroke;
}

void SwallowStroke() {
  Lock lock(Mutex());
  if (I().stroke.active) I().stroke.swallow = true;
}

void ForgetInputWindow(HWND hwnd) {
  InputState& s = I();
  if (s.focus == hwnd) s.focus = nullptr;
  if (s.capture == hwnd) s.capture = nullptr;
  if (s.stroke.target == hwnd) s.stroke.swallow = true;
}

HWND FocusWindow() { return I().focus && Find(I().focus) ? I().focus : nullptr; }
void SetFocusWindow(HWND hwnd) { I().focus = hwnd; }
HWND CaptureWindow() { return I().capture && Find(I().capture) ? I().capture : nullptr; }
void SetCaptureWindow(HWND hwnd) { I().capture = hwnd; }

bool KeyIsDown(UINT vk) { return vk < 256 && I().keys[vk]; }

bool Interactive() {
  Lock lock(Mutex());
  return I().interactive;
}

void SetInteractive(bool on) {
  {
    Lock lock(Mutex());
    I().interactive = on;
  }
  WakeAll();
}

}  // namespace selenodia::user

using namespace selenodia::user;

SELENODIA_API SHORT WINAPI GetKeyState(int vk) {
  Lock lock(Mutex());
  return static_cast<SHORT>(vk >= 0 && KeyIsDown(static_cast<UINT>(vk)) ? 0x8000 : 0);
}

SELENODIA_API SHORT WINAPI GetAsyncKeyState(int vk) { return GetKeyState(vk); }
