/*
 * host.h: the Today screen, apart from how it is shown.
 *
 * The host owns two top-level windows on the device screen: the title bar
 * (the device's height for it, scaled by dpi, with the date and time) and
 * the Today window below it, the parent of the item windows. It loads the
 * enabled items listed under HKLM\Software\Microsoft\Today\Items, as
 * todayitems.h reads them (in `Order`, else by name; `Enabled` a 4-byte
 * REG_DWORD other than 0), by calling each library's export 240, stacks their windows top to bottom as tall as the `cyp` each
 * reports to WM_TODAYCUSTOM_QUERYREFRESHCACHE, answers TODAYM_GETCOLOR and
 * TODAYM_DRAWWATERMARK and takes TODAYM_TOOKSELECTION, moves the selection
 * with the up and down keys and sends WM_TODAYCUSTOM_ACTION on Enter, opens
 * the Today settings screen (settings.h) on the left soft key and the
 * device's commands on the right one (the menu bar along the bottom of
 * the screen, whose height the Today window gives up), and
 * reloads every item on WM_WININICHANGE 0xF2 sent or posted to the desktop
 * window. The named event "SYSTEM/ShellAPIReady" is set once it is up.
 *
 * The items are asked for their height after start, after every burst of
 * messages and, while messages keep coming, at least every two seconds of
 * the device clock. An item changes only through the messages it gets, so
 * an idle host asks nothing and wakes for nothing but input, a registry
 * change or the clock's next minute.
 *
 * Front ends (the headless run, a display window) drive it: Settle for a
 * screenshot or a script step, Run for a message loop of their own making
 * through the platform's wait hook. One host runs at a time, on the thread
 * that made it.
 */
#ifndef SELENODIA_TODAY_HOST_H
#define SELENODIA_TODAY_HOST_H

#include <windows.h>

#include <todaycmn.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace selenodia::today {

/* "#RRGGBB", six hexadecimal digits of either case, as a COLORREF
 * (0x00BBGGRR); false, with `*color` left alone, for any other text. */
bool ParseColor(std::string_view text, COLORREF* color);

/* The Today theme as TODAYM_GETCOLOR answers it (0x00BBGGRR). Device
 * settings "theme.text", "theme.highlight" and "theme.highlightedtext"
 * ("#RRGGBB", ParseColor) replace the defaults. */
struct Theme {
  COLORREF text = RGB(0xFF, 0xFF, 0xFF);
  COLORREF highlight = RGB(0x2F, 0x5F, 0xB8);
  COLORREF highlightedText = RGB(0xFF, 0xFF, 0xFF);
};
Theme ThemeFromSettings();

/* The height of the title bar at the screen's dpi. */
int TitleBarHeight();

/* A DIB section of `bitsPerPixel` (24 or 32) with its rows top first, for
 * drawing with the device's GDI; its pixels in `*pixels`. Null when it
 * cannot be made. */
HBITMAP CreateTopDownDib(int width, int height, int bitsPerPixel, void** pixels);

/* The labels of the Today screen's soft keys in the device's language:
 * the left one opens the Today settings, the right one the menu of the
 * device's commands (the clock, rotating the screen, a screenshot, the
 * Today settings). */
struct SoftKeyLabels {
  std::u16string left, right;
};
SoftKeyLabels TodaySoftKeys();

/* Turns the screen (swaps the device setting "screen"'s width and height)
 * and tells every window that the metrics changed; the waiting loop
 * dispatches the news. */
void RotateScreen();

class Host {
 public:
  Host();
  ~Host();  // Stop()
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  /* Makes the windows, reads the background (the device setting
   * "background", else the default picture; a picture that cannot be read
   * is told in `warning` and the default used), loads the items and sets
   * "SYSTEM/ShellAPIReady". It serves the device's desktop window, so
   * that what the device's other programs send or post to it arrives here
   * (selenodia/desktop.h); on a device folder that cannot be written it
   * runs without (`warning` says so). `warning` gets one line per notice.
   * False with `error` when the windows cannot be made, another host is
   * running, in this process or another one of the device, or the
   * registry cannot be opened. A second item key naming a library already
   * loaded is left out, with a line on standard error. */
  bool Start(std::string* error, std::string* warning = nullptr);

  /* Unloads the items (WM_TODAYCUSTOM_CLEARCACHE, the window destroyed, the
   * library freed) and destroys the windows. */
  void Stop();

  /* Unloads and loads every item again, as WM_WININICHANGE 0xF2 does. */
  void ReloadItems();

  /* Asks every item for its height and gives the new height to each that
   * answers TRUE, moving the items below it. True when one did. */
  bool QueryItems();

  /* Dispatches messages and asks the items until nothing is pending and no
   * item changed its height (at most `rounds` times); false when it did
   * not settle. */
  bool Settle(int rounds = 1000);

  /* Runs the message loop until WM_QUIT; answers its exit code. */
  int Run();

  /* What the menu's screenshot command does (a front end's screenshot);
   * without one the command is grayed. */
  void SetScreenshotTaker(std::function<void()> take);

  /* ---- What the host holds, for front ends and tests ---- */
  HWND TodayWindow() const;
  /* The menu bar below the Today window, with the two soft keys. */
  HWND MenuBar() const;
  HWND TitleWindow() const;
  size_t ItemCount() const;
  /* The record of the item at `index` in stacking order. */
  const TODAYLISTITEM& Item(size_t index) const;
  /* The selected item's index, or -1. */
  int Selected() const;
  const Theme& CurrentTheme() const;
  /* The background picture, the size of the Today window's client area. */
  uint32_t BackgroundPixel(int x, int y) const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace selenodia::today

#endif
