// FindWindowW over the top-level windows, and SendNotifyMessageW: at once
// for this thread's windows, through the queue for another thread's.
#include "user_test_support.h"

#include <future>
#include <thread>

namespace {

using namespace usertest;

// The first test builds a small stack of windows that share classes and titles, so that each
// search has a definite winner. The second sends notifications to a window of this thread, to one
// of another thread, to a bad handle and to all top-level windows, and reads the fixture's log to
// see which were delivered. Promises put the two threads in a fixed order, so the outcome does not
// depend on timing.
class FindTest : public WindowTest {};

TEST_F(FindTest, FindWindowMatchesClassAndTitleFromTheTop) {
  HWND below = Make(nullptr, 0, 0, 10, 10);
  HWND above = Make(nullptr, 0, 0, 10, 10);
  HWND child = Make(above, 0, 0, 5, 5);
  SetWindowTextW(below, u"Moon");
  SetWindowTextW(above, u"Sun");
  SetWindowTextW(child, u"Star");
  WNDCLASSW wc{};
  wc.lpfnWndProc = LoggingProc;
  wc.lpszClassName = u"FindTestOther";
  const ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(atom, 0);
  // Created last, so the order from the top is other, above, below. That is why "MOON" alone finds
  // this window, while the same title together with kClass finds the lower one.
  HWND other = CreateWindowExW(0, u"FindTestOther", u"Moon", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  const struct {
    const char* what;
    const WCHAR* cls;
    const WCHAR* title;
    HWND found;
  } cases[] = {
      {"the class: the window on top", kClass, nullptr, above},
      {"the class in another case", u"usertestwindow", nullptr, above},
      {"the class by its atom", reinterpret_cast<const WCHAR*>(static_cast<uintptr_t>(atom)), nullptr, other},
      {"a title in another case, from the top", nullptr, u"MOON", other},
      {"a title and a class", kClass, u"moon", below},
      {"both must match", kClass, u"Moo", nullptr},
      {"no such class", u"NoSuchClass", nullptr, nullptr},
      {"children are not looked at", nullptr, u"Star", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindWindowW(c.cls, c.title), c.found);
  }
  // This window was not created through Make, so the fixture does not know it; it has to go before
  // its class can be unregistered.
  DestroyWindow(other);
  UnregisterClassW(u"FindTestOther", nullptr);
  DestroyWindow(above);
  EXPECT_EQ(FindWindowW(kClass, nullptr), below);
}

TEST_F(FindTest, SendNotifyMessageDoesNotWaitForAnotherThread) {
  HWND own = Make(nullptr, 0, 0, 10, 10);
  Drain();
  ASSERT_TRUE(SendNotifyMessageW(own, WM_USER + 1, 2, 3));
  ASSERT_EQ(Of(own, WM_USER + 1).size(), 1u) << "this thread's window has it before the call returns";
  EXPECT_EQ(Of(own, WM_USER + 1)[0].lParam, 3);

  std::promise<HWND> made;
  std::promise<void> sent;
  std::promise<MSG> seen;
  std::thread other([&] {
    HWND w = CreateWindowExW(0, kClass, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    made.set_value(w);
    // Keeps the other thread from handling messages until the send has returned. A send that
    // waited for an answer would hang here.
    sent.get_future().wait();
    MSG msg{};
    // Taken from the queue but not dispatched, so the window procedure is never called for it and
    // the log has no entry.
    PeekMessageW(&msg, w, WM_USER + 1, WM_USER + 1, PM_REMOVE);
    seen.set_value(msg);
    DestroyWindow(w);
  });
  HWND theirs = made.get_future().get();
  ASSERT_TRUE(SendNotifyMessageW(theirs, WM_USER + 1, 4, 5));  // returns while the other thread waits
  sent.set_value();
  const MSG msg = seen.get_future().get();
  // The other thread's DestroyWindow also writes to the shared log, so the log is read only after
  // the join.
  other.join();
  EXPECT_EQ(msg.hwnd, theirs);
  EXPECT_EQ(msg.wParam, 4u);
  EXPECT_EQ(Of(theirs, WM_USER + 1).size(), 0u) << "not called on this thread";

  SetLastError(0);
  EXPECT_FALSE(SendNotifyMessageW(reinterpret_cast<HWND>(0x4321), WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  Log().clear();
  ASSERT_TRUE(SendNotifyMessageW(HWND_BROADCAST, WM_USER + 2, 0, 0));
  EXPECT_EQ(Of(own, WM_USER + 2).size(), 1u);
}

}  // namespace
