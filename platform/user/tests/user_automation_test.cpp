// Driving the device: screenshots of what windows drew, and a waiting
// GetMessageW woken by another thread's post or by the clock's new minute.
#include "user_test_support.h"

#include <aygshell.h>

#include <regext.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "selenodia/png.h"
#include "selenodia/text.h"

namespace {

using namespace usertest;
namespace automation = selenodia::automation;

class AutomationTest : public WindowTest {};

TEST_F(AutomationTest, ScreenshotShowsWhatWindowsDrew) {
  HWND w = Make(nullptr, 10, 20, 30, 40);
  Handlers()[w] = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &ps.rcPaint, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    *r = 0;
    return true;
  };
  automation::PumpUntilIdle();
  std::filesystem::path file = device_.folder() / "shot.png";
  std::string error;
  ASSERT_TRUE(automation::Screenshot(file, &error)) << error;
  selenodia::png::Image image;
  ASSERT_TRUE(selenodia::png::Read(file, &image, &error)) << error;
  ASSERT_EQ(image.width, 240);
  ASSERT_EQ(image.height, 320);
  auto at = [&](int x, int y) { return &image.pixels[(static_cast<size_t>(y) * 240 + x) * 4]; };
  EXPECT_EQ(at(10, 20)[0], 255);
  EXPECT_EQ(at(10, 20)[1], 0);
  EXPECT_EQ(at(39, 59)[0], 255);
  EXPECT_FALSE(at(40, 60)[0] == 255 && at(40, 60)[1] == 0);
  EXPECT_FALSE(automation::Screenshot(device_.folder() / "missing" / "dir" / "x.png", &error));
}

TEST_F(AutomationTest, AnotherThreadsPostWakesGetMessage) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  Drain();
  std::thread poster([w] { PostMessageW(w, WM_USER + 3, 1, 2); });
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  poster.join();
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
}

TEST_F(AutomationTest, TheClocksMinuteWakesGetMessage) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  HREGNOTIFY n = nullptr;
  ASSERT_EQ(RegistryNotifyWindow(key, u"", u"Time", w, WM_USER, 0, nullptr, &n), S_OK);
  Drain();
  std::thread ticker([] { selenodia::clock::Advance(60 * 1000); });
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  ticker.join();
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  RegistryCloseNotification(n);
  RegCloseKey(key);
}

}  // namespace

namespace {

TEST_F(AutomationTest, UiMetricChangeReachesEveryWindowAfterTheScreenIsReread) {
  HWND host = Make(nullptr, 0, 0, 240, 320);
  HWND item = Make(host, 0, 0, 240, 30);
  Drain();
  UINT message = RegisterWindowMessageW(u"SH_UIMETRIC_CHANGE");
  int widthSeen = 0;
  DWORD fontSeen = 0;
  Handlers()[item] = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == message) {
      widthSeen = GetSystemMetrics(SM_CXSCREEN);
      SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &fontSeen, sizeof fontSeen, nullptr);
    }
    return false;
  };
  selenodia::device::SetSetting("screen", "480x640");
  selenodia::device::SetSetting("fontsize", "12");
  automation::ChangeUiMetrics();
  EXPECT_EQ(Of(host, message).size(), 1u);
  EXPECT_EQ(Of(item, message).size(), 1u);
  EXPECT_EQ(widthSeen, 480);
  EXPECT_EQ(fontSeen, 16u);  // 12 points at 96 dpi: the user made the text larger
}

}  // namespace

namespace {

// With a person at the device, a message box waits for input instead of
// answering its default; here the input comes from another thread, as a
// display front end would feed it.
TEST_F(AutomationTest, InteractiveMessageBoxWaitsForInput) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  Drain();
  automation::SetInteractive(true);
  std::thread person;
  automation::OnModalShown([&](HWND) {
    person = std::thread([] {
      automation::KeyDown(VK_TAB);  // from the default No to Yes
      automation::KeyDown(VK_RETURN);
    });
  });
  EXPECT_EQ(MessageBoxW(owner, u"Delete?", u"Selenodia", MB_YESNO | MB_DEFBUTTON2), IDYES);
  person.join();
  EXPECT_FALSE(automation::MessageBoxes().at(0).scripted);
}

