// The Today screen's menu bar: its two soft keys labelled in the device's
// language, the left one opening the Today settings, the right one the
// menu of the device's commands, each of which does what it says, by key
// and by tap alike; the clock it starts follows a turned screen.
#include <functional>

#include "selenodia/automation.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "settings.h"
#include "shell/shell.h"
#include "today_test_support.h"

namespace {

using namespace todaytest;
using selenodia::today::Host;
namespace automation = selenodia::automation;

class SoftKeyTest : public TodayTest {
 protected:
  void StartHost() {
    selenodia::screen::Reload();
    ASSERT_TRUE(host.Start(nullptr));
    host.Settle();
    automation::ClearRecords();
  }

  /* The right soft key's menu as it shows (dismissed at once). */
  automation::MenuRecord RightMenu() {
    automation::DismissNextMenu();
    automation::Key(VK_TSOFT2);
    std::vector<automation::MenuRecord> menus = automation::Menus();
    return menus.empty() ? automation::MenuRecord{} : menus.back();
  }

  /* The command of the right menu's item with this text; 0 when none. */
  unsigned CommandOf(const std::u16string& text) {
    for (const automation::MenuItemRecord& item : RightMenu().items)
      if (item.text == text) return item.command;
    return 0;
  }

  /* A tap in the middle of the menu bar's left or right half. */
  void TapSoftKey(int key) {
    RECT bar{};
    GetWindowRect(host.MenuBar(), &bar);
    int half = (bar.right - bar.left) / 2;
    automation::Tap(bar.left + half / 2 + key * half, (bar.top + bar.bottom) / 2);
  }

  Host host;
};

TEST_F(SoftKeyTest, TheSoftKeysAndTheMenuSpeakTheDevicesLanguage) {
  struct Case {
    const char* locale;
    std::u16string left, right;
    std::vector<std::u16string> menu;
  } cases[] = {
      {"ja-JP", u"設定", u"メニュー", {u"時計", u"画面の回転", u"スクリーンショット", u"", u"Today の設定"}},
      {"en-US", u"Settings", u"Menu", {u"Clock", u"Rotate screen", u"Screenshot", u"", u"Today settings"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    selenodia::device::SetSetting("locale", c.locale);
    StartHost();
    EXPECT_EQ(selenodia::shell::SoftKeyLabel(host.MenuBar(), 0), c.left);
    EXPECT_EQ(selenodia::shell::SoftKeyLabel(host.MenuBar(), 1), c.right);
    EXPECT_EQ(selenodia::today::TodaySoftKeys().left, c.left);
    EXPECT_EQ(selenodia::today::TodaySoftKeys().right, c.right);
    automation::MenuRecord menu = RightMenu();
    std::vector<std::u16string> texts;
    for (const automation::MenuItemRecord& item : menu.items) texts.push_back(item.text);
    EXPECT_EQ(texts, c.menu);
    // Opened from the right soft key, the menu stands on the bar's right end.
    RECT bar{};
    GetWindowRect(host.MenuBar(), &bar);
    EXPECT_EQ(menu.at.x, bar.right);
    EXPECT_EQ(menu.at.y, bar.top);
    host.Stop();
  }
}

TEST_F(SoftKeyTest, EachSoftKeyAndCommandDoesWhatItSays) {
  AddItem("A", {{"Height", 30}});  // a row for the settings screen to show
  StartHost();
  int shots = 0;
  host.SetScreenshotTaker([&] { ++shots; });
  // The right menu's item with this text, the menu opened by the key or
  // by a tap.
  auto fromMenu = [&](std::u16string text, bool tap) {
    return std::function<void()>([this, text, tap] {
      automation::ChooseNextMenuCommand(CommandOf(text));
      if (tap) TapSoftKey(1);
      else automation::Key(VK_TSOFT2);
    });
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* effect;  // "settings", "clock", "rotate", "shot"
  } cases[] = {
      {"the left soft key", [] { automation::Key(VK_TSOFT1); }, "settings"},
      {"a tap on the left soft key", [&] { TapSoftKey(0); }, "settings"},
      {"Today settings in the menu", fromMenu(u"Today の設定", false), "settings"},
      {"Clock, the menu opened with a tap", fromMenu(u"時計", true), "clock"},
      {"Rotate screen", fromMenu(u"画面の回転", false), "rotate"},
      {"Screenshot", fromMenu(u"スクリーンショット", false), "shot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int width = selenodia::screen::Width();
    int shotsBefore = shots;
    bool settingsShown = false;
    automation::QueueModalStep([&] {
      HWND dialog = automation::ActiveDialog();
      settingsShown = dialog && GetDlgItem(dialog, selenodia::today::kSettingsCheck) != nullptr;
      automation::PressCancel();
    });
    automation::ClearRecords();
    c.act();
    host.Settle();
    std::string effect = c.effect;
    EXPECT_EQ(settingsShown, effect == "settings");
    if (!settingsShown) automation::ClearAnswers();
    std::vector<automation::StartRecord> starts = automation::Starts();
    EXPECT_EQ(starts.size(), effect == "clock" ? 1u : 0u);
    if (effect == "clock" && !starts.empty()) {
      EXPECT_EQ(starts[0].file, u"\\Windows\\clock.exe");
      EXPECT_EQ(starts[0].outcome, automation::StartOutcome::BuiltIn);
      SendMessageW(starts[0].window, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(selenodia::screen::Width() != width, effect == "rotate");
    EXPECT_EQ(shots - shotsBefore, effect == "shot" ? 1 : 0);
    EXPECT_FALSE(automation::ActiveDialog());
  }
}

TEST_F(SoftKeyTest, ScreenshotIsGrayedWithoutAFrontEndToTakeIt) {
  StartHost();
  auto grayed = [&] {
    for (const automation::MenuItemRecord& item : RightMenu().items)
      if (item.text == u"スクリーンショット") return (item.flags & MF_GRAYED) != 0;
    return false;
  };
  EXPECT_TRUE(grayed());
  host.SetScreenshotTaker([] {});
  EXPECT_FALSE(grayed());
}

// The clock, started from the menu, covers the screen and keeps covering
// it when the screen turns.
TEST_F(SoftKeyTest, TheClockFollowsTheScreenWhenItTurns) {
  StartHost();
  automation::ChooseNextMenuCommand(CommandOf(u"時計"));
  automation::Key(VK_TSOFT2);
  std::vector<automation::StartRecord> starts = automation::Starts();
  ASSERT_EQ(starts.size(), 1u);
  HWND clock = starts[0].window;
  ASSERT_TRUE(IsWindow(clock));
  selenodia::today::RotateScreen();
  host.Settle();
  RECT r{};
  GetWindowRect(clock, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 240);
  SendMessageW(clock, WM_CLOSE, 0, 0);
}

}  // namespace
