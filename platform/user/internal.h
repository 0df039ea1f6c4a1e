/*
 * user/internal.h: the window manager's shared state, for the files of
 * platform/user and for the shell and automation beside it.
 *
 * One process-wide recursive lock guards the window table, the thread
 * queues, the input queue and the modal stack. It is never held while a
 * window procedure runs: code copies what it needs, unlocks, then calls.
 */
#ifndef SELENODIA_USER_INTERNAL_H
#define SELENODIA_USER_INTERNAL_H

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "selenodia/automation.h"

namespace selenodia::user {

using Lock = std::unique_lock<std::recursive_mutex>;
std::recursive_mutex& Mutex();

struct WindowClass {
  std::u16string name;
  HINSTANCE instance = nullptr;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::u16string menuName;
  ATOM atom = 0;
  int windows = 0;  // live windows of the class
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // bottom to top
  RECT rect{};                 // parent's client coordinates (screen for top-level)
  std::u16string text;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::vector<unsigned char> extra;
  RECT update{};     // client coordinates; empty when nothing is invalid
  bool erase = false;
  std::thread::id thread;
  bool destroying = false;
};

/* The window table. Lookups answer null for stale or foreign handles. */
Window* Find(HWND hwnd);
/* The window and its ancestors have WS_VISIBLE. */
bool Visible(const Window* w);
/* The window's rectangle in screen coordinates. */
RECT ScreenRect(const Window* w);
/* What of the window lies on the screen inside its ancestors (screen
 * coordinates); false when none of it does or it is not visible. */
bool VisibleScreenRect(const Window* w, RECT* out);
/* Every window in painting order: top-level windows bottom to top, each
 * followed by its children (recursively), bottom to top. */
std::vector<Window*> PaintOrder();
/* All windows. */
std::vector<Window*> AllWindows();
std::vector<HWND> TopLevelWindows();
/* The desktop window once made, else null. */
HWND DesktopHandle();
int ScreenWidth();
int ScreenHeight();
int Scale(int n);  // n pixels at 96 dpi, at the screen's dpi

/* Calls a window's procedure without the lock held; 0 for a bad window. */
LRESULT Call(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

/* Painting helpers (paint.cpp). */
void InvalidateClient(Window* w, const RECT* clientRect, bool erase);
void InvalidateSubtree(Window* w, bool erase);
/* Invalidates, in every window before `below` in painting order (all
 * windows when null), what lies inside the screen rectangle. */
void InvalidateScreenBelow(const RECT& screenRect, const Window* below);
/* Invalidates, in every window after `above` in painting order (all
 * windows when null), what lies inside the screen rectangle: they were
 * drawn over. */
void InvalidateScreenAbove(const RECT& screenRect, const Window* above);
/* Moves the open device contexts of windows that moved, were resized or
 * hidden, so they keep drawing at their window's place (nothing for a
 * window that is gone or hidden). */
void FollowWindows();
/* The first window of this thread, in painting order, that needs WM_PAINT. */
HWND NextPaintWindow(HWND filter);

/* Thread queues (queue.cpp). */
struct Queue {
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  std::condition_variable_any wake;
  unsigned long long changes = 0;  // counts posts, input and invalidations
  LONG lastTime = 0;
  POINT lastPos{};
};
Queue& QueueOf(std::thread::id thread);
/* Counts a change for the queue's thread and wakes it. */
void Touch(Queue& q);
void WakeAll();
void DropMessagesOf(HWND hwnd);
void EnsureStarted();

/* Stylus and key input (input.cpp). Positions are screen coordinates;
 * times are device-clock milliseconds. */
enum class InputKind { Down, Move, Up, KeyDown, KeyUp, Char };
struct InputEvent {
  InputKind kind = InputKind::Down;
  POINT pt{};
  UINT code = 0;  // virtual key or character
  long long time = 0;
};
long long NowMs();
void PushInput(InputEvent ev);
/* Front event without removing it. */
bool PeekInput(InputEvent* ev);
void DropInput();
/* Turns the front input event into a message for a window of this thread
 * (removing it when `remove`). Events with no window to go to are dropped. */
bool TakeInputMessage(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
struct Stroke {
  bool active = false;
  HWND target = nullptr;
  bool swallow = false;
  POINT down{};
  long long downTime = 0;
};
Stroke CurrentStroke();
/* The rest of the current stroke is not delivered. */
void SwallowStroke();
void ForgetInputWindow(HWND hwnd);
HWND FocusWindow();
void SetFocusWindow(HWND hwnd);
HWND CaptureWindow();
void SetCaptureWindow(HWND hwnd);

/* A person feeds input (a display front end); modal loops and gesture
 * recognition then wait for it instead of answering by default. */
bool Interactive();
void SetInteractive(bool on);
/* The calling thread's change count: take it before looking for work,
 * then WaitForActivity until it moves (input arrives, a message is posted,
 * a window is invalidated) or `ms` pass (more than a day: for ever); true
 * when it moved. */
unsigned long long ActivityStamp();
bool WaitForActivity(long long ms, unsigned long long stamp);
/* What every waiting loop calls: the front end's wait hook, when one is
 * set, then the sleeper (automation::SetSleeper) or WaitForActivity for at
 * most `ms` (and the hook's interval). */
void Idle(long long ms, unsigned long long stamp);
/* How long a loop with nothing else to wait for sleeps: until the clock's
 * next minute, for ever for a fixed clock. */
long long UntilNextMinute();

/* Modal loops (modal.cpp). */
struct ModalHooks {
  std::function<bool()> done;
  /* Turns a scripted answer into input for the modal window `self`; false
   * when there is none. */
  std::function<bool(HWND self)> scripted;
  /* Pushes the input that answers by default (headless). */
  std::function<void()> fallback;
};
/* Runs messages until hooks.done() or the window is gone. Input of this
 * thread goes to `self` meanwhile. */
void RunModal(HWND self, const ModalHooks& hooks);
HWND ModalWindow();

/* A topmost popup window that asks one modal question (a popup menu, a
 * message box). */
struct ModalPopup {
  const WCHAR* className;  // registered with `proc` on first use
  WNDPROC proc;
  const WCHAR* title;
  RECT place;  // screen coordinates
  HWND owner;
  int show;  // the ShowWindow command
};
/* Creates the popup, ties `state` to it for PopupState while it is up,
 * shows it and runs the modal loop with `hooks`; then unties and destroys
 * it. False, with nothing run, when the window could not be made. */
bool RunModalPopup(const ModalPopup& popup, void* state, const ModalHooks& hooks);
/* The state tied to a popup by RunModalPopup; null once it is untied. */
void* PopupState(HWND hwnd);
/* Taps the middle of `client` (client coordinates of hwnd). */
void TapClientCentre(HWND hwnd, const RECT& client);
/* The index of the first element whose `rect` (client coordinates) holds
 * p, or -1. */
template <class T>
int IndexAt(const std::vector<T>& items, POINT p) {
  for (size_t i = 0; i < items.size(); ++i) {
    const RECT& r = items[i].rect;
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

/* Menu template parsing (menu.cpp), exposed for tests. */
HMENU ParseMenuTemplate(const void* data, size_t size);

/* Scripted answers and records of what was shown (script.cpp). */
bool TakeMessageBoxAnswer(int* button);
/* False when no menu answer is queued; else *dismiss or *command. */
bool TakeMenuAnswer(bool* dismiss, UINT* command);
size_t AddMessageBoxRecord(const automation::MessageBoxRecord& record);
void UpdateMessageBoxRecord(size_t index, const std::function<void(automation::MessageBoxRecord&)>& change);
size_t AddMenuRecord(const automation::MenuRecord& record);
void UpdateMenuRecord(size_t index, const std::function<void(automation::MenuRecord&)>& change);
/* Pushes a key press (down and up) or a tap into the input queue. */
void PushKeyPress(UINT vk);
void PushTap(POINT screen);

/* Plain drawing for menus and message boxes (draw.cpp), in the system
 * font. Every object made is deleted before the call returns. */
void FillSolid(HDC dc, const RECT& r, COLORREF color);
void Frame(HDC dc, const RECT& r, COLORREF color, int width);
void DrawTextAt(HDC dc, int x, int y, std::u16string_view text, COLORREF color);
SIZE MeasureText(std::u16string_view text);
int SystemTextHeight();
/* Breaks text into lines no wider than `width`: at line feeds, else after
 * the last space that fits, else after the last character that fits. */
std::vector<std::u16string> WrapText(std::u16string_view text, int width);

/* Called with the window's handle when a menu or message box has been
 * painted and waits for its answer. */
void NotifyModalShown(HWND hwnd);

}  // namespace selenodia::user

#endif
