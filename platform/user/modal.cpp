/*
 * modal.cpp: the modal loop shared by menus, message boxes, dialogs and
 * the drop-down lists of combo boxes.
 *
 * The loop dispatches every message of the thread, so other windows keep
 * painting and ticking. When nothing is left to do it turns a scripted
 * answer into input once, then runs the queued automation steps one at a
 * time (dialogs); with a person at the device it waits for input;
 * otherwise it pushes the input that answers by default (the default
 * button, dismissing the menu, Escape for a dialog). WM_QUIT ends the loop and is posted again
 * for the outer loop.
 *
 * RunModalPopup wraps the loop for a popup window: it makes the window,
 * ties the caller's state to it for the window procedure, and tears it
 * down again once the question is answered.
 */
#include <algorithm>

#include "selenodia/automation.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

struct Entry {
  HWND hwnd;
  bool children;
};

std::vector<Entry>& Stack() {
  static auto* v = new std::vector<Entry>;
  return *v;
}

std::function<void(HWND)>& Observer() {
  static auto* f = new std::function<void(HWND)>;
  return *f;
}

}  // namespace

HWND ModalWindow() {
  Lock lock(Mutex());
  auto& v = Stack();
  while (!v.empty() && !Find(v.back().hwnd)) v.pop_back();
  return v.empty() ? nullptr : v.back().hwnd;
}

HWND TopModalDialog() {
  Lock lock(Mutex());
  auto& v = Stack();
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (Window* w = Find(it->hwnd); w && w->dialog) return it->hwnd;
  return nullptr;
}

bool ModalTakesChildren(HWND modal) {
  Lock lock(Mutex());
  for (const Entry& e : Stack())
    if (e.hwnd == modal) return e.children;
  return false;
}

void NotifyModalShown(HWND hwnd) {
  std::function<void(HWND)> f;
  {
    Lock lock(Mutex());
    f = Observer();
  }
  if (f) f(hwnd);
}

void RunModal(HWND self, const ModalHooks& hooks) {
  {
    Lock lock(Mutex());
    Stack().push_back(Entry{self, hooks.children});
  }
  bool scriptTried = false, fallbackUsed = false, shown = false;
  bool quit = false;
  int quitCode = 0;
  while (IsWindow(self) && !hooks.done()) {
    unsigned long long stamp = ActivityStamp();
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = static_cast<int>(msg.wParam);
        break;
      }
      if (hooks.filter && hooks.filter(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    if (!shown) {
      shown = true;
      NotifyModalShown(self);
      continue;
    }
    if (!scriptTried) {
      scriptTried = true;
      if (hooks.scripted && hooks.scripted(self)) continue;
    }
    if (hooks.step && hooks.step(self)) continue;
    if (Interactive()) {
      Idle(UntilNextMinute(), stamp);
      continue;
    }
    if (!fallbackUsed) {
      fallbackUsed = true;
      if (hooks.fallback) hooks.fallback();
      continue;
    }
    break;  // the default input did not end it either: give up
  }
  {
    Lock lock(Mutex());
    auto& v = Stack();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Entry& e) { return e.hwnd == self; }), v.end());
  }
  if (quit) PostQuitMessage(quitCode);
}

namespace {

std::unordered_map<HWND, void*>& Popups() {
  static auto* m = new std::unordered_map<HWND, void*>;
  return *m;
}

void EnsurePopupClass(const WCHAR* name, WNDPROC proc) {
  static auto* registered = new std::vector<std::u16string>;
  Lock lock(Mutex());
  if (std::find(registered->begin(), registered->end(), name) != registered->end()) return;
  registered->push_back(name);
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

}  // namespace

void* PopupState(HWND hwnd) {
  Lock lock(Mutex());
  auto it = Popups().find(hwnd);
  return it == Popups().end() ? nullptr : it->second;
}

void TapClientCentre(HWND hwnd, const RECT& client) {
  RECT r;
  GetWindowRect(hwnd, &r);
  PushTap(POINT{r.left + (client.left + client.right) / 2, r.top + (client.top + client.bottom) / 2});
}

bool RunModalPopup(const ModalPopup& popup, void* state, const ModalHooks& hooks) {
  EnsurePopupClass(popup.className, popup.proc);
  const RECT& at = popup.place;
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, popup.className, popup.title, WS_POPUP, at.left, at.top,
                              at.right - at.left, at.bottom - at.top, popup.owner, nullptr, nullptr, nullptr);
  if (!hwnd) return false;
  {
    Lock lock(Mutex());
    Popups()[hwnd] = state;
  }
  ShowWindow(hwnd, popup.show);
  RunModal(hwnd, hooks);
  {
    Lock lock(Mutex());
    Popups().erase(hwnd);
  }
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return true;
}

}  // namespace selenodia::user

namespace selenodia::automation {

void OnModalShown(std::function<void(HWND)> observer) {
  user::Lock lock(user::Mutex());
  user::Observer() = std::move(observer);
}

}  // namespace selenodia::automation
