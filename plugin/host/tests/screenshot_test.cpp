// The default item in the real Today host, as the user sees it: a
// Japanese device in Tokyo on 2010-01-01 at 12:00 local time, at 240x320
// and 96 dpi, at 480x640 and 192 dpi (with the skin drawn for that
// resolution), and selected; and a US English device at the same instant
// and place, with its context menu and its question before an action.
// Each screen is compared pixel for pixel with the committed picture in
// data/.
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
#include "selenodia/png.h"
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

struct Shot {
  const char* locale;
  const char* screen;
  const char* dpi;
  int skinDpi;
  Scene scene;
  const char* file;
};

void PrintTo(const Shot& shot, std::ostream* out) { *out << shot.file; }

class ItemScreenshot : public ::testing::TestWithParam<Shot> {};

TEST_P(ItemScreenshot, MatchesTheReference) {
  const Shot& shot = GetParam();
  itemtest::Device device("2010-01-01T12:00:00+09:00");
  device.Set("locale", shot.locale);
  device.Set("depth", "16");
  device.Set("screen", shot.screen);
  device.Set("dpi", shot.dpi);
  itemtest::InstallItem(device, shot.skinDpi);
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

  const char* update = std::getenv("SELENODIA_UPDATE_REFERENCE");
  const bool updating = update && std::string(update) == "1";
  const fs::path reference = fs::path(SELENODIA_ITEM_TEST_DATA) / shot.file;
  const fs::path taken = updating ? reference : device.folder() / shot.file;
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
  if (updating) return;

  selenodia::png::Image want;
  selenodia::png::Image got;
  ASSERT_TRUE(selenodia::png::Read(reference, &want, &error)) << error;
  ASSERT_TRUE(selenodia::png::Read(taken, &got, &error)) << error;
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  size_t differing = 0;
  for (size_t i = 0; i + 3 < got.pixels.size(); i += 4) {
    differing += got.pixels[i] != want.pixels[i] || got.pixels[i + 1] != want.pixels[i + 1] ||
                 got.pixels[i + 2] != want.pixels[i + 2];
  }
  if (differing) {
    const fs::path kept = fs::temp_directory_path() / (std::string("actual-") + shot.file);
    fs::copy_file(taken, kept, fs::copy_options::overwrite_existing);
    ADD_FAILURE() << shot.file << ": " << differing << " pixels differ; the picture taken is at " << kept;
  }
}

INSTANTIATE_TEST_SUITE_P(
    DefaultItem, ItemScreenshot,
    ::testing::Values(Shot{"ja-JP", "240x320", "96", 96, Scene::Item, "item-240x320-96dpi.png"},
                      Shot{"ja-JP", "480x640", "192", 192, Scene::Item, "item-480x640-192dpi.png"},
                      Shot{"ja-JP", "240x320", "96", 96, Scene::Selected, "item-240x320-96dpi-selected.png"},
                      Shot{"en-US", "240x320", "96", 96, Scene::Item, "item-en-US-240x320-96dpi.png"},
                      Shot{"en-US", "240x320", "96", 96, Scene::Menu, "menu-en-US-240x320-96dpi.png"},
                      Shot{"en-US", "240x320", "96", 96, Scene::Question, "question-en-US-240x320-96dpi.png"}),
    [](const ::testing::TestParamInfo<Shot>& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

}  // namespace
