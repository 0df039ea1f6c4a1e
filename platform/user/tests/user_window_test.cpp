// Window classes, creation and destruction, geometry, SetWindowPos, window
// longs, registered messages and system metrics.
#include "user_test_support.h"

namespace {

using namespace usertest;

// The window calls are driven directly, and each step is judged by its answer, by the last error
// and by the messages that reached LoggingProc, read back through Of and MessagesOf. The log is
// often cleared just before the step in question, so that messages from the setup do not count.
// Windows made through Make are cleaned up by the fixture, which asks IsWindow first, so a test
// may destroy them itself. Expected screen coordinates are the sums of the offsets of a window and
// its parents.
TEST_F(WindowTest, ClassRegistrationRules) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = LoggingProc;
  wc.lpszClassName = u"usertestwindow";  // names compare without case
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  wc.lpfnWndProc = nullptr;
  wc.lpszClassName = u"Other";
  EXPECT_EQ(RegisterClassW(&wc), 0);

  HWND w = Make(nullptr, 0, 0, 10, 10);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
  EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  EXPECT_EQ(CreateWindowExW(0, kClass, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowTest, CreationSendsCreateSizeMoveAndShows) {
  HWND parent = Make(nullptr, 0, 0, 240, 320);
  // The parent's messages, and any the setup caused, are dropped here.
  Log().clear();
  HWND child = Make(parent, 5, 7, 100, 20);
  ASSERT_NE(child, nullptr);
  // The first three belong to creation and the last two to showing, which is why the hidden window
  // below gets only the first three.
  std::vector<UINT> expected{WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED};
  EXPECT_EQ(MessagesOf(child), expected);
  // The client size is packed into one value, the width of 100 in the low word and the height of
  // 20 in the high word.
  EXPECT_EQ(Of(child, WM_SIZE)[0].lParam, MAKELPARAM(100, 20));
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_TRUE(IsWindowVisible(child));

  // A hidden window gets no show messages and is not visible.
  Log().clear();
  // A style of 0 replaces the default WS_VISIBLE; Make still adds WS_CHILD because there is a
  // parent.
  HWND hidden = Make(parent, 0, 0, 10, 10, 0);
  EXPECT_EQ(MessagesOf(hidden), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_FALSE(IsWindowVisible(hidden));
}

TEST_F(WindowTest, CreateRefusals) {
  // WM_CREATE answering -1 destroys the window.
  HWND parent = Make(nullptr, 0, 0, 50, 50);
  // A window procedure is a plain function pointer, so it is a static member of a local struct; a
  // lambda with captures could not be used.
  struct Refuse {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      return m == WM_CREATE ? -1 : DefWindowProcW(h, m, w, l);
    }
  };
  WNDCLASSW wc{};
  wc.lpfnWndProc = Refuse::Proc;
  wc.lpszClassName = u"Refusing";
  ASSERT_NE(RegisterClassW(&wc), 0);
  EXPECT_EQ(CreateWindowExW(0, u"Refusing", u"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, parent, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_TRUE(UnregisterClassW(u"Refusing", nullptr));  // no window of it survived

  // A child needs a live parent.
  EXPECT_EQ(CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Once destroyed, the handle keeps its value but no longer names a window, which makes it a
  // parent that is not null and yet not alive.
  HWND gone = Make(nullptr, 0, 0, 5, 5);
  DestroyWindow(gone);
  EXPECT_EQ(CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 5, 5, gone, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// Every call given a window that is not one (destroyed, or never made)
// fails with ERROR_INVALID_WINDOW_HANDLE, whatever it answers.
TEST_F(WindowTest, CallsGivenABadWindowSetInvalidWindowHandle) {
  struct Case {
    const char* call;
    std::function<bool(HWND)> fails;  // the call's answer for a bad window
  };
  const Case cases[] = {
      {"ClientToScreen", [](HWND h) { POINT p{}; return !ClientToScreen(h, &p); }},
      {"ScreenToClient", [](HWND h) { POINT p{}; return !ScreenToClient(h, &p); }},
      {"EnableWindow", [](HWND h) { return !EnableWindow(h, FALSE); }},
      {"IsWindowEnabled", [](HWND h) { return !IsWindowEnabled(h); }},
      {"SetWindowTextW", [](HWND h) { return !SetWindowTextW(h, u"x"); }},
      {"SetFocus", [](HWND h) { return SetFocus(h) == nullptr; }},
      {"GetClientRect", [](HWND h) { RECT r; return !GetClientRect(h, &r); }},
      {"GetWindowRect", [](HWND h) { RECT r; return !GetWindowRect(h, &r); }},
      {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
      {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
      {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, nullptr, 0, 0, 5, 5, SWP_NOZORDER); }},
      {"MoveWindow", [](HWND h) { return !MoveWindow(h, 0, 0, 5, 5, TRUE); }},
      {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }},
      {"GetWindowLongW", [](HWND h) { return GetWindowLongW(h, GWL_STYLE) == 0; }},
      {"SetWindowLongW", [](HWND h) { return SetWindowLongW(h, GWL_USERDATA, 1) == 0; }},
      {"InvalidateRect", [](HWND h) { return !InvalidateRect(h, nullptr, TRUE); }},
      {"ValidateRect", [](HWND h) { return !ValidateRect(h, nullptr); }},
      {"UpdateWindow", [](HWND h) { return !UpdateWindow(h); }},
      {"BeginPaint", [](HWND h) { PAINTSTRUCT ps; return BeginPaint(h, &ps) == nullptr; }},
      {"GetDC", [](HWND h) { return GetDC(h) == nullptr; }},
      {"SendMessageW", [](HWND h) { return SendMessageW(h, WM_USER, 0, 0) == 0; }},
      {"PostMessageW", [](HWND h) { return !PostMessageW(h, WM_USER, 0, 0); }},
      {"PeekMessageW", [](HWND h) { MSG m; return !PeekMessageW(&m, h, 0, 0, PM_NOREMOVE); }},
      {"GetMessageW", [](HWND h) { MSG m; return GetMessageW(&m, h, 0, 0) == -1; }},
      {"CreateWindowExW", [](HWND h) {
         // Here the bad window is passed as the parent, since the call has no window of its own
         // yet.
         return CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 5, 5, h, nullptr, nullptr, nullptr) == nullptr;
       }},
  };
  HWND destroyed = Make(nullptr, 0, 0, 5, 5);
  ASSERT_TRUE(DestroyWindow(destroyed));
  // One handle was real a moment ago and the other was never given out, so both a stale and an
  // invented value are tried.
  for (HWND bad : {destroyed, reinterpret_cast<HWND>(0x9999)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.call);
      // A marker that none of the calls would set: if a call failed without setting an error, the
      // marker would still be there.
      SetLastError(0xdeadbeef);
      EXPECT_TRUE(c.fails(bad));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
  }
}

TEST_F(WindowTest, DefaultPositionAndSize) {
  HWND top = Make(nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
  RECT r;
  GetWindowRect(top, &r);
  // With every value left to the system, a top-level window covers the whole screen.
  EXPECT_RECT(r, 0, 0, selenodia::screen::Width(), selenodia::screen::Height());
  // The item window's way: a child at the default place, screen wide, 0 high.
  HWND child = Make(top, CW_USEDEFAULT, CW_USEDEFAULT, GetSystemMetrics(SM_CXSCREEN), 0);
  // For a child the default place is the parent's origin, and the size that was given is kept.
  GetClientRect(child, &r);
  EXPECT_RECT(r, 0, 0, 240, 0);
  // A default width means 0 for a child, unlike the top-level window above, which takes the
  // screen's.
  HWND zero = Make(top, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0);
  GetClientRect(zero, &r);
  EXPECT_RECT(r, 0, 0, 0, 0);
}

TEST_F(WindowTest, RectanglesAndCoordinates) {
  HWND top = Make(nullptr, 10, 20, 200, 200);
  HWND child = Make(top, 5, 6, 50, 40);
  HWND grandchild = Make(child, 1, 2, 10, 10);
  RECT r;
  ASSERT_TRUE(GetWindowRect(grandchild, &r));
  // The origin adds up over the parents: 10 + 5 + 1 = 16 and 20 + 6 + 2 = 28, and the size of 10
  // gives 26 and 38.
  EXPECT_RECT(r, 16, 28, 26, 38);
  ASSERT_TRUE(GetClientRect(child, &r));
  EXPECT_RECT(r, 0, 0, 50, 40);
  POINT p{3, 4};
  ClientToScreen(child, &p);
  // The child's origin is at (15, 26), so (3, 4) lands on (18, 30), and ScreenToClient takes the
  // same shift off again.
  EXPECT_EQ(p.x, 18);
  EXPECT_EQ(p.y, 30);
  ScreenToClient(child, &p);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  // The innermost window under the point wins. On the screen the grandchild covers 16 to 26 by 28
  // to 38 and the child 15 to 65 by 26 to 66; (100, 100) is in the top window alone and (5, 5) in
  // none.
  EXPECT_EQ(WindowFromPoint(POINT{17, 29}), grandchild);
  EXPECT_EQ(WindowFromPoint(POINT{50, 30}), child);
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), top);
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
  EXPECT_FALSE(GetClientRect(reinterpret_cast<HWND>(0x12345), &r));
}

TEST_F(WindowTest, SetWindowPosSendsTheNewPlace) {
  HWND top = Make(nullptr, 0, 0, 240, 320);
  // The parent sits at (0, 0), so a place in its client coordinates is also the place on the
  // screen, and one expected rectangle serves for both checks below.
  HWND item = Make(top, 0, 10, 240, 0);
  struct Case {
    const char* what;
    int x, y, cx, cy;
    UINT flags;
    RECT expect;  // in the parent's client coordinates
  };
  // The cases build on one another and must keep their order: "move only" keeps the height of 80
  // from the case before, so its bottom is 30 + 80 = 110. The 99s and 1s are values the flags say
  // to ignore, chosen to show up if they were used.
  const Case cases[] = {
      {"size only", 99, 99, 240, 80, SWP_NOMOVE | SWP_NOZORDER, {0, 10, 240, 90}},
      {"move only", 0, 30, 1, 1, SWP_NOSIZE | SWP_NOZORDER, {0, 30, 240, 110}},
      {"both", 4, 5, 100, 50, SWP_NOZORDER, {4, 5, 104, 55}},
      {"negative size is empty", 4, 5, -3, -3, SWP_NOZORDER, {4, 5, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log().clear();
    ASSERT_TRUE(SetWindowPos(item, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
    std::vector<UINT> msgs = MessagesOf(item);
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], static_cast<UINT>(WM_WINDOWPOSCHANGING));
    EXPECT_EQ(msgs[1], static_cast<UINT>(WM_WINDOWPOSCHANGED));
    // The message carries the resulting place, not the arguments: for "size only" x and y are 0
    // and 10 although 99 was passed.
    const WINDOWPOS wp = Of(item, WM_WINDOWPOSCHANGED)[0].pos;
    EXPECT_EQ(wp.hwnd, item);
    EXPECT_RECT((RECT{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy}), c.expect.left, c.expect.top, c.expect.right,
                c.expect.bottom);
    EXPECT_EQ(wp.flags, c.flags);
    RECT r;
    GetWindowRect(item, &r);
    EXPECT_RECT(r, c.expect.left, c.expect.top, c.expect.right, c.expect.bottom);
  }
  // MoveWindow is SetWindowPos without z-order.
  Log().clear();
  ASSERT_TRUE(MoveWindow(item, 1, 2, 3, 4, TRUE));
  // Throws if the message never came, where indexing an empty vector would be undefined.
  const WINDOWPOS wp = Of(item, WM_WINDOWPOSCHANGED).at(0).pos;
  EXPECT_EQ(wp.x, 1);
  EXPECT_EQ(wp.cy, 4);
  EXPECT_TRUE(wp.flags & SWP_NOZORDER);
  // The default processing of WM_WINDOWPOSCHANGED reports WM_SIZE and WM_MOVE.
  EXPECT_EQ(Of(item, WM_SIZE).at(0).lParam, MAKELPARAM(3, 4));
  EXPECT_EQ(Of(item, WM_MOVE).at(0).lParam, MAKELPARAM(1, 2));
  EXPECT_FALSE(SetWindowPos(reinterpret_cast<HWND>(0x4444), nullptr, 0, 0, 0, 0, 0));
}

TEST_F(WindowTest, ZOrderDecidesTheWindowUnderAPoint) {
  HWND a = Make(nullptr, 0, 0, 100, 100);
  HWND b = Make(nullptr, 50, 50, 100, 100);
  // The windows overlap from 50 to 100 both ways, and the one made later lies on top.
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), b);
  // The two flags make the zeros for place and size meaningless, so only the order changes.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), a);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), b);
  // A topmost window stays above windows brought to the top later.
  HWND t = Make(nullptr, 55, 55, 10, 10, WS_VISIBLE, WS_EX_TOPMOST);
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), t);
  // Hidden and disabled windows take no point.
  ShowWindow(t, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), b);
  EnableWindow(b, FALSE);
  // The window at the bottom is visible, enabled and also covers (60, 60), but it is not returned:
  // a disabled window takes no point itself and still hides what lies below it.
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), nullptr);
}

