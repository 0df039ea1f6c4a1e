/*
 * user/internal.h: the window manager's shared state, for the files of
 * platform/user only; other folders use user/user.h.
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

#include "user/user.h"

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
  bool dialog = false;  // made by the dialog manager: DWL_* reach its dialog slots
};

/* The window table. Lookups answer null for stale or foreign handles. */
Window* Find(HWND hwnd);
/* The lookup of every call that is given a window: null, with the last
 * error ERROR_INVALID_WINDOW_HANDLE as the platform sets it, for a null,
 * stale or foreign handle. Takes the lock; hold it to use the window. */
Window* WindowOrError(HWND hwnd);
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

/* The classes the platform itself provides (window.cpp lists them),
 * registered for every instance when the window manager starts. Their
 * procedures and the names the platform's own code creates them by: */
void RegisterBuiltInClasses();
inline constexpr WCHAR kDialogClass[] = u"#32770";
inline constexpr WCHAR kTabsClass[] = u"SysTabControl32";
inline constexpr WCHAR kFileListClass[] = u"SelenodiaFileList";
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TabsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK FileListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
/* hwnd is `ancestor` or lies inside it. */
bool IsInside(HWND hwnd, HWND ancestor);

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
  bool sleeping = false;           // its sleeper sleeps: the next change calls the waker
  LONG lastTime = 0;
  POINT lastPos{};
};
Queue& QueueOf(std::thread::id thread);
/* Counts a change for the queue's thread and wakes it. */
void Touch(Queue& q);
void DropMessagesOf(HWND hwnd);
void EnsureStarted();

/* The filters of GetMessage and PeekMessage: a message in [min, max] (both
 * 0: any), of the window `filter` (null: any; -1: thread messages only). */
inline bool InRange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }
inline bool MatchesWindow(HWND msgHwnd, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return msgHwnd == nullptr;
  return msgHwnd == filter;
}

/* Timers (timers.cpp). TakeTimerMessage makes the WM_TIMER of a due timer
 * of this thread that passes the filter (starting its next period when
 * `remove`); the lock is held by the caller. UntilNextTimer: the
 * milliseconds to this thread's next due timer, clock::kNever for none.
 * DropTimersOf ends a destroyed window's timers (lock held). */
bool TakeTimerMessage(MSG* out, HWND filter, UINT min, UINT max, bool remove);
long long UntilNextTimer();
void DropTimersOf(HWND hwnd);

/* Stylus and key input (input.cpp), besides the input queue of
 * user/user.h. TakeInputMessage turns the front input event into a message
 * for a window of this thread (removing it when `remove`); events with no
 * window to go to are dropped. */
bool TakeInputMessage(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
void ForgetInputWindow(HWND hwnd);
HWND FocusWindow();
void SetFocusWindow(HWND hwnd);
HWND CaptureWindow();
void SetCaptureWindow(HWND hwnd);
/* Whether a virtual key is down, from the key events taken so far. */
bool KeyIsDown(UINT vk);

/* Waits until the calling thread's change count moves from `stamp`
 * (ActivityStamp) or `ms` pass (more than a day: for ever); true when it
 * moved. */
bool WaitForActivity(long long ms, unsigned long long stamp);

/* The sleeper set (SetSleeper), or null. */
std::function<void(long long)> CurrentSleeper();

/* The desktop across the processes of a device (desktop.cpp). Sends or
 * posts a message to the desktop window of the process serving the
 * device's desktop and waits for its answer (a send: up to `timeoutMs` on
 * the device clock, for ever when negative; a post: until it is queued).
 * False when no other process serves it; true with *timedOut when the
 * answer did not come in time, else with the answer in *result. */
bool RemoteDesktopMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool post, long long timeoutMs, LRESULT* result,
                          bool* timedOut);
/* On the serving thread: handles the messages other processes sent or
 * posted to the desktop, and answers them. */
void DispatchIncomingDesktopMessages();
/* Sleep on the device: the sleeper, a fixed clock moved, or real time. */
void DeviceSleep(DWORD milliseconds);

/* Modal loops (modal.cpp). */
/* The hook's watch over a modal window about to open (a watch that does
 * nothing when no hook is set). */
std::unique_ptr<ModalWatch> WatchModal(const ModalQuestion& question);
struct ModalHooks {
  std::function<bool()> done;
  /* Sees each message before it is dispatched; true when it dealt with it
   * (a dialog's IsDialogMessageW). */
  std::function<bool(MSG& msg)> filter;
  /* Input goes to the window inside `self` under the stylus (and keys to
   * the focus inside it), not to `self` alone. */
  bool children = false;
};
/* Runs messages until hooks.done() or the window is gone. Input of this
 * thread goes to `self` (or inside it) meanwhile. When nothing is left to
 * do, the watch is told the window is shown, then asked once for an
 * answer, then for steps; after that a person at the device is waited
 * for, else the question's default key is pressed. */
void RunModal(HWND self, const ModalQuestion& question, ModalWatch& watch, const ModalHooks& hooks);
HWND ModalWindow();
/* Whether the modal window takes input for the windows inside it. */
bool ModalTakesChildren(HWND modal);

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
 * shows it and runs the modal loop; then unties and destroys it. False,
 * with nothing run, when the window could not be made. */
bool RunModalPopup(const ModalPopup& popup, void* state, const ModalQuestion& question, ModalWatch& watch,
                   const ModalHooks& hooks);
/* The state tied to a popup by RunModalPopup; null once it is untied. */
void* PopupState(HWND hwnd);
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

/* Plain drawing besides that of user/user.h (draw.cpp). A one-pixel
 * dotted frame (every other pixel), the focus mark. */
