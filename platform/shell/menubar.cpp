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

#include "shell/shell.h"
#include "user/internal.h"

namespace selenodia::shell {

namespace {

namespace user = selenodia::user;

const WCHAR kMenuBarClass[] = u"menu_worker";

LRESULT CALLBACK BarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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

LRESULT CALLBACK SipPrefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct Panel {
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
  HWND dialog = GetParent(focus);
  std::vector<HWND> children;
  {
    user::Lock lock(user::Mutex());
    if (user::Window* w = user::Find(dialog)) children = w->children;
  }
  for (HWND c : children)
    if (user::ClassNameOf(c) == u"SIPPREF") return true;
  return false;
}

void FocusChanged(HWND, HWND to) {
  bool shown = WantsPanel(to);
  user::Lock lock(user::Mutex());
  Panel& p = ThePanel();
  if (p.shown != shown) {
    p.shown = shown;
    p.changes++;
  }
}

[[maybe_unused]] const bool registered = [] {
  WNDCLASSW wc{};
  wc.lpfnWndProc = BarProc;
  wc.cbWndExtra = sizeof(LONG);
  wc.lpszClassName = kMenuBarClass;
  user::AddSystemClass(wc);
  WNDCLASSW sip{};
  sip.lpfnWndProc = SipPrefProc;
  sip.lpszClassName = WC_SIPPREF;
  user::AddSystemClass(sip);
  user::AddFocusObserver(FocusChanged);
  return true;
}();

}  // namespace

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
  user::Lock lock(user::Mutex());
  return ThePanel().shown;
}

unsigned InputPanelChanges() {
  user::Lock lock(user::Mutex());
  return ThePanel().changes;
}

}  // namespace selenodia::shell
