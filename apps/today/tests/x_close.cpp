// Asks an X window to close, as a window manager's close button does
// (WM_DELETE_WINDOW), for the window tests. On its own because Xlib's
// macros (None, Status, Bool) clash with GoogleTest's and the platform's
// names.
#include "x_close.h"

#include <X11/Xlib.h>

bool SendWindowClose(const char* display, unsigned long window) {
  Display* x = XOpenDisplay(display);
  if (!x) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(x, window, False, NoEventMask, &e);
  XSync(x, False);
  XCloseDisplay(x);
  return sent != 0;
}
