/*
 * window.h: the device window, the Today screen's front end for a person
 * at a display.
 *
 * An SDL2 window shows the device screen at 1x or 2x, and below it a thin
 * frame of FrameHeight() device pixels: the two soft keys at its ends,
 * labelled as the Today screen's menu bar labels them, and, between them,
 * the orientation switch and the screenshot button (the menu bar's right
 * soft key offers both too). The
 * mouse is the stylus (press, move, release, within the screen), the arrow
 * keys are the navigation pad, Enter is the action key, Escape the back
 * key (it closes the front menu or box), F1 and F2 the soft keys; Space,
 * Tab, Shift, Backspace, Delete, Home, End and the keypad digits are the
 * device's keys of those names (Space ticks a focused check box, the
 * digits are the number keys); other typed text (SDL's UTF-8 text input,
 * so an input method's text too) reaches the focused window as WM_CHAR. F12 and the screenshot button write the
 * device screen to a new PNG file and print its path. The orientation
 * switch swaps the screen's width and height (the device setting
 * "screen"), re-reads the screen and tells every window that the metrics
 * changed.
 *
 * Closing the window (the window manager's close, SIGINT, SIGTERM) posts
 * WM_QUIT and ends the person's session, so every loop ends at once,
 * modal ones included.
 *
 * The window lives on the host's thread. The platform's waiting loops (the
 * host's message loop, modal menus and boxes, tap-and-hold recognition)
 * call it whenever they have nothing to do: it reads SDL's events there,
 * turns them into device input, shows what was painted (uploading only the
 * changed area) and then sleeps in SDL's event wait, which the platform's
 * waker ends when a message comes from another thread. An idle window
 * wakes for nothing but events, messages and the clock's next minute.
 *
 * The clock runs as the device says (real time unless fixed). A fixed
 * clock moves on while the stylus is held, by the real time it is held, so
 * that a tap and hold is recognised through the device clock as on the
 * device.
 */
#ifndef SELENODIA_TODAY_WINDOW_H
#define SELENODIA_TODAY_WINDOW_H

#include <filesystem>
#include <memory>
#include <string>

#include "host.h"

namespace selenodia::today {

/* The frame's height below the screen, in device pixels (times the zoom
 * on the display). */
int FrameHeight();

/* True when the environment names a display ($DISPLAY or
 * $WAYLAND_DISPLAY); whether it can be reached, Open tells. */
bool DisplayNamed();

struct WindowOptions {
  /* 1 or 2; 0 takes 2 when the window fits the display at 2x, else 1. */
  int zoom = 0;
  /* Where screenshots go; empty: "screenshots" in the device folder. */
  std::filesystem::path shotFolder;
};

class DeviceWindow {
 public:
  DeviceWindow();
  ~DeviceWindow();  // Close()
  DeviceWindow(const DeviceWindow&) = delete;
  DeviceWindow& operator=(const DeviceWindow&) = delete;

  /* Connects to the display and opens the window at the screen's size
   * times the zoom, titled with the device folder. False with `error`
   * when no display is named or it cannot be reached. */
  bool Open(const WindowOptions& options, std::string* error);

  /* Runs the host's message loop with a person at the device until the
   * window is closed (or something posts WM_QUIT); answers the loop's exit
   * code. Leaves the host running: the caller stops it. */
  int Run(Host& host);

  /* Closes the window and lets the display go. */
  void Close();

  /* The zoom in use (after Open). */
  int Zoom() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace selenodia::today

#endif