void DottedFrame(HDC dc, const RECT& r, COLORREF color);
/* A filled triangle pointing down, centred in r. */
void DownArrow(HDC dc, const RECT& r, COLORREF color);
/* A check mark drawn in r, strokes `width` pixels thick. */
void CheckMark(HDC dc, const RECT& r, COLORREF color, int width);
int TextHeight(HFONT font);
/* The pen position after each UTF-16 unit of text. */
std::vector<int> TextExtents(std::u16string_view text, HFONT font);
/* Breaks text into lines no wider than `width`: at line feeds, else after
 * the last space that fits, else after the last character that fits. */
std::vector<std::u16string> WrapText(std::u16string_view text, int width, HFONT font = nullptr);
/* Selects `font` (the system font when null) into dc for its lifetime. */
class FontScope {
 public:
  FontScope(HDC dc, HFONT font);
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

/* ---- Dialogs (dialog.cpp) ---------------------------------------------- */

/* A parsed DIALOG or DIALOGEX template. Class and text are names, or
 * ordinals when `...Ordinal` is nonzero. */
struct DialogItem {
  DWORD helpId = 0, style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::u16string className;
  WORD classOrdinal = 0;
  std::u16string text;
  WORD textOrdinal = 0;
  const void* data = nullptr;  // creation data, passed as lpParam
};
struct DialogTemplate {
  bool ex = false;
  DWORD style = 0, exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::u16string className;
  WORD classOrdinal = 0;
  std::u16string caption;
  bool hasFont = false;
  WORD pointSize = 0, weight = 0;
  BYTE italic = 0, charset = 0;
  std::u16string face;
  std::vector<DialogItem> items;
};
/* Parses a template of at most `size` bytes; false when it is malformed. */
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out);
/* Finds the template resource `name` of `instance` and parses it. */
bool LoadDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate* out);
/* Creates the dialog described by t (see CreateDialogIndirectParamW); the
 * window is hidden unless the template says WS_VISIBLE and `modal` is
 * false. */
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc,
                              LPARAM param, bool modal);
/* Runs a dialog modally (see DialogBoxParamW): shows it, disables `owner`
 * meanwhile, and destroys it at the end; a plain dialog or sheet, watched
 * as a ModalKind::Dialog. */
INT_PTR RunDialog(HWND dialog, HWND owner);
/* The same for a dialog that asks its own question under its own watch
 * (the file chooser); the caller tells the watch how it ended. */
INT_PTR RunDialog(HWND dialog, HWND owner, const ModalQuestion& question, ModalWatch& watch);
/* The dialog's base units (pixels per 4 horizontal, 8 vertical units). */
SIZE DialogBaseUnits(HWND dialog);
/* Forgets the dialog state of a window that is being destroyed. */
void ForgetDialog(HWND hwnd);
/* Each dialog holding the new focus window remembers it, to give the focus
 * back to it when the dialog is activated again (SetFocus calls it). */
void RememberDialogFocus(HWND focus);
/* The innermost window of the modal stack that is a dialog. */
HWND TopModalDialog();

/* The menu bar SetMenuBar tied to a window; null when none. */
HWND MenuBarOf(HWND owner);
/* Drops what is kept of the menu bar of a window being destroyed, or of
 * one that is a menu bar. */
void ForgetMenuBar(HWND hwnd);

/* The colours of a WM_CTLCOLOR* message by default: sets the device
 * context's text and background colours, answers the brush. */
LRESULT DefaultControlColors(HDC dc, UINT msg);
/* Asks the control's parent for its colours (msg is a WM_CTLCOLOR*
 * message); the default ones when the parent answers no brush. */
HBRUSH ControlColors(HWND control, HDC dc, UINT msg);

/* The window's text, whole. */
std::u16string WindowText(HWND hwnd);
/* Text as a control shows it: a single '&' (a mnemonic mark) is dropped,
 * "&&" shows one. */
std::u16string WithoutMnemonics(std::u16string_view text);
/* Answers WM_GETTEXT from `text`: copies what fits into the buffer of
 * `capacity` characters (the message's wParam and lParam), terminated, and
 * answers the characters copied; 0 without a buffer. */
LRESULT CopyText(std::u16string_view text, WPARAM capacity, LPARAM buffer);

/* Sends WM_COMMAND (id, code, the control) to the control's parent. */
void NotifyParent(HWND control, UINT code);

/* The window's style bits. */
inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
/* Repaints the whole control, its background too. */
inline void Redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

/* Controls keep a pointer to their state in their first window extra
 * slot. */
template <class T>
T* ControlState(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
}

/* A drop-down list opened by a combo box (combo.cpp): shows `items` under
 * (or above) the screen rectangle `field`, at most `visible` rows of
 * `rowHeight`, with `current` highlighted, and answers the index chosen,
 * or -1 when dismissed. */
int RunDropDownList(HWND owner, const RECT& field, const std::vector<std::u16string>& items, int current,
                    int visible, int rowHeight, HFONT font);

/* Lists that show `visible` of their `count` rows from row `first`, with a
 * scroll strip at the right when not every row shows (combo.cpp): the
 * drop-down list and the file chooser's list. */
/* The first row to show so that row `index` comes into view. */
int FirstRowShowing(int index, int first, int visible, int count);
/* The first row after a tap on the strip: a page (all rows but one) up
 * when `up`, else down. */
int FirstRowAfterPage(int first, bool up, int visible, int count);
/* Paints the strip, its thumb showing which rows are in view. */
void PaintScrollStrip(HDC dc, const RECT& strip, int first, int visible, int count);

}  // namespace selenodia::user

#endif
