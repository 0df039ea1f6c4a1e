/*
 * user/user.h: what the other platform folders need from the window
 * manager besides the calls of winuser.h: the shell's menu bar, input panel,
 * gestures and built-in programs draw and read input with these, and
 * automation drives dialogs, sheets and the input queue through them.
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
#include <string>
#include <string_view>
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
void PushInput(InputEvent ev);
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

/* The pending answer for the next drop-down list: an index, or text. */
struct ListAnswer {
  int index = -1;
  std::u16string text;
  bool byText = false;
};
bool TakeListAnswer(ListAnswer* answer);
void SetListAnswer(const ListAnswer& answer);

}  // namespace selenodia::user

#endif
