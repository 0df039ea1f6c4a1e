// The desktop window across the processes of a device: what is sent or
// posted to it reaches the process that serves it, with the answer coming
// back; without a server the own desktop answers; a server that does not
// answer makes SendMessageTimeoutW fail after its time-out on the device
// clock; one server a device, and one that died is replaced; a message box
// asked of the server is answered there, or not at all when it ends first.
// Sleep follows the device clock.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "device_process.h"
#include "selenodia/desktop.h"
#include "user_test_support.h"

namespace usertest {
namespace {

namespace clock = selenodia::clock;
namespace desktop = selenodia::desktop;
namespace automation = selenodia::automation;
using selenodia::test::DeviceProcess;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DesktopTest : public WindowTest {
 protected:
  void TearDown() override {
    automation::SetSleeper(nullptr);
    desktop::StopServing();
    WindowTest::TearDown();
  }
  // A peer process serving the desktop of this test's device.
  std::unique_ptr<DeviceProcess> Peer(const char* mode) {
    auto p = std::make_unique<DeviceProcess>(device_.folder(), DESKTOP_PEER, std::vector<std::string>{mode});
    EXPECT_TRUE(p->WaitFor("ready"));
    return p;
  }
  // The WM_WININICHANGE wParams that `hwnd` received.
  std::vector<WPARAM> Changes(HWND hwnd) const {
    std::vector<WPARAM> out;
    for (const Logged& l : Of(hwnd, WM_WININICHANGE)) out.push_back(l.wParam);
    return out;
  }
};

TEST_F(DesktopTest, WithoutAServerTheOwnDesktopAnswersAtOnce) {
  HWND own = Make(nullptr, 0, 0, 10, 10);
  EXPECT_FALSE(desktop::ServedElsewhere());
  DWORD_PTR result = 99;
  EXPECT_EQ(SendMessageTimeoutW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0, SMTO_NORMAL, 7000, &result), 1);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(Changes(own), std::vector<WPARAM>{0xF2});
  EXPECT_TRUE(PostMessageW(GetDesktopWindow(), WM_WININICHANGE, 0xF3, 0));
  automation::PumpUntilIdle();
  EXPECT_EQ(Changes(own), (std::vector<WPARAM>{0xF2, 0xF3}));
}

TEST_F(DesktopTest, SentAndPostedMessagesReachTheServingProcess) {
  HWND own = Make(nullptr, 0, 0, 10, 10);
  auto peer = Peer("serve");
  EXPECT_TRUE(desktop::ServedElsewhere());
  EXPECT_FALSE(desktop::Serving());
  DWORD_PTR result = 99;
  EXPECT_EQ(SendMessageTimeoutW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0, SMTO_NORMAL, 7000, &result), 1);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(SendMessageTimeoutW(GetDesktopWindow(), WM_WININICHANGE, 0x10, reinterpret_cast<LPARAM>(u"intl"),
                                SMTO_NORMAL, 7000, &result),
            1);
  // The answer of the serving desktop comes back.
  EXPECT_EQ(SendMessageW(GetDesktopWindow(), WM_APP, 3, 21), 42);
  EXPECT_TRUE(PostMessageW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0));
  EXPECT_TRUE(PostMessageW(GetDesktopWindow(), WM_APP, 4, 5));
  automation::PumpUntilIdle();
  EXPECT_THAT(Changes(own), IsEmpty());  // none of it stayed in this process

  EXPECT_EQ(peer->Finish(), 0);
  std::vector<std::string> seen = peer->Rest();
  // Posted messages are handled in order, after what was sent.
  EXPECT_THAT(seen, ElementsAre("sent 0x1a 0xf2", "sent 0x1a 0x10 intl", "sent 0x8000 0x3", "posted 0x1a 0xf2",
                                "posted 0x8000 0x4"));
}

TEST_F(DesktopTest, ADeviceFolderTooLongForASocketAddressWorksToo) {
  std::filesystem::path deep = device_.folder() / std::string(60, 'd') / std::string(60, 'e');
  selenodia::device::Use(deep);
  ASSERT_GT((deep / "desktop.socket").string().size(), 108u);
  DeviceProcess peer(deep, DESKTOP_PEER, {"serve"});
  ASSERT_TRUE(peer.WaitFor("ready"));
  EXPECT_EQ(SendMessageW(GetDesktopWindow(), WM_APP, 1, 4), 8);
  EXPECT_EQ(peer.Finish(), 0);
  EXPECT_THAT(peer.Rest(), ElementsAre("sent 0x8000 0x1"));
  selenodia::device::Use(device_.folder());
}