TEST_F(WindowTest, ShowWindowReportsAndNotifiesChangesOnly) {
  HWND w = Make(nullptr, 0, 0, 10, 10, 0);
  Log().clear();
  // The answer tells whether the window was visible before, not whether the call worked, so the
  // first showing answers FALSE.
  EXPECT_FALSE(ShowWindow(w, SW_SHOWNORMAL));
  EXPECT_TRUE(ShowWindow(w, SW_SHOW));  // already visible: nothing sent
  std::vector<Logged> shows = Of(w, WM_SHOWWINDOW);
  // One message from two calls, because the second found the window already shown.
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_TRUE(Of(w, WM_WINDOWPOSCHANGED).at(0).pos.flags & SWP_SHOWWINDOW);
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(WindowTest, DestroyTellsTheWindowThenItsChildren) {
  HWND top = Make(nullptr, 0, 0, 100, 100);
  HWND child = Make(top, 0, 0, 10, 10);
  HWND grandchild = Make(child, 0, 0, 5, 5);
  HWND sibling = Make(top, 20, 0, 10, 10);
  bool childAliveDuringParentDestroy = false;
  // Returning false lets the default processing follow, so the handler only watches. It captures
  // locals by reference, which is why the fixture removes handlers before it destroys windows.
  Handlers()[top] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_DESTROY) childAliveDuringParentDestroy = IsWindow(child) != FALSE;
    return false;
  };
  Log().clear();
  // Still in the queue when its window is destroyed, to be looked for at the end of the test.
  PostMessageW(child, WM_USER, 0, 0);
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<HWND> order;
  for (const Logged& l : Log())
    if (l.msg == WM_DESTROY) order.push_back(l.hwnd);
  // Each window comes before its children, and a child's whole subtree before the next sibling, so
  // the grandchild precedes the sibling.
  EXPECT_EQ(order, (std::vector<HWND>{top, child, grandchild, sibling}));
  EXPECT_TRUE(childAliveDuringParentDestroy);
  for (HWND h : {top, child, grandchild, sibling}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(top));
  // Messages posted to a destroyed window are dropped.
  Log().clear();
  selenodia::automation::PumpUntilIdle();
  EXPECT_TRUE(Log().empty());
}

