// What the window tests need of Xlib itself: asking a window to close, as
// a window manager's close button does (WM_DELETE_WINDOW), and keys for
// the characters they type. On its own because Xlib's macros (None,
// Status, Bool) clash with GoogleTest's and the platform's names.
#include "x_close.h"

#include <X11/Xlib.h>

namespace {

// Xlib's own handler ends the process on any error (a window that is
// gone, say); the test goes on and sees the call fail.
bool failed = false;
int NoteError(Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

}  // namespace

bool SendWindowClose(const char* display, unsigned long window) {
  XSetErrorHandler(NoteError);
  failed = false;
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
  return sent != 0 && !failed;
}

bool MapCharacters(const char* display, const std::u32string& characters) {
  XSetErrorHandler(NoteError);
  failed = false;
  Display* x = XOpenDisplay(display);
  if (!x) return false;
  int low = 0, high = 0;
  XDisplayKeycodes(x, &low, &high);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(low), high - low + 1, &perCode);
  bool ok = map != nullptr;
  size_t next = 0;
  for (int code = high; ok && code >= low && next < characters.size(); --code) {
    bool free = true;
    for (int i = 0; i < perCode; ++i) free = free && map[(code - low) * perCode + i] == NoSymbol;
    if (!free) continue;
    char32_t c = characters[next++];
    // Latin-1 keysyms are the code points; the others are Unicode keysyms.
    KeySym sym = c < 0x100 ? static_cast<KeySym>(c) : static_cast<KeySym>(0x01000000 | c);
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(x, code, 2, both, 1);
  }
  ok = ok && next == characters.size();
  if (map) XFree(map);
  XSync(x, False);
  XCloseDisplay(x);
  return ok && !failed;
}
