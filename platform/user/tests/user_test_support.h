// Shared fixture of the window manager's tests: a fresh device with a fixed
// clock, and a window class that logs every message it receives.
#ifndef SELENODIA_USER_TEST_SUPPORT_H
#define SELENODIA_USER_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "temp_device.h"

namespace usertest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  RECT paint{};       // rcPaint for WM_PAINT
  WINDOWPOS pos{};    // for WM_WINDOWPOSCHANGED
};

inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

// Per-window behaviour: answer a message (true) instead of the default.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
inline std::map<HWND, Handler>& Handlers() {
  static std::map<HWND, Handler> h;
  return h;
}

inline LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Logged entry{hwnd, msg, wParam, lParam};
  if (msg == WM_WINDOWPOSCHANGED && lParam) entry.pos = *reinterpret_cast<WINDOWPOS*>(lParam);
  // WM_PAINT is logged once painted (with rcPaint), everything else on arrival.
  if (msg != WM_PAINT) Log().push_back(entry);
  auto it = Handlers().find(hwnd);
  if (it != Handlers().end()) {
    LRESULT r = 0;
    Handler h = it->second;
    if (h(hwnd, msg, wParam, lParam, &r)) return r;
  }
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    entry.paint = ps.rcPaint;
    Log().push_back(entry);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline const WCHAR kClass[] = u"UserTestWindow";

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    selenodia::clock::SetFixed(std::string_view("2010-01-01T00:00:00Z"));
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    Drain();
  }
  void TearDown() override {
    // A test's handlers capture the test's locals, which are gone now:
    // the windows are destroyed without them.
    Handlers().clear();
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    Drain();
    UnregisterClassW(kClass, nullptr);
    Log().clear();
    selenodia::automation::ClearAnswers();
    selenodia::automation::ClearRecords();
    selenodia::automation::OnModalShown(nullptr);
    selenodia::automation::SetInteractive(false);
  }
  // Processes everything pending and forgets what was logged.
  void Drain() {
    selenodia::automation::PumpUntilIdle();
    Log().clear();
  }
  HWND Make(HWND parent, int x, int y, int w, int h, DWORD style = WS_VISIBLE, DWORD exStyle = 0) {
    if (parent) style |= WS_CHILD;
    HWND hwnd = CreateWindowExW(exStyle, kClass, u"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    if (hwnd) made_.push_back(hwnd);
    return hwnd;
  }
  // The messages of one kind that `hwnd` received, in order.
  std::vector<Logged> Of(HWND hwnd, UINT msg) const {
    std::vector<Logged> out;
    for (const Logged& l : Log())
      if (l.hwnd == hwnd && l.msg == msg) out.push_back(l);
    return out;
  }
  std::vector<UINT> MessagesOf(HWND hwnd) const {
    std::vector<UINT> out;
    for (const Logged& l : Log())
      if (l.hwnd == hwnd) out.push_back(l.msg);
    return out;
  }

  selenodia::test::TempDevice device_;
  std::vector<HWND> made_;
};

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace usertest

#define EXPECT_RECT(r, l, t, rr, b)                                                                        \
  EXPECT_TRUE(usertest::SameRect((r), RECT{(l), (t), (rr), (b)}))                                          \
      << "got {" << (r).left << ", " << (r).top << ", " << (r).right << ", " << (r).bottom << "}"

#endif
