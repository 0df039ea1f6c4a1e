/*
 * modal.cpp: the modal loop shared by menus, message boxes, dialogs and
 * the drop-down lists of combo boxes, and the hook that watches them.
 *
 * The loop dispatches every message of the thread, so other windows keep
 * painting and ticking. When nothing is left to do it lets the hook's
 * watch turn a scripted answer into input once, then run its steps one at
 * a time; with a person at the device it waits for input; otherwise it
 * presses the question's default key (Return for the default button of a
 * message box, Escape to dismiss a menu or list or cancel a dialog).
 * WM_QUIT ends the loop and is posted again for the outer loop.
 *
 * RunModalPopup wraps the loop for a popup window: it makes the window,
 * ties the caller's state to it for the window procedure, and tears it
 * down again once the question is answered.
 */
#include <algorithm>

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

ModalHook& Hook() {
  static auto* h = new ModalHook;
  return *h;
}

}  // namespace

void ModalWatch::Shown(HWND) {}
bool ModalWatch::Answer(HWND, const ModalQuestion&) { return false; }
bool ModalWatch::Step() { return false; }
void ModalWatch::Changed(const ModalQuestion&) {}
void ModalWatch::Ended(const ModalAnswer&) {}

void SetModalHook(ModalHook hook) {
  Lock lock(Mutex());
  Hook() = std::move(hook);
}

std::unique_ptr<ModalWatch> WatchModal(const ModalQuestion& question) {
  ModalHook hook;
  {
    Lock lock(Mutex());
    hook = Hook();
  }
  std::unique_ptr<ModalWatch> watch = hook ? hook(question) : nullptr;
  return watch ? std::move(watch) : std::make_unique<ModalWatch>();
}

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

void RunModal(HWND self, const ModalQuestion& question, ModalWatch& watch, const ModalHooks& hooks) {
  {
    Lock lock(Mutex());
    Stack().push_back(Entry{self, hooks.children});
  }
  bool answerTried = false, fallbackUsed = false, shown = false;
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
      watch.Shown(self);
      continue;
    }
    if (!answerTried) {
      answerTried = true;
      if (watch.Answer(self, question)) continue;
    }
    if (watch.Step()) continue;
    if (Interactive()) {
      Idle(UntilDue(), stamp);
      continue;
    }
    if (!fallbackUsed) {
      fallbackUsed = true;
      PushKeyPress(question.defaultKey);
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

bool RunModalPopup(const ModalPopup& popup, void* state, const ModalQuestion& question, ModalWatch& watch,
                   const ModalHooks& hooks) {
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
  RunModal(hwnd, question, watch, hooks);
  {
    Lock lock(Mutex());
    Popups().erase(hwnd);
  }
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return true;
}

}  // namespace selenodia::user
