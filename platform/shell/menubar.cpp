/*
 * menubar.cpp: SHCreateMenuBar, the menu bar along the bottom of the
 * screen, and the "SIPPREF" control with the input panel it governs.
 *
 * A menu bar is a window owned by the window it was made for, so it goes
 * when that window goes; a full-screen property sheet ends above it. The
 * bar is drawn as a plain dark band; an empty bar holds no commands.
 *
 * The input panel is shown while the focus is on an edit control whose
 * dialog holds a "SIPPREF" child, and hidden as soon as the focus is
 * anywhere else. The panel itself is not drawn; automation reads its
 * state.
 */
#include <aygshell.h>

#include <mutex>

#include "shell/shell.h"
#include "user/user.h"

namespace selenodia::shell {

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) {
        RECT client;
        GetClientRect(hwnd, &client);
        auto color = static_cast<COLORREF>(GetWindowLongW(hwnd, 0));
        user::FillSolid(dc, client, color);
        user::FillSolid(dc, RECT{0, 0, client.right, user::Scale(1)}, GetSysColor(COLOR_WINDOWFRAME));
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

namespace {

struct Panel {
  std::mutex mutex;
  bool shown = false;
  unsigned changes = 0;
};

Panel& ThePanel() {
  static auto* p = new Panel;
  return *p;
}

/* The edit's dialog holds a SIPPREF child. */
bool WantsPanel(HWND focus) {
  if (!focus || user::ClassNameOf(focus) != u"EDIT") return false;
  for (HWND c : user::Children(GetParent(focus)))
    if (user::ClassNameOf(c) == u"SIPPREF") return true;
  return false;
}

void FocusChanged(HWND, HWND to) {
  bool shown = WantsPanel(to);
  Panel& p = ThePanel();
  std::lock_guard lock(p.mutex);
  if (p.shown != shown) {
    p.shown = shown;
    p.changes++;
  }
}

}  // namespace

/* The panel follows the focus from the first SIPPREF control on: before
 * one exists, no focus can want it. */
LRESULT CALLBACK SipPrefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    static std::once_flag observing;
    std::call_once(observing, [] { user::AddFocusObserver(FocusChanged); });
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace selenodia::shell

SELENODIA_API BOOL WINAPI SHCreateMenuBar(SHMENUBARINFO* info) {
  if (!info || (info->cbSize != 36 && info->cbSize != sizeof(SHMENUBARINFO)) || !IsWindow(info->hwndParent)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int height = selenodia::user::Scale(26);
  int width = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  HWND bar = CreateWindowExW(0, selenodia::shell::kMenuBarClass, u"", WS_POPUP, 0, screenH - height, width, height,
                             info->hwndParent, nullptr, info->hInstRes, nullptr);
  if (!bar) return FALSE;
  COLORREF color = (info->dwFlags & SHCMBF_COLORBK) ? info->clrBk : GetSysColor(COLOR_ACTIVECAPTION);
  SetWindowLongW(bar, 0, static_cast<LONG>(color));
  selenodia::user::SetMenuBar(info->hwndParent, bar);
  if (!(info->dwFlags & SHCMBF_HIDDEN)) ShowWindow(bar, SW_SHOW);
  info->hwndMB = bar;
  return TRUE;
}

namespace selenodia::shell {

bool InputPanelShown() {
  Panel& p = ThePanel();
  std::lock_guard lock(p.mutex);
  return p.shown;
}

unsigned InputPanelChanges() {
  Panel& p = ThePanel();
  std::lock_guard lock(p.mutex);
  return p.changes;
}

}  // namespace selenodia::shell