TEST_F(AutomationTest, RecordsKeepTheNewestAndTheirWindowsStillFindThem) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  Drain();
  const size_t shown = automation::kMaxRecords + 5;
  for (size_t i = 0; i < shown; ++i) {
    const std::u16string text = selenodia::text::Utf16(std::to_string(i));
    // The last box's answer lands in its record, past the dropped ones.
    if (i + 1 == shown) automation::AnswerNextMessageBox(IDNO);
    MessageBoxW(owner, text.c_str(), u"Selenodia", MB_YESNO);
  }
  const auto boxes = automation::MessageBoxes();
  ASSERT_EQ(automation::kMaxRecords, boxes.size());
  EXPECT_EQ(u"5", boxes.front().text);
  EXPECT_EQ(selenodia::text::Utf16(std::to_string(shown - 1)), boxes.back().text);
  EXPECT_EQ(IDNO, boxes.back().answer);
  EXPECT_TRUE(boxes.back().scripted);
  EXPECT_FALSE(boxes[boxes.size() - 2].scripted);
}

}  // namespace

namespace {

// A front end living on the windows' thread feeds input from the wait hook.
TEST_F(AutomationTest, WaitHookFeedsAWaitingLoop) {
  HWND w = Make(nullptr, 0, 0, 100, 100);
  Drain();
  int calls = 0;
  automation::SetWaitHook(
      [&] {
        if (++calls == 1) {
          automation::Press(10, 10);
          automation::Release(10, 10);
        }
      },
      5);
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  automation::SetWaitHook(nullptr, 0);
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

// A display front end sleeps in its own event wait; a post from another
// thread (the registry's file watch) ends that wait through the waker,
// once however many messages arrive.
TEST_F(AutomationTest, TheWakerEndsASleepersOwnWaitOnce) {
  HWND w = Make(nullptr, 0, 0, 10, 10);
  Drain();
  std::mutex m;
  std::condition_variable cv;
  bool asleep = false, woken = false;
  int wakes = 0;
  automation::SetWaker([&] {
    std::lock_guard lock(m);
    ++wakes;
    woken = true;
    cv.notify_all();
  });
  automation::SetSleeper([&](long long) {
    std::unique_lock lock(m);
    asleep = true;
    cv.notify_all();
    cv.wait(lock, [&] { return woken; });
  });
  std::thread poster([&] {
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return asleep; });
    }
    PostMessageW(w, WM_USER + 7, 0, 0);
    PostMessageW(w, WM_USER + 8, 0, 0);
  });
  MSG msg;
  ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
  poster.join();
  automation::SetSleeper(nullptr);
  automation::SetWaker(nullptr);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 7));
  EXPECT_EQ(wakes, 1);
  // Posts while nobody sleeps call no waker.
  PostMessageW(w, WM_USER + 9, 0, 0);
  EXPECT_EQ(wakes, 1);
}

// A front end inside a waiting loop queues characters and metric changes;
// the loop dispatches them.
TEST_F(AutomationTest, QueuedCharactersAndMetricChangesWaitForTheLoop) {
  HWND w = Make(nullptr, 0, 0, 240, 320);
  Drain();
  SetFocus(w);
  automation::Char(u'\u65E5');
  UINT message = RegisterWindowMessageW(u"SH_UIMETRIC_CHANGE");
  selenodia::device::SetSetting("screen", "320x240");
  automation::PostUiMetricsChange();
  EXPECT_TRUE(Of(w, WM_CHAR).empty());
  EXPECT_TRUE(Of(w, message).empty());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320) << "the screen is read again at once";
  automation::PumpUntilIdle();
  ASSERT_EQ(Of(w, WM_CHAR).size(), 1u);
  EXPECT_EQ(Of(w, WM_CHAR)[0].wParam, 0x65E5u);
  EXPECT_EQ(Of(w, message).size(), 1u);
}

}  // namespace
