/*
 * user/user.h: what the other platform folders need from the window
 * manager besides the calls of winuser.h: the shell's menu bar, input panel,
 * gestures and built-in programs draw and read input with these, and
 * automation drives dialogs, sheets and the input queue through them. The
 * programs beside the platform that make a full-screen dialog of their own
 * (the Today settings screen) place its caption buttons with the layout
 * the platform's sheets and file chooser use.
 *
 * Every modal window (a popup menu, a message box, a drop-down list, a
 * dialog, the file chooser) describes itself as a ModalQuestion: what it
 * asks, which answers it offers and where they lie. One hook, set by
 * automation, is told of each one as it opens and watches it until it
 * ends: it turns a scripted answer into the input a person would give (a
 * tap at the answer's centre, keys) and records what was shown. The
 * window manager itself knows nothing of scripts.
 *
 * Each call takes the window manager's lock itself, and none is made with
 * a window procedure running under it; callers need no lock of their own.
 * The rest of the window manager's state stays private to platform/user
 * (user/internal.h).
 */
#ifndef SELENODIA_USER_USER_H
#define SELENODIA_USER_USER_H

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selenodia::user {

/* ---- Screen and the platform's own drawing ----------------------------- */

int ScreenWidth();
int ScreenHeight();
int Scale(int n);  // n pixels at 96 dpi, at the screen's dpi

/* The platform's own texts (captions, buttons, labels, messages) are in
 * Japanese when the device's user interface language is, else in English. */
inline bool Japanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

/* Plain drawing for menus, message boxes and controls (draw.cpp), in the
 * system font unless a font is given. Every object made is deleted before
 * the call returns. */
void FillSolid(HDC dc, const RECT& r, COLORREF color);
void Frame(HDC dc, const RECT& r, COLORREF color, int width);
void DrawTextAt(HDC dc, int x, int y, std::u16string_view text, COLORREF color);
SIZE MeasureText(std::u16string_view text, HFONT font = nullptr);
int SystemTextHeight();

/* ---- Windows ------------------------------------------------------------ */

/* The window's class name, upper-cased ("EDIT", "#32770"); empty for a bad
 * window. */
std::u16string ClassNameOf(HWND hwnd);
/* The window's children, bottom to top; empty for a bad window. */
std::vector<HWND> Children(HWND hwnd);
/* Every window of the process, the desktop's included. */
std::vector<HWND> WindowHandles();
/* The desktop window once made, else null. */
HWND DesktopHandle();

/* Called after every change of the focus window, with the old and the new
 * one (either may be null), on the thread that changed it. */
void AddFocusObserver(std::function<void(HWND from, HWND to)> observer);

/* The menu bar the shell made for a window (SHCreateMenuBar), which a
 * full-screen sheet leaves uncovered. */
void SetMenuBar(HWND owner, HWND bar);

/* ---- Input -------------------------------------------------------------- */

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
/* Queues an event (from any thread) and wakes the waiting loops. */
void PushInput(InputEvent ev);
/* Pushes a key press (down and up) or a tap into the input queue. */
void PushKeyPress(UINT vk);
void PushTap(POINT screen);
/* Front event without removing it. */
bool PeekInput(InputEvent* ev);
void DropInput();

/* The stroke whose stylus-down is being handled. */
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

/* A person feeds input (a display front end); modal loops and gesture
 * recognition then wait for it instead of answering by default. */
bool Interactive();
void SetInteractive(bool on);

/* The calling thread's change count: take it before looking for work,
 * then Idle until it moves (input arrives, a message is posted, a window
 * is invalidated). */
unsigned long long ActivityStamp();
/* What every waiting loop calls: the front end's wait hook, when one is
 * set, then the sleeper (automation::SetSleeper) or a wait for activity
 * since `stamp` for at most `ms` (and the hook's interval; more than a
 * day: for ever). */
void Idle(long long ms, unsigned long long stamp);
/* How long a loop with nothing else to wait for sleeps: until the clock's
 * next minute, for ever for a fixed clock. */
long long UntilNextMinute();
/* Wakes every thread waiting in its message loop. */
void WakeAll();
/* The hooks of waiting loops (see selenodia/automation.h: SetWaitHook,
 * SetSleeper, SetWaker). */
void SetWaitHook(std::function<void()> hook, long long intervalMs);
void SetSleeper(std::function<void(long long)> sleeper);
void SetWaker(std::function<void()> waker);
/* Within a sleeper: waits on the calling thread's queue until it has had
 * activity since its loop last looked, or `ms` pass; true for the former. */
bool WaitInSleeper(long long ms);

/* ---- Full-screen dialogs ------------------------------------------------ */

/* The registered message SH_UIMETRIC_CHANGE, which the shell posts to
 * every window when the screen's size, dpi or text size changed. A
 * dialog that covers the whole screen is made the new screen's size when
 * it comes (and so gets WM_SIZE to lay itself out again), as are the
 * property sheets, the file chooser, message boxes and the menu bar. */
UINT UiMetricChangeMessage();

/* The height of a top-level dialog's caption bar (WS_CAPTION): the system
 * font's line and a margin. */
int CaptionHeight();
/* Places OK and then Cancel from the right of a caption bar `captionHeight`
 * high across a window `width` wide, each in the system font and as wide
 * as its text and a margin. */
void PlaceCaptionButtons(HWND ok, HWND cancel, int width, int captionHeight);

/* ---- Dialogs and property sheets, for automation ------------------------ */

/* The top-level window holding hwnd when it is a dialog, else null. */
HWND DialogAncestor(HWND hwnd);
/* What automation acts on: the innermost modal dialog running, else the
 * topmost visible dialog; null when none. */
HWND ActiveDialogWindow();
/* The dialog's control with this id at any depth (pages of a sheet
 * included), preferring visible ones; null when none. */
HWND FindControl(HWND dialog, int id);
/* The focus window when it lies inside `dialog`, else null. */
HWND FocusInside(HWND dialog);
/* Taps the middle of `client` (client coordinates of hwnd). */
void TapClientCentre(HWND hwnd, const RECT& client);

bool IsSheet(HWND hwnd);
/* The page shown; null when none. */
HWND SheetCurrentPage(HWND sheet);
/* Pushes the taps that bring tab `index` into view and choose it; false
 * when the sheet has no such tab. */
bool TapSheetTab(HWND sheet, int index);

/* Input-method contexts handed out and not yet released, contexts handed
 * out in all, and the thread ids ImmEnableIME was called with. */
struct ImeUse {
  int contextsOut = 0;
  int contextsTaken = 0;
  std::vector<unsigned long> enableCalls;
};
ImeUse CurrentImeUse();

/* ---- Modal windows and their hook --------------------------------------- */

enum class ModalKind { Menu, MessageBox, List, Dialog, FileChooser };

/* One answer a modal window offers. */
struct ModalChoice {
  int id = 0;             // the button's id, the menu item's command (0 for separators and sub-menus), the entry's index
  std::u16string text;    // as shown
  UINT flags = 0;         // a menu item's MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP
  bool enabled = true;    // it can be chosen
  HWND window = nullptr;  // the window `rect` lies in; null for the modal window itself
  RECT rect{};            // client coordinates; empty when out of view (reached with the arrow keys from `current`)
};

/* What a modal window asks. */
struct ModalQuestion {
  ModalKind kind = ModalKind::Dialog;
  HWND owner = nullptr;
  std::u16string caption;  // a message box's
  std::u16string text;     // a message box's
  UINT flags = 0;          // the MB_* flags of a message box, the OFN_* flags of a file chooser
  POINT at{};              // the screen point a menu was asked for
  std::vector<ModalChoice> choices;  // in the order shown
  int current = -1;                  // the choice with the focus or the highlight (an index into choices)
  UINT defaultKey = VK_ESCAPE;       // the key that answers as by default
  HWND field = nullptr;              // where a typed answer goes (the file chooser's name)
  // A file chooser's filters (description, pattern), the one given (1-based), the folder shown and what it lists
  // (folders with a trailing backslash).
  std::vector<std::pair<std::u16string, std::u16string>> filters;
  UINT filterIndex = 0;
  std::u16string folder;
  std::vector<std::u16string> listing;
};

/* How a modal window ended. */
struct ModalAnswer {
  explicit ModalAnswer(int answered, std::u16string chosenPath = {}, bool refusedName = false)
      : id(answered), path(std::move(chosenPath)), refused(refusedName) {}
  int id;               // the button answered, the command chosen (0: dismissed), the entry (-1: none)
  std::u16string path;  // the file chooser's full path; empty when cancelled
  bool refused;         // the file chooser refused a name (one that must exist, ...)
};

/* The hook's watch over one modal window, from its opening to its end;
 * called on the window's thread. Each call does nothing by default. */
class ModalWatch {
 public:
  virtual ~ModalWatch() = default;
  /* The window is painted and waits for its answer. */
  virtual void Shown(HWND window);
  /* Once, when the loop first has nothing to do: turns a scripted answer
   * into input for `window`; false when there is none. */
  virtual bool Answer(HWND window, const ModalQuestion& question);
  /* Each later time the loop has nothing to do: one queued step; false
   * when none is left. */
  virtual bool Step();
  /* What the window shows changed (the file chooser opened a folder). */
  virtual void Changed(const ModalQuestion& question);
  /* The window ended. */
  virtual void Ended(const ModalAnswer& answer);
};

/* The one hook: called as each modal window opens, before it is made;
 * answers its watch. Null: no window is watched. */
using ModalHook = std::function<std::unique_ptr<ModalWatch>(const ModalQuestion& question)>;
void SetModalHook(ModalHook hook);

}  // namespace selenodia::user

#endif
