/*
 * menubar.cpp: SHCreateMenuBar, the menu bar along the bottom of the
 * screen, and the "SIPPREF" control with the input panel it governs.
 *
 * A menu bar is a window owned by the window it was made for, so it goes
 * when that window goes; a full-screen property sheet ends above it. The
 * bar is drawn as a plain dark band; an empty bar holds no commands. A bar
 * made from a menu has two soft keys, the menu's first two top-level
 * items, their labels centred in the bar's left and right halves: a tap
 * on a half (the key lit while the stylus is on it) or the soft key itself
 * sent to the bar posts the item's command to the owner as WM_COMMAND, or
 * opens the item's popup above the key, on its side of the screen, and
 * posts the command chosen. Other keys that reach the bar (as the front
 * window, when nothing has the focus) go on to its owner. The bar spans
 * the foot of the screen and follows a change of its size.
 *
 * The input panel is shown while the focus is on an edit control whose
 * dialog holds a "SIPPREF" child, and hidden as soon as the focus is
 * anywhere else. The panel itself is not drawn; automation reads its
 * state.
 */
#include <aygshell.h>

#include <mutex>
#include <unordered_map>

#include "shell/shell.h"
#include "user/user.h"

namespace selenodia::shell {

namespace {

/* The soft keys of a bar made from a menu. */
struct SoftKeys {
  HMENU menu = nullptr;
  int pressed = -1;  // the key under the stylus
};

std::mutex& KeysMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::unordered_map<HWND, SoftKeys>& Keys() {
  static auto* k = new std::unordered_map<HWND, SoftKeys>;
  return *k;
}

bool KeysOf(HWND bar, SoftKeys* out) {
  std::lock_guard lock(KeysMutex());
  auto it = Keys().find(bar);
  if (it == Keys().end()) return false;
  *out = it->second;
  return true;
}

void SetPressed(HWND bar, int key) {
  {
    std::lock_guard lock(KeysMutex());
    auto it = Keys().find(bar);
    if (it == Keys().end() || it->second.pressed == key) return;
    it->second.pressed = key;
  }
  InvalidateRect(bar, nullptr, FALSE);
}

/* The key whose half of the bar holds client x. */
int KeyAt(HWND bar, int x) {
  RECT client;
  GetClientRect(bar, &client);
  return x < client.right / 2 ? 0 : 1;
}

/* Runs soft key `key`: its command, or its popup's, to the owner. */
void Activate(HWND bar, int key) {
  SoftKeys keys;
  if (!KeysOf(bar, &keys) || key >= GetMenuItemCount(keys.menu)) return;
  HWND owner = GetParent(bar);
  UINT command = GetMenuItemID(keys.menu, key);
  if (HMENU popup = GetSubMenu(keys.menu, key)) {
    RECT r;
    GetWindowRect(bar, &r);
    SetPressed(bar, key);
    UINT side = key == 0 ? TPM_LEFTALIGN : TPM_RIGHTALIGN;
    command = static_cast<UINT>(TrackPopupMenuEx(popup, TPM_RETURNCMD | TPM_BOTTOMALIGN | side,
                                                 key == 0 ? r.left : r.right, r.top, owner, nullptr));
    SetPressed(bar, -1);
  }
  if (command != 0 && command != static_cast<UINT>(-1))
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), reinterpret_cast<LPARAM>(bar));
}

/* The label of soft key `key` (0 left, 1 right): that item of the keys' menu. */
std::u16string KeyLabel(HMENU menu, int key) {
  if (key < 0 || key >= GetMenuItemCount(menu)) return {};
  WCHAR text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(key), text, 64, MF_BYPOSITION);
  return text;
}

