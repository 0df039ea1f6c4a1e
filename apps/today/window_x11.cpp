/*
 * window_x11.cpp: the device window's Xlib error handler. See
 * window_x11.h.
 */
#include "window_x11.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace selenodia::today {

namespace {

XErrorHandler previous = nullptr;

int OnError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous ? previous(display, error) : 0;
}

}  // namespace

void IgnoreWakeupsOfClosedWindows() {
  static std::once_flag once;
  std::call_once(once, [] { previous = XSetErrorHandler(OnError); });
}

}  // namespace selenodia::today