TEST_F(DesktopTest, AServerThatDoesNotAnswerTimesOutOnTheDeviceClock) {
  auto peer = Peer("hang");
  long long start = clock::Now();
  std::vector<long long> sleeps;
  automation::SetSleeper([&](long long ms) {
    sleeps.push_back(ms);
    clock::Advance(ms);
  });
  DWORD_PTR result = 0;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0, SMTO_NORMAL, 7000, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  // The whole time-out passed on the device clock, in the sleeper.
  long long slept = 0;
  for (long long ms : sleeps) slept += ms;
  EXPECT_EQ(slept, 7000);
  EXPECT_EQ(clock::Now() - start, 7000 * clock::kTicksPerMillisecond);

  // A fixed clock with nobody passing the time: real time ends the wait.
  automation::SetSleeper(nullptr);
  start = clock::Now();
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0, SMTO_NORMAL, 20, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(clock::Now(), start);

  // A post only waits to be queued, which the server does by itself.
  EXPECT_TRUE(PostMessageW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0));
}

TEST_F(DesktopTest, AMessageBoxAskedOfTheServerIsAnsweredThereOrNotAtAll) {
  int answer = 0;
  EXPECT_FALSE(desktop::AskServer(u"Caption", u"Text?", MB_YESNO, &answer));  // nobody serves
  {
    // Nobody is at the peer's screen: its box takes its default, which comes back.
    auto peer = Peer("serve");
    EXPECT_TRUE(desktop::AskServer(u"Caption", u"Text?", MB_YESNO | MB_DEFBUTTON2, &answer));
    EXPECT_EQ(answer, IDNO);
    EXPECT_TRUE(desktop::AskServer(u"Caption", u"Text?", MB_OKCANCEL, &answer));
    EXPECT_EQ(answer, IDOK);
    EXPECT_THAT(automation::MessageBoxes(), IsEmpty());  // shown there, not here
    EXPECT_EQ(peer->Finish(), 0);
  }
  // A server that ends before it answers leaves the question open.
  auto peer = Peer("hang");
  std::thread ends([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peer->Kill();
  });
  answer = 0;
  EXPECT_FALSE(desktop::AskServer(u"Caption", u"Text?", MB_YESNO, &answer));
  EXPECT_EQ(answer, 0);
  ends.join();
}

TEST_F(DesktopTest, OneServerADeviceAndADeadOneIsReplaced) {
  HWND own = Make(nullptr, 0, 0, 10, 10);
  auto peer = Peer("serve");
  std::string error;
  EXPECT_FALSE(desktop::Serve(&error));
  EXPECT_THAT(error, ::testing::HasSubstr("another Today screen"));
  EXPECT_FALSE(desktop::Serving());

  // It dies without cleaning up: its socket stays, nobody listens.
  peer->Kill();
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(device_.folder() / "desktop.socket")));
  EXPECT_FALSE(desktop::ServedElsewhere());
  DWORD_PTR result = 0;
  EXPECT_EQ(SendMessageTimeoutW(GetDesktopWindow(), WM_WININICHANGE, 0xF2, 0, SMTO_NORMAL, 7000, &result), 1);
  EXPECT_EQ(Changes(own), std::vector<WPARAM>{0xF2});

  ASSERT_TRUE(desktop::Serve(&error)) << error;
  EXPECT_TRUE(desktop::Serving());
  // Serving, this process's messages to the desktop stay here.
  EXPECT_EQ(SendMessageTimeoutW(GetDesktopWindow(), WM_WININICHANGE, 0xF4, 0, SMTO_NORMAL, 7000, &result), 1);
  EXPECT_EQ(Changes(own), (std::vector<WPARAM>{0xF2, 0xF4}));
  // Another process cannot serve it now.
  DeviceProcess second(device_.folder(), DESKTOP_PEER, {"serve"});
  std::string line;
  ASSERT_TRUE(second.ReadLine(&line));
  EXPECT_EQ(line, "cannot serve: another Today screen is running on this device");
  EXPECT_EQ(second.Finish(), 1);
  desktop::StopServing();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(device_.folder() / "desktop.socket")));
}

TEST_F(DesktopTest, SleepPassesDeviceTime) {
  // A fixed clock moves on instead of waiting.
  long long start = clock::Now();
  Sleep(1000);
  EXPECT_EQ(clock::Now() - start, 1000 * clock::kTicksPerMillisecond);
  // A test's sleeper passes it when there is one.
  std::vector<long long> sleeps;
  automation::SetSleeper([&](long long ms) { sleeps.push_back(ms); });
  Sleep(250);
  EXPECT_EQ(sleeps, std::vector<long long>{250});
  EXPECT_EQ(clock::Now() - start, 1000 * clock::kTicksPerMillisecond);
}

}  // namespace
}  // namespace usertest