void PaintBar(HWND bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bar, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(bar, &client);
  auto color = static_cast<COLORREF>(GetWindowLongW(bar, 0));
  user::FillSolid(dc, client, color);
  SoftKeys keys;
  if (KeysOf(bar, &keys)) {
    int half = client.right / 2;
    for (int key = 0; key < 2; ++key) {
      RECT area{key * half, 0, key == 0 ? half : client.right, client.bottom};
      // A pressed key is lit: the bar's colours the other way round.
      bool lit = key == keys.pressed;
      if (lit) user::FillSolid(dc, area, GetSysColor(COLOR_CAPTIONTEXT));
      std::u16string label = KeyLabel(keys.menu, key);
      SIZE size = user::MeasureText(label);
      user::DrawTextAt(dc, (area.left + area.right - size.cx) / 2, (client.bottom - size.cy) / 2, label,
                       lit ? color : GetSysColor(COLOR_CAPTIONTEXT));
    }
  }
  user::FillSolid(dc, RECT{0, 0, client.right, user::Scale(1)}, GetSysColor(COLOR_WINDOWFRAME));
  EndPaint(bar, &ps);
}

}  // namespace

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      PaintBar(hwnd);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      SetPressed(hwnd, KeyAt(hwnd, static_cast<short>(LOWORD(lParam))));
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      SoftKeys keys;
      ReleaseCapture();
      if (!KeysOf(hwnd, &keys) || keys.pressed < 0) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      SetPressed(hwnd, -1);
      bool inside = x >= 0 && y >= 0 && x < client.right && y < client.bottom;
      if (inside && KeyAt(hwnd, x) == keys.pressed) Activate(hwnd, keys.pressed);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
      SoftKeys keys;
      const bool soft = (wParam == VK_TSOFT1 || wParam == VK_TSOFT2) && KeysOf(hwnd, &keys);
      if (soft) {
        if (msg == WM_KEYDOWN) Activate(hwnd, wParam == VK_TSOFT1 ? 0 : 1);
      } else if (HWND owner = GetParent(hwnd)) {
        // The bar takes no other keys (they reach it when nothing has the
        // focus): its owner's they are.
        SendMessageW(owner, msg, wParam, lParam);
      }
      return 0;
    }
    case WM_DESTROY: {
      HMENU menu = nullptr;
      {
        std::lock_guard lock(KeysMutex());
        auto it = Keys().find(hwnd);
        if (it != Keys().end()) {
          menu = it->second.menu;
          Keys().erase(it);
        }
      }
      if (menu) DestroyMenu(menu);
      return 0;
    }
    default:
      if (msg == user::UiMetricChangeMessage()) {
        // Across the bottom of the screen as it is now.
        int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(hwnd, nullptr, 0, height - MenuBarHeight(), width, MenuBarHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

int MenuBarHeight() { return user::Scale(26); }

bool SetSoftKeys(HWND bar, HMENU menu) {
  if (user::ClassNameOf(bar) != u"MENU_WORKER" || !IsMenu(menu)) return false;
  HMENU old = nullptr;
  {
    std::lock_guard lock(KeysMutex());
    SoftKeys& keys = Keys()[bar];
    old = keys.menu;
    keys = SoftKeys{menu, -1};
  }
  if (old && old != menu) DestroyMenu(old);
  InvalidateRect(bar, nullptr, FALSE);
  return true;
}

std::u16string SoftKeyLabel(HWND bar, int key) {
  SoftKeys keys;
  return KeysOf(bar, &keys) ? KeyLabel(keys.menu, key) : std::u16string();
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
  HMENU menu = nullptr;
  if ((info->dwFlags & SHCMBF_HMENU) && !(info->dwFlags & SHCMBF_EMPTYBAR)) {
    menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId));
    if (!menu) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return FALSE;
    }
  }
  int height = selenodia::shell::MenuBarHeight();
  int width = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  HWND bar = CreateWindowExW(0, selenodia::shell::kMenuBarClass, u"", WS_POPUP, 0, screenH - height, width, height,
                             info->hwndParent, nullptr, info->hInstRes, nullptr);
  if (!bar) {
    if (menu) DestroyMenu(menu);
    return FALSE;
  }
  COLORREF color = (info->dwFlags & SHCMBF_COLORBK) ? info->clrBk : GetSysColor(COLOR_ACTIVECAPTION);
  SetWindowLongW(bar, 0, static_cast<LONG>(color));
  if (menu) selenodia::shell::SetSoftKeys(bar, menu);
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
