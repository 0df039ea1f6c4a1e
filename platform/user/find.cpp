/*
 * find.cpp: FindWindowW and SendNotifyMessageW (see winuser.h), over the
 * window table.
 */
#include "user/internal.h"

using namespace selenodia::user;
using selenodia::user::Lock;

SELENODIA_API HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  Lock lock(Mutex());
  const std::vector<HWND> windows = TopLevelWindows();
  // From the top of the z-order down.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const Window* w = Find(*it);
    if (!w || w->destroying) continue;
    if (lpClassName) {
      const bool atom = IS_INTRESOURCE(lpClassName);
      if (atom ? w->cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(lpClassName))
               : lstrcmpiW(w->cls->name.c_str(), lpClassName) != 0)
        continue;
    }
    if (lpWindowName && lstrcmpiW(w->text.c_str(), lpWindowName) != 0) continue;
    return *it;
  }
  return nullptr;
}

SELENODIA_API BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> targets;
  {
    Lock lock(Mutex());
    if (hWnd == HWND_BROADCAST) targets = TopLevelWindows();
    else if (WindowOrError(hWnd)) targets.push_back(hWnd);
    else return FALSE;
  }
  for (HWND h : targets) {
    bool own;
    {
      Lock lock(Mutex());
      const Window* w = Find(h);
      if (!w) continue;
      own = w->thread == std::this_thread::get_id();
    }
    // A window of this thread has the message at once; another thread's
    // has it from its queue, without this one waiting.
    if (own) Call(h, Msg, wParam, lParam);
    else PostMessageW(h, Msg, wParam, lParam);
  }
  return TRUE;
}
