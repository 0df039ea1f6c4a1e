/*
 * paint.cpp: update rectangles, WM_PAINT, and windows' device contexts.
 *
 * Each window keeps one update rectangle, the bounding box of what was
 * invalidated, in client coordinates and clipped to the client area.
 * Windows draw straight onto the screen surface; a window's device context
 * is clipped to the part of it that lies inside its ancestors and on the
 * screen, but not to the windows above it. So whatever a window draws, the
 * windows after it in painting order (its children, later siblings and
 * top-level windows above) are invalidated where it drew, and repaint over
 * it. Painting goes bottom up: WM_PAINT is made for the first window in
 * painting order that needs it.
 */
#include <algorithm>

#include "gdi/gdi.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

// A rectangle with no width or no height, or with its edges reversed, counts as empty.
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Edges that merely touch do not overlap: 0..10 and 10..20 give 10..10, so the result is false and
// `out` is zeroed.
bool Intersect(RECT* out, const RECT& a, const RECT& b) {
  out->left = std::max(a.left, b.left);
  out->top = std::max(a.top, b.top);
  out->right = std::min(a.right, b.right);
  out->bottom = std::min(a.bottom, b.bottom);
  if (Empty(*out)) {
    *out = RECT{};
    return false;
  }
  return true;
}

// Empty inputs are skipped, since a zero rectangle would otherwise stretch the box to the origin:
// joined with 50,50,60,60 it would give 0,0,60,60.
RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The client area is the whole window rectangle moved to 0,0, with no separate frame around it.
RECT ClientRect(const Window* w) { return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }

RECT Offset(RECT r, LONG dx, LONG dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

/* Screen contexts handed out, with the window and the screen area drawn. */
struct OpenDc {
  HWND hwnd;
  RECT area;        // screen coordinates
  bool clipped;     // to `clientClip` (a BeginPaint context)
  RECT clientClip;
};
std::unordered_map<HDC, OpenDc>& OpenDcs() {
  static auto* m = new std::unordered_map<HDC, OpenDc>;
  return *m;
}

// Walks one side of the painting order and leaves `from` itself out: in A, B, C with `from` B,
// `before` picks A and otherwise C is picked. A null `from` means the full order with `before`,
// and all but the first window without it.
void InvalidateScreenArea(const RECT& screenRect, const Window* from, bool before) {
  std::vector<Window*> order = PaintOrder();
  auto pos = from ? std::find(order.begin(), order.end(), from) : (before ? order.end() : order.begin());
  auto begin = before ? order.begin() : (pos == order.end() ? order.end() : pos + 1);
  auto end = before ? pos : order.end();
  for (auto it = begin; it != end; ++it) {
    Window* w = *it;
    RECT vis, hit;
    if (!VisibleScreenRect(w, &vis) || !Intersect(&hit, vis, screenRect)) continue;
    RECT s = ScreenRect(w);
    // From screen to client coordinates: a hit starting at x 50 in a window at x 40 starts at 10
    // in the client.
    RECT client = Offset(hit, -s.left, -s.top);
    InvalidateClient(w, &client, false);
  }
}

/* Where a context of the window draws: its origin and clipping rectangle
 * on the screen; false for a bad window. */
bool Geometry(HWND hwnd, const RECT* clientClip, POINT* origin, RECT* clip) {
  *origin = POINT{0, 0};
  *clip = RECT{};
  if (!hwnd) {
    *clip = RECT{0, 0, ScreenWidth(), ScreenHeight()};
    return true;
  }
  Window* w = Find(hwnd);
  if (!w) return false;
  RECT s = ScreenRect(w);
  *origin = POINT{s.left, s.top};
  RECT vis;
  // A window with no visible part keeps the empty clip but still counts as good, so its context is
  // made and draws nothing.
  if (VisibleScreenRect(w, &vis)) {
    *clip = vis;
    if (clientClip && !Intersect(clip, vis, Offset(*clientClip, s.left, s.top))) *clip = RECT{};
  }
  return true;
}

// A null clientClip allows the whole visible part of the window; BeginPaint passes its update
// rectangle instead. The context is entered in OpenDcs, where FreeDc and FollowWindows look for
// it.
HDC MakeDc(HWND hwnd, const RECT* clientClip) {
  Lock lock(Mutex());
  POINT origin;
  RECT clip;
  if (!Geometry(hwnd, clientClip, &origin, &clip)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HDC dc = gdi::CreateScreenDC(origin, clip);
  if (dc) OpenDcs()[dc] = OpenDc{hwnd, clip, clientClip != nullptr, clientClip ? *clientClip : RECT{}};
  return dc;
}

// False for a context not in the table, so releasing one twice fails the second time. `hwnd` is
// written on success only.
bool FreeDc(HDC dc, HWND* hwnd) {
  RECT area;
  {
    Lock lock(Mutex());
    auto it = OpenDcs().find(dc);
    if (it == OpenDcs().end()) return false;
    *hwnd = it->second.hwnd;
    area = it->second.area;
    OpenDcs().erase(it);
    gdi::DeleteScreenDC(dc);
    // Drawing ignores the windows above, so they are asked to repaint over the area once the
    // context is given back.
    if (!Empty(area)) InvalidateScreenAbove(area, *hwnd ? Find(*hwnd) : nullptr);
  }
  return true;
}

}  // namespace

// Gives open contexts the present origin and clip of their windows, so one held across a move
// draws in the new place. It takes no lock itself: the caller must hold Mutex(), which guards the
// table.
void FollowWindows() {
  for (auto& [dc, open] : OpenDcs()) {
    if (!open.hwnd) continue;
    POINT origin;
    RECT clip;
    if (!Geometry(open.hwnd, open.clipped ? &open.clientClip : nullptr, &origin, &clip)) clip = RECT{};
    open.area = clip;
    gdi::SetScreenDCGeometry(dc, origin, clip);
  }
}

void InvalidateClient(Window* w, const RECT* clientRect, bool erase) {
  RECT client = ClientRect(w);
  RECT r = client;
  if (clientRect && !Intersect(&r, *clientRect, client)) return;
  if (Empty(r)) return;
  // One rectangle is kept, so separate areas merge into their bounding box: 0,0,10,10 and
  // 20,20,30,30 become 0,0,30,30.
  w->update = Union(w->update, r);
  // An erase request stays set through later calls without one, until BeginPaint takes it or
  // validation leaves nothing to paint.
  if (erase) w->erase = true;
  // The queue is that of the window's own thread, which need not be the caller's: NextPaintWindow
  // offers a window to its own thread alone.
  Touch(QueueOf(w->thread));
}

void InvalidateSubtree(Window* w, bool erase) {
  InvalidateClient(w, nullptr, erase);
  for (HWND c : w->children)
    if (Window* cw = Find(c)) InvalidateSubtree(cw, erase);
}

void InvalidateScreenBelow(const RECT& screenRect, const Window* below) {
  InvalidateScreenArea(screenRect, below, true);
}

void InvalidateScreenAbove(const RECT& screenRect, const Window* above) {
  InvalidateScreenArea(screenRect, above, false);
}

// Returns the lowest window that needs painting, so those above repaint after it. The update
// rectangle is left alone here; a window that neither calls BeginPaint nor validates itself will
// be returned again.
HWND NextPaintWindow(HWND filter) {
  std::thread::id me = std::this_thread::get_id();
  for (Window* w : PaintOrder()) {
    if (w->thread != me || Empty(w->update) || !Visible(w)) continue;
    if (filter && filter != w->handle) continue;
    return w->handle;
  }
  return nullptr;
}

}  // namespace selenodia::user

