/*
 * gesture.cpp: tap-and-hold recognition.
 *
 * Recognition looks at the stroke whose stylus-down is being handled and
 * at the input still queued after it. Times are device-clock milliseconds,
 * so a script holds the stylus by advancing the clock. With nothing queued
 * and the hold time not yet reached, it waits when a person is at the
 * device; a script that queued no more input has ended its stroke early,
 * and the answer is no gesture.
 */
#include <aygshell.h>

#include <cstdlib>

#include "shell/shell.h"
#include "user/user.h"

namespace selenodia::shell {

long long HoldTimeMs() { return 500; }

}  // namespace selenodia::shell

using namespace selenodia::user;

SELENODIA_API DWORD WINAPI SHRecognizeGesture(SHRGINFO* info) {
  if (!info || (info->cbSize != 20 && info->cbSize != sizeof(SHRGINFO)) || !IsWindow(info->hwndClient)) return 0;
  Stroke stroke = CurrentStroke();
  if (!stroke.active || stroke.swallow) return 0;
  long long hold = selenodia::shell::HoldTimeMs() * ((info->dwFlags & SHRG_LONGDELAY) ? 2 : 1);
  long long deadline = stroke.downTime + hold;
  int tolerance = Scale(5);
  bool held = false;
  for (;;) {
    unsigned long long stamp = ActivityStamp();
    InputEvent ev;
    if (PeekInput(&ev)) {
      if (ev.time >= deadline) {
        held = true;
        break;
      }
      if (ev.kind == InputKind::Move && std::abs(ev.pt.x - stroke.down.x) <= tolerance &&
          std::abs(ev.pt.y - stroke.down.y) <= tolerance) {
        DropInput();  // a tremble of the stylus, not a move
        continue;
      }
      return 0;
    }
    if (NowMs() >= deadline) {
      held = true;
      break;
    }
    if (!Interactive()) return 0;
    Idle(deadline - NowMs(), stamp);
  }
  if (!held) return 0;
  SwallowStroke();
  POINT screen = info->ptDown;
  ClientToScreen(info->hwndClient, &screen);
  PostMessageW(info->hwndClient, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(info->hwndClient),
               MAKELPARAM(screen.x, screen.y));
  return GN_CONTEXTMENU;
}
