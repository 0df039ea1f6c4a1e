// The message queue: sent and posted messages, their order against input
// and paints, WM_QUIT, filters, registry and clock notifications, the
// desktop's settings broadcast, and input routing.
#include "user_test_support.h"

#include <regext.h>

namespace {

using namespace usertest;
namespace automation = selenodia::automation;

// Feeds the queue from posts, synthetic input, invalidations, registry writes and a stepped clock,
// then reads the order and the targets back from LoggingProc's log. Press, MoveTo and Release just
// queue input, and posted messages wait too, so these tests pump or fetch before they look. Tap,
// Key, Type and AdvanceClock have delivered their messages by the time they return. Drain after
// setup keeps creation, focus and first paint messages out of the comparisons.
class QueueTest : public WindowTest {};

TEST_F(QueueTest, SentMessagesRunAtOncePostedOnesWait) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  Drain();
  // LoggingProc logs the message before it asks the handler, so WM_USER appears in the log
  // although it is answered here.
  Handlers()[w] = [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
    if (m != WM_USER) return false;
    *r = static_cast<LRESULT>(wp * 2);
    return true;
  };
  EXPECT_EQ(SendMessageW(w, WM_USER, 21, 0), 42);
  EXPECT_EQ(Of(w, WM_USER).size(), 1u);
  DWORD_PTR result = 0;
  // The return value tells whether the message was delivered; the reply itself, 5 * 2 = 10, comes
  // back through result.
  EXPECT_TRUE(SendMessageTimeoutW(w, WM_USER, 5, 0, SMTO_NORMAL, 7000, &result));
  EXPECT_EQ(result, 10u);
  EXPECT_FALSE(SendMessageTimeoutW(reinterpret_cast<HWND>(0x9999), WM_USER, 5, 0, SMTO_NORMAL, 10, &result));

  Log().clear();
  ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 1, 0));
  ASSERT_TRUE(PostMessageW(w, WM_USER + 2, 2, 0));
  // The log is still empty because posting just queues; the pump below dispatches both in the
  // order they were posted.
  EXPECT_TRUE(Log().empty());
  automation::PumpUntilIdle();
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x9999), WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(QueueTest, PostedBeforeInputBeforePaint) {
  HWND w = Make(nullptr, 0, 0, 100, 100);
  Drain();
  // The sources are deliberately mixed: paint, press, post, release, post. Posted messages come
  // out first, then input, then the paint, and within each kind the original order is kept.
  InvalidateRect(w, nullptr, FALSE);
  automation::Press(10, 10);
  PostMessageW(w, WM_USER, 0, 0);
  automation::Release(10, 10);
  PostMessageW(w, WM_USER + 1, 0, 0);
  automation::PumpUntilIdle();
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT}));
}

TEST_F(QueueTest, PaintComesOnlyWhenNothingIsPosted) {
  HWND w = Make(nullptr, 0, 0, 100, 100);
  Drain();
  // A message posted while painting is handled before the next paint.
  int paints = 0;
  Handlers()[w] = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    Log().push_back(Logged{h, m, 0, 0});
    // Just the first paint posts and invalidates again; doing so every time would keep the pump
    // busy until its limit. The invalidation comes after EndPaint, so it stands for a new paint
    // and is not cleared by the current one.
    if (++paints == 1) {
      PostMessageW(h, WM_USER, 0, 0);
      InvalidateRect(h, nullptr, FALSE);
    }
    *r = 0;
    return true;
  };
  InvalidateRect(w, nullptr, FALSE);
  automation::PumpUntilIdle();
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_PAINT, WM_USER, WM_PAINT}));
}

TEST_F(QueueTest, QuitEndsGetMessage) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  Drain();
  PostMessageW(w, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  // GetMessageW returns FALSE for WM_QUIT but still fills in msg, with the exit code in wParam.
  // The earlier post was fetched first, so quitting does not overtake it.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  // The pump stops at WM_QUIT and leaves it queued.
  PostQuitMessage(4);
  automation::PumpUntilIdle();
  // PeekMessageW returns TRUE even for WM_QUIT. Removing it here matters, because a queued quit
  // would also stop the pump in TearDown.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  // A bad window handle gives -1, which a loop that tests for nonzero would take for a message.
  EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(0x9999), 0, 0), -1);
}

TEST_F(QueueTest, PeekFilters) {
  HWND a = Make(nullptr, 0, 0, 10, 10);
  HWND b = Make(nullptr, 0, 0, 10, 10);
  Drain();
  PostMessageW(a, WM_USER + 5, 0, 0);
  PostMessageW(b, WM_USER + 1, 0, 0);
  PostMessageW(nullptr, WM_USER + 9, 0, 0);  // a thread message
  MSG msg;
  // The window filter passes over the older message for a. PM_NOREMOVE leaves the match queued, so
  // the next call can find it again by its number.
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, b);
  // Two messages are still queued, but neither is for b.
  EXPECT_FALSE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
  // The handle -1 selects messages posted without a window, so the older message for a is skipped
  // again.
  ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 9));
  EXPECT_EQ(msg.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, TranslateMessageMakesCharactersFromKeys) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  // Keys go to the window with the focus. Setting it before Drain keeps the focus messages out of
  // the comparison.
  SetFocus(w);
  Drain();
  automation::Key('A');
  automation::Key(VK_LEFT);  // no character
  // The character is posted while the key-down is being handled, and posted messages go before
  // input, so WM_CHAR lands ahead of WM_KEYUP. Without shift the key 'A' gives a lowercase a.
  std::vector<UINT> expected{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP};
  EXPECT_EQ(MessagesOf(w), expected);
  EXPECT_EQ(Of(w, WM_CHAR).at(0).wParam, static_cast<WPARAM>(u'a'));
  automation::Type(u"é");
  EXPECT_EQ(Of(w, WM_CHAR).back().wParam, static_cast<WPARAM>(u'é'));
}