using namespace selenodia::user;
using selenodia::user::Lock;

SELENODIA_API BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Lock lock(Mutex());
  if (!hwnd) {
    for (Window* w : AllWindows())
      if (w->handle != DesktopHandle()) InvalidateClient(w, nullptr, erase != FALSE);
    return TRUE;
  }
  Window* w = WindowOrError(hwnd);
  if (!w) return FALSE;
  InvalidateClient(w, rect, erase != FALSE);
  return TRUE;
}

SELENODIA_API BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  Lock lock(Mutex());
  Window* w = WindowOrError(hwnd);
  if (!w) return FALSE;
  RECT& u = w->update;
  if (!rect) {
    u = RECT{};
    w->erase = false;
    return TRUE;
  }
  const RECT& v = *rect;
  bool coversX = v.left <= u.left && v.right >= u.right;
  bool coversY = v.top <= u.top && v.bottom >= u.bottom;
  if (coversX && coversY) {
    u = RECT{};
    w->erase = false;
  } else if (coversX) {
    if (v.top <= u.top && v.bottom > u.top) u.top = v.bottom;
    else if (v.bottom >= u.bottom && v.top < u.bottom) u.bottom = v.top;
  } else if (coversY) {
    if (v.left <= u.left && v.right > u.left) u.left = v.right;
    else if (v.right >= u.right && v.left < u.right) u.right = v.left;
  }
  if (u.left >= u.right || u.top >= u.bottom) {
    u = RECT{};
    w->erase = false;
  }
  return TRUE;
}

SELENODIA_API BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  (void)erase;
  Lock lock(Mutex());
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // The rectangle is copied out even when empty, and the update stays pending.
  if (rect) *rect = w->update;
  return w->update.left < w->update.right && w->update.top < w->update.bottom;
}

SELENODIA_API HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  if (!ps) return nullptr;
  *ps = PAINTSTRUCT{};
  RECT update;
  bool erase;
  {
    Lock lock(Mutex());
    Window* w = WindowOrError(hwnd);
    if (!w) return nullptr;
    update = w->update;
    erase = w->erase;
    w->update = RECT{};
    w->erase = false;
  }
  HDC dc = MakeDc(hwnd, &update);
  if (!dc) return nullptr;
  ps->hdc = dc;
  ps->rcPaint = update;
  ps->fErase = FALSE;
  if (erase && !(update.left >= update.right || update.top >= update.bottom))
    ps->fErase = Call(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

SELENODIA_API BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  (void)hwnd;
  if (!ps || !ps->hdc) return FALSE;
  HWND owner;
  return FreeDc(ps->hdc, &owner) ? TRUE : FALSE;
}

SELENODIA_API HDC WINAPI GetDC(HWND hwnd) { return MakeDc(hwnd, nullptr); }

// The same context as GetDC, since the client area covers the whole window.
SELENODIA_API HDC WINAPI GetWindowDC(HWND hwnd) { return MakeDc(hwnd, nullptr); }

SELENODIA_API int WINAPI ReleaseDC(HWND hwnd, HDC dc) {
  (void)hwnd;
  HWND owner;
  return FreeDc(dc, &owner) ? 1 : 0;
}

SELENODIA_API BOOL WINAPI UpdateWindow(HWND hwnd) {
  bool needs;
  {
    Lock lock(Mutex());
    Window* w = WindowOrError(hwnd);
    if (!w) return FALSE;
    needs = Visible(w) && w->update.left < w->update.right && w->update.top < w->update.bottom;
  }
  if (needs) Call(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}