TEST_F(WindowTest, WindowLongs) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  // The answer is the previous value, and the extra bytes of a new window start at 0.
  EXPECT_EQ(SetWindowLongW(w, DWL_MSGRESULT, 1234), 0);
  EXPECT_EQ(GetWindowLongW(w, DWL_MSGRESULT), 1234);
  EXPECT_EQ(SetWindowLongW(w, DWL_MSGRESULT, -5), 1234);
  EXPECT_EQ(GetWindowLongW(w, DWL_MSGRESULT), -5);
  EXPECT_EQ(GetWindowLongW(w, DWL_USER), 0);
  // The extra bytes end where the class said.
  EXPECT_EQ(SetWindowLongW(w, DLGWINDOWEXTRA - 4, 7), 0);
  EXPECT_EQ(GetWindowLongW(w, DLGWINDOWEXTRA - 4), 7);
  // 0 is also a valid previous value, so only the last error can tell a failure from a success,
  // and it has to be cleared first.
  SetLastError(0);
  EXPECT_EQ(SetWindowLongW(w, DLGWINDOWEXTRA - 3, 7), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A pointer survives GWL_USERDATA through the pointer-sized calls.
  int anchor = 0;
  SetWindowLongPtrW(w, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&anchor));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrW(w, GWL_USERDATA)), &anchor);
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(GetWindowLongPtrW(w, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&LoggingProc));
  SetWindowTextW(w, u"Title");
  WCHAR text[4];
  // The size of 4 includes the terminating zero, so three characters are copied and counted, while
  // the length call below still reports all 5.
  EXPECT_EQ(GetWindowTextW(w, text, 4), 3);
  EXPECT_EQ(std::u16string(text), u"Tit");
  EXPECT_EQ(GetWindowTextLengthW(w), 5);
}

TEST_F(WindowTest, RegisteredMessages) {
  UINT a = RegisterWindowMessageW(u"SH_UIMETRIC_CHANGE");
  // Registered messages have the range from 0xC000 to 0xFFFF to themselves, away from the numbers
  // based on WM_USER.
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  // Names are compared without case, so both spellings share one number.
  EXPECT_EQ(RegisterWindowMessageW(u"sh_uimetric_change"), a);
  UINT b = RegisterWindowMessageW(u"Another");
  EXPECT_NE(b, a);
  EXPECT_GE(b, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
  EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
}

TEST_F(WindowTest, ScreenMetricsFollowTheDeviceSettings) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
  selenodia::device::SetSetting("screen", "640x480");
  // The new size is read only after the reload, and the desktop window must have taken it on as
  // well.
  selenodia::screen::Reload();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
  RECT r;
  GetWindowRect(GetDesktopWindow(), &r);
  EXPECT_RECT(r, 0, 0, 640, 480);
  EXPECT_EQ(GetParent(GetDesktopWindow()), nullptr);
  // The desktop belongs to the system, so the call is refused.
  EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
}

}  // namespace
