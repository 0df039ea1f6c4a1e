// The default item in the real Today host, as the user sees it: a
// Japanese device in Tokyo on 2010-01-01 at 12:00 local time, at 240x320
// and 96 dpi, at 480x640 and 192 dpi (with the skin drawn for that
// resolution), and selected; a US English device at the same instant and
// place, with its context menu and its question before an action; and a
// device in Sydney on the evening of a waxing crescent with each
// MoonOrientation. Each screen is compared pixel for pixel with the
// committed picture in data/.
//
// SELENODIA_UPDATE_REFERENCE=1 makes the test write the pictures it takes
// into data/ instead of comparing (see data/README).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "host.h"
#include "installed_item.h"
#include "item_harness.h"
#include "selenodia/automation.h"
#include "reference_picture.h"
#include "selenodia/screen.h"
#include "settings.h"

namespace fs = std::filesystem;

namespace {

// What the screen shows when it is taken.
enum class Scene {
  Item,      // the item alone
  Selected,  // the item selected
  Menu,      // its context menu, after a tap and hold
  Question,  // the question before slot 1 runs, after the action key
};

/* Where and when a device is: its clock, time zone and locale, and the
 * observer's settings (none: the item's default place, Tokyo). */
struct Place {
  const char* clock;
  const char* tz;
  const char* locale;
  bool located;
  double latitude, longitude;
};

const Place kTokyo = {"2010-01-01T12:00:00+09:00", "Asia/Tokyo", "ja-JP", false, 0, 0};
const Place kTokyoEnglish = {"2010-01-01T12:00:00+09:00", "Asia/Tokyo", "en-US", false, 0, 0};
// 20:30 local time, the Moon three days old low in the west.
const Place kSydney = {"2010-01-18T20:30:00+11:00", "Australia/Sydney", "en-AU", true, -33.8688, 151.2093};

struct Shot {
  const char* screen;
  const char* dpi;
  int skinDpi;
  Scene scene;
  const char* file;
  const Place* place = &kTokyo;
  int moonOrientation = -1;  // -1: not set
};

void PrintTo(const Shot& shot, std::ostream* out) { *out << shot.file; }

class ItemScreenshot : public ::testing::TestWithParam<Shot> {};

TEST_P(ItemScreenshot, MatchesTheReference) {
  const Shot& shot = GetParam();
  itemtest::Device device(shot.place->clock);
  device.Set("depth", "16");
  device.Set("screen", shot.screen);
  device.Set("dpi", shot.dpi);
  device.Set("tz", shot.place->tz);
  device.Set("locale", shot.place->locale);
  itemtest::InstallItem(device, shot.skinDpi);
  if (shot.place->located) {
    itemtest::SetItemSetting(TEXT("Latitude"), static_cast<DWORD>(EncodeLocation(shot.place->latitude)));
    itemtest::SetItemSetting(TEXT("Longitude"), static_cast<DWORD>(EncodeLocation(shot.place->longitude)));
  }
  if (shot.moonOrientation >= 0) itemtest::SetItemSetting(kMoonOrientationValue, DWORD(shot.moonOrientation));
  if (shot.scene == Scene::Menu || shot.scene == Scene::Question) {
    // Slot 1 as the options write it on this device, asking first.
    HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    WriteString(key, TEXT("ActionFile"), TEXT("\\Windows\\clock.exe"));
    WriteString(key, TEXT("ActionName"), TEXT("Clock and Alarms"));
    WriteDword(key, TEXT("ActionConfirm"), 1);
    CloseKey(key);
  }

  selenodia::today::Host host;
  ASSERT_TRUE(host.Start(nullptr));
  ASSERT_TRUE(host.Settle());
  ASSERT_EQ(host.ItemCount(), 1u);

  const fs::path reference = fs::path(SELENODIA_ITEM_TEST_DATA) / shot.file;
  const fs::path taken = selenodia::test::ShotPath(reference, device.folder());
  std::string error;
  bool shown = false;
  // A menu or message box is taken while it waits for its answer; it then
  // goes as by default (the menu dismissed, the question cancelled).
  selenodia::automation::OnModalShown([&](HWND) {
    shown = selenodia::screen::Screenshot(taken, &error);
  });
  switch (shot.scene) {
    case Scene::Item:
      break;
    case Scene::Selected:
      selenodia::automation::Key(VK_DOWN);
      ASSERT_TRUE(host.Settle());
      ASSERT_EQ(host.Selected(), 0);
      break;
    case Scene::Menu: {
      RECT item = {};
      GetWindowRect(host.Item(0).hwndCustom, &item);
      selenodia::automation::Hold((item.left + item.right) / 2, (item.top + item.bottom) / 2);
      break;
    }
    case Scene::Question:
      selenodia::automation::Key(VK_DOWN);
      selenodia::automation::Key(VK_RETURN);
      break;
  }
  if (shot.scene == Scene::Item || shot.scene == Scene::Selected) shown = selenodia::screen::Screenshot(taken, &error);
  selenodia::automation::OnModalShown(nullptr);
  ASSERT_TRUE(shown) << error;
  host.Stop();
  EXPECT_EQ(selenodia::test::DifferenceFromReference(taken, reference), "");
}

std::string ShotName(const ::testing::TestParamInfo<Shot>& info) {
  std::string name = info.param.file;
  name = name.substr(0, name.find('.'));
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(
    DefaultItem, ItemScreenshot,
    ::testing::Values(Shot{"240x320", "96", 96, Scene::Item, "item-240x320-96dpi.png"},
                      Shot{"480x640", "192", 192, Scene::Item, "item-480x640-192dpi.png"},
                      Shot{"240x320", "96", 96, Scene::Selected, "item-240x320-96dpi-selected.png"},
                      Shot{"240x320", "96", 96, Scene::Item, "item-en-US-240x320-96dpi.png", &kTokyoEnglish},
                      Shot{"240x320", "96", 96, Scene::Menu, "menu-en-US-240x320-96dpi.png", &kTokyoEnglish},
                      Shot{"240x320", "96", 96, Scene::Question, "question-en-US-240x320-96dpi.png", &kTokyoEnglish}),
    ShotName);

INSTANTIATE_TEST_SUITE_P(
    SydneyMoon, ItemScreenshot,
    ::testing::Values(Shot{"480x640", "192", 192, Scene::Item, "moon-sydney-north-up.png", &kSydney, 0},
                      Shot{"480x640", "192", 192, Scene::Item, "moon-sydney-by-hemisphere.png", &kSydney, 1},
                      Shot{"480x640", "192", 192, Scene::Item, "moon-sydney-as-seen.png", &kSydney, 2}),
    ShotName);

}  // namespace