TEST_F(QueueTest, StylusGoesToTheWindowUnderItInClientCoordinates) {
  HWND top = Make(nullptr, 0, 0, 240, 320);
  HWND item = Make(top, 0, 100, 240, 40);
  Drain();
  automation::Tap(30, 110);
  std::vector<Logged> down = Of(item, WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  // The item starts at 0,100, so the screen point 30,110 is 30,10 in its client area.
  EXPECT_EQ(down[0].lParam, MAKELPARAM(30, 10));
  EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(Of(item, WM_LBUTTONUP).size(), 1u);
  EXPECT_TRUE(Of(top, WM_LBUTTONDOWN).empty());

  // A stroke stays with the window it started in.
  Log().clear();
  automation::Press(30, 110);
  automation::MoveTo(30, 200);
  automation::Release(30, 200);
  automation::PumpUntilIdle();
  EXPECT_EQ(MessagesOf(item), (std::vector<UINT>{WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
  // The release at screen row 200 is below the item, which ends at 140, yet it is still delivered
  // there, with 200-100=100 as the client row.
  EXPECT_EQ(Of(item, WM_LBUTTONUP).at(0).lParam, MAKELPARAM(30, 100));
  EXPECT_TRUE(MessagesOf(top).empty());

  // A tap where no window is does nothing.
  DestroyWindow(top);
  Log().clear();
  automation::Tap(30, 110);
  EXPECT_TRUE(Log().empty());
}

TEST_F(QueueTest, RegistryNotificationsArriveAsPostedMessages) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  Drain();
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\UserTest", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  HREGNOTIFY n = nullptr;
  // The 99 comes back as wParam to tell registrations apart, and the new DWORD value arrives as
  // lParam.
  ASSERT_EQ(RegistryNotifyWindow(key, u"", u"Value", w, WM_USER + 7, 99, nullptr, &n), S_OK);
  DWORD v = 5;
  ASSERT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v), ERROR_SUCCESS);
  automation::PumpUntilIdle();
  std::vector<Logged> got = Of(w, WM_USER + 7);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, 99u);
  EXPECT_EQ(got[0].lParam, 5);

  // After the window is destroyed its registration falls silent.
  DestroyWindow(w);
  Log().clear();
  // The value must really change, or silence would prove nothing about the registration.
  v = 6;
  RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v);
  automation::PumpUntilIdle();
  EXPECT_TRUE(Log().empty());
  // The window's end silences the registration, but the handle is still closed here by the test.
  RegistryCloseNotification(n);
  RegCloseKey(key);
}

TEST_F(QueueTest, TheClocksNewMinuteReachesTheWatchingWindow) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  HREGNOTIFY n = nullptr;
  ASSERT_EQ(RegistryNotifyWindow(key, u"", u"Time", w, WM_USER, 0, nullptr, &n), S_OK);
  // The fixture fixes the clock at 00:00:00, the starting point for the times below.
  Drain();
  automation::AdvanceClock(30 * 1000);  // 00:00:30, same minute
  EXPECT_TRUE(Of(w, WM_USER).empty());
  automation::AdvanceClock(40 * 1000);  // 00:01:10
  EXPECT_EQ(Of(w, WM_USER).size(), 1u);
  // From 00:01:10 to 00:06:10 five minute marks pass, yet the count rises by one, from 1 to 2.
  automation::AdvanceClock(5 * 60 * 1000);  // several minutes at once: one write
  EXPECT_EQ(Of(w, WM_USER).size(), 2u);
  RegistryCloseNotification(n);
  RegCloseKey(key);
}

TEST_F(QueueTest, SettingsChangeToTheDesktopReachesTopLevelWindows) {
  HWND host = Make(nullptr, 0, 0, 240, 320);
  HWND child = Make(host, 0, 0, 10, 10);
  Drain();
  DWORD_PTR result = 1;
  // Sending to the desktop reaches the top-level window before the call returns, while its child
  // gets nothing. The posted form further down waits for the pump.
  EXPECT_TRUE(SendMessageTimeoutW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0, SMTO_NORMAL, 7000, &result));
  ASSERT_EQ(Of(host, WM_WININICHANGE).size(), 1u);
  EXPECT_EQ(Of(host, WM_WININICHANGE)[0].wParam, 0xF2u);
  EXPECT_TRUE(Of(child, WM_WININICHANGE).empty());
  Log().clear();
  EXPECT_TRUE(PostMessageW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0));
  EXPECT_TRUE(Of(host, WM_WININICHANGE).empty());
  automation::PumpUntilIdle();
  EXPECT_EQ(Of(host, WM_WININICHANGE).size(), 1u);
}

TEST_F(QueueTest, PumpStopsAtItsLimitForAWindowThatNeverValidates) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  Drain();
  Handlers()[w] = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    *r = 0;
    // Without BeginPaint the update rectangle stays, so WM_PAINT comes up again each time the
    // queue is otherwise empty.
    return m == WM_PAINT;  // answers without BeginPaint
  };
  InvalidateRect(w, nullptr, FALSE);
  // The result is the number of messages handled, so reaching the limit returns the limit itself;
  // once the window is validated it drops to 0.
  EXPECT_EQ(automation::PumpUntilIdle(50), 50u);
  ValidateRect(w, nullptr);
  EXPECT_EQ(automation::PumpUntilIdle(50), 0u);
}

}  // namespace
