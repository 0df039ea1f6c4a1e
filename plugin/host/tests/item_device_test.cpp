// The item's taps, action key and context menu on a device: the real
// Selenodia.dll, with its resources, loaded by the real Today host, driven
// through the device's input and device scripts, checked through the
// records of menus, message boxes and program starts.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host.h"
#include "installed_item.h"
#include "item_harness.h"
#include "script.h"
#include "selenodia/automation.h"
#include "selenodia/programs.h"
#include "selenodia/screen.h"
#include "settings.h"
#include "today_item.h"

namespace {

namespace automation = selenodia::automation;
namespace fs = std::filesystem;

/* A box of screen pixels. */
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  POINT Centre() const { return POINT{(left + right) / 2, (top + bottom) / 2}; }
};

class ItemDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    itemtest::InstallItem(device);
    std::string error;
    ASSERT_TRUE(selenodia::programs::Register(TEXT("\\Windows\\tool.exe"), "/bin/true", &error)) << error;
    ASSERT_TRUE(host.Start(&error)) << error;
    host.Settle();
    ASSERT_EQ(host.ItemCount(), 1u);
    ASSERT_TRUE(IsWindow(host.Item(0).hwndCustom));
    automation::ClearRecords();
  }
  void TearDown() override {
    automation::WaitForStartedPrograms();
    for (const automation::StartRecord& s : automation::Starts())
      if (s.window && IsWindow(s.window)) DestroyWindow(s.window);
    automation::ClearRecords();
    automation::ClearAnswers();
    host.Stop();
  }

  void SetDword(const WCHAR* name, DWORD value) {
    HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    WriteDword(key, name, value);
    CloseKey(key);
  }
  void SetString(const WCHAR* name, const WCHAR* value) {
    HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    WriteString(key, name, value);
    CloseKey(key);
  }

  /* The item window on the screen. */
  RECT ItemRect() {
    RECT r;
    GetWindowRect(host.Item(0).hwndCustom, &r);
    return r;
  }
  /* The box of the item's pixels that `change` changes. */
  template <typename Change>
  Box Changes(Change change) {
    RECT item = ItemRect();
    std::vector<uint32_t> before;
    for (int y = item.top; y < item.bottom; ++y)
      for (int x = item.left; x < item.right; ++x) before.push_back(selenodia::screen::PixelAt(x, y));
    change();
    host.Settle();
    Box box{item.right, item.bottom, item.left, item.top};
    size_t i = 0;
    for (int y = item.top; y < item.bottom; ++y) {
      for (int x = item.left; x < item.right; ++x, ++i) {
        if (selenodia::screen::PixelAt(x, y) == before[i]) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
    return box;
  }
  /* A point of the time view: a minute later only its digits change. */
  POINT TimePoint() {
    Box b = Changes([] { automation::AdvanceClock(60 * 1000); });
    EXPECT_FALSE(b.Empty()) << "the time is not drawn";
    return b.Centre();
  }
  /* A point of the date view: another long-date picture changes only the
   * date's text. */
  POINT DatePoint() {
    Box b = Changes([] { itemtest::SetMachineString(TEXT("nls\\overrides"), TEXT("SLDte"), TEXT("dddd")); });
    EXPECT_FALSE(b.Empty()) << "the date is not drawn";
    return b.Centre();
  }
  std::vector<std::u16string> Started() {
    std::vector<std::u16string> files;
    for (const automation::StartRecord& s : automation::Starts()) files.push_back(s.file);
    return files;
  }

  itemtest::Device device;
  selenodia::today::Host host;
};

TEST_F(ItemDeviceTest, ATapSelectsTheItemUnlessTurnedOff) {
  POINT p = DatePoint();
  SetDword(TEXT("TapSelectEnabled"), 0);
  automation::Tap(p.x, p.y);
  host.Settle();
  EXPECT_EQ(host.Selected(), -1);
  SetDword(TEXT("TapSelectEnabled"), 1);
  automation::Tap(p.x, p.y);
  host.Settle();
  EXPECT_EQ(host.Selected(), 0);
  EXPECT_TRUE(Started().empty());  // no area has an action
}

TEST_F(ItemDeviceTest, TheActionKeyRunsSlotOneAndAsksFirstWhenSet) {
  POINT p = DatePoint();
  automation::Tap(p.x, p.y);  // selects the item
  host.Settle();
  ASSERT_EQ(host.Selected(), 0);
  SetString(TEXT("ActionFile"), TEXT("\\Windows\\tool.exe"));
  SetString(TEXT("ActionName"), TEXT(" 道具 "));
  SetString(TEXT("ActionFile2"), TEXT("\\Windows\\other.exe"));

  automation::Key(VK_RETURN);
  EXPECT_EQ(Started(), std::vector<std::u16string>{TEXT("\\Windows\\tool.exe")});
  EXPECT_TRUE(automation::MessageBoxes().empty());

  SetDword(TEXT("ActionConfirm"), 1);
  struct Case {
    int answer;
    bool runs;
  };
  for (Case c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
    SCOPED_TRACE(c.answer);
    automation::ClearRecords();
    automation::AnswerNextMessageBox(c.answer);
    automation::Key(VK_RETURN);
    std::vector<automation::MessageBoxRecord> boxes = automation::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, TEXT("道具を実行しますか?"));
    EXPECT_EQ(boxes[0].caption, TEXT("Selenodia"));
    EXPECT_EQ(boxes[0].buttons, (std::vector<int>{IDOK, IDCANCEL}));
    EXPECT_EQ(boxes[0].defaultButton, IDCANCEL);
    EXPECT_EQ(boxes[0].owner, host.Item(0).hwndCustom);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<unsigned>(MB_ICONQUESTION));
    EXPECT_EQ(Started(), c.runs ? std::vector<std::u16string>{TEXT("\\Windows\\tool.exe")} : std::vector<std::u16string>{});
  }
}

TEST_F(ItemDeviceTest, TheMenuOffersTheSwitchAndTheActionsWhichRunWithoutAsking) {
  POINT p = DatePoint();
  SetString(TEXT("ActionFile3"), TEXT("\\Windows\\tool.exe"));
  SetString(TEXT("ActionName3"), TEXT("道具"));
  SetDword(TEXT("ActionConfirm3"), 1);
  SetDword(TEXT("DateActionID"), 4);  // slot 3

  automation::ChooseNextMenuCommand(40004);
  automation::Hold(p.x, p.y);
  host.Settle();
  std::vector<automation::MenuRecord> menus = automation::Menus();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].at.x, p.x);
  EXPECT_EQ(menus[0].at.y, p.y);
  ASSERT_EQ(menus[0].items.size(), 3u);
  EXPECT_EQ(menus[0].items[0].command, 40001u);
  EXPECT_EQ(menus[0].items[0].text, TEXT("表示切替え"));
  EXPECT_TRUE(menus[0].items[1].flags & MF_SEPARATOR);
  EXPECT_EQ(menus[0].items[2].command, 40004u);
  EXPECT_EQ(menus[0].items[2].text, TEXT("道具"));
  EXPECT_EQ(menus[0].chosen, 40004u);
  EXPECT_EQ(Started(), std::vector<std::u16string>{TEXT("\\Windows\\tool.exe")});
  EXPECT_TRUE(automation::MessageBoxes().empty());

  // A tap on the area assigned to the same action asks first.
  automation::ClearRecords();
  automation::Tap(p.x, p.y);
  ASSERT_EQ(automation::MessageBoxes().size(), 1u);
  EXPECT_EQ(automation::MessageBoxes()[0].text, TEXT("道具を実行しますか?"));
  EXPECT_TRUE(Started().empty());  // answered by its default, Cancel

  // Without the switch and without actions there is no menu at all.
  automation::ClearRecords();
  SetDword(TEXT("ShowRiseSetPage"), 0);
  SetString(TEXT("ActionFile3"), TEXT(""));
  automation::Hold(p.x, p.y);
  host.Settle();
  EXPECT_TRUE(automation::Menus().empty());
}

// The menu and the question come in the device's language, the Japanese
// ones on a Japanese device and the English ones elsewhere.
TEST_F(ItemDeviceTest, TheMenuAndTheQuestionSpeakTheDevicesLanguage) {
  POINT p = DatePoint();
  SetString(TEXT("ActionFile"), TEXT("\\Windows\\tool.exe"));
  SetString(TEXT("ActionName"), TEXT("Tool"));
  SetDword(TEXT("ActionConfirm"), 1);
  SetDword(TEXT("DateActionID"), 2);
  const struct {
    const char* language;  // "" for unset: the locale's, Japanese
    const char16_t* switchPage;
    const char16_t* question;
  } cases[] = {{"", TEXT("表示切替え"), TEXT("Toolを実行しますか?")},
               {"en-US", TEXT("Switch page"), TEXT("Run Tool?")},
               {"en-GB", TEXT("Switch page"), TEXT("Run Tool?")},
               {"fr-FR", TEXT("Switch page"), TEXT("Run Tool?")},
               {"ja-JP", TEXT("表示切替え"), TEXT("Toolを実行しますか?")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    device.Set("ui-language", c.language);
    automation::ClearRecords();
    automation::Hold(p.x, p.y);
    host.Settle();
    automation::Tap(p.x, p.y);
    ASSERT_EQ(automation::Menus().size(), 1u);
    ASSERT_EQ(automation::Menus()[0].items.size(), 3u);
    EXPECT_EQ(automation::Menus()[0].items[0].text, c.switchPage);
    EXPECT_EQ(automation::Menus()[0].items[2].text, TEXT("Tool"));
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
    EXPECT_EQ(automation::MessageBoxes()[0].text, c.question);
  }
  EXPECT_TRUE(Started().empty());  // each question answered by its default, Cancel
}

// A device script taps the time with slot 1 set to the clock and
// confirmation on, answers OK and finds the clock started.
TEST_F(ItemDeviceTest, AScriptTapsTheTimeAndStartsTheClock) {
  POINT p = TimePoint();
  std::string script =
      "# The time starts slot 1, the clock, after the question.\n"
      "reg set HKCU\\Software\\Kestu\\Selenodia ActionFile REG_SZ \\Windows\\clock.exe\n"
      "reg set HKCU\\Software\\Kestu\\Selenodia ActionName REG_SZ 時計とアラーム\n"
      "reg set HKCU\\Software\\Kestu\\Selenodia ActionConfirm REG_DWORD 1\n"
      "reg set HKCU\\Software\\Kestu\\Selenodia TimeActionID REG_DWORD 2\n"
      "answer ok\n"
      "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"
      "expect-started \\Windows\\clock.exe \"\"\n";
  selenodia::today::ScriptResult r = selenodia::today::RunScript(host, script, "clock.script", ".");
  EXPECT_EQ(r.status, 0) << r.message;
  std::vector<automation::MessageBoxRecord> boxes = automation::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, TEXT("時計とアラームを実行しますか?"));
  EXPECT_EQ(boxes[0].answer, IDOK);
  std::vector<automation::StartRecord> starts = automation::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].outcome, automation::StartOutcome::BuiltIn);
  EXPECT_TRUE(IsWindowVisible(starts[0].window));

  // Cancelled, nothing starts and the script's expectation fails.
  automation::ClearRecords();
  DestroyWindow(starts[0].window);
  r = selenodia::today::RunScript(host,
                                  "answer cancel\ntap " + std::to_string(p.x) + " " + std::to_string(p.y) +
                                      "\nexpect-started \\Windows\\clock.exe\n",
                                  "cancel.script", ".");
  EXPECT_EQ(r.status, 1) << r.message;
  EXPECT_TRUE(automation::Starts().empty());
}

// The rise/set page of the default item, reached by the committed script's
// tap on the Moon, is the committed picture, pixel for pixel.
// SELENODIA_UPDATE_REFERENCE=1 writes the picture anew instead (see
// data/README).
TEST_F(ItemDeviceTest, ATapOnTheMoonShowsTheRiseSetPage) {
  const fs::path data = SELENODIA_TEST_DATA;
  const fs::path work = device.folder() / "script";
  fs::create_directories(work);
  const char kReference[] = "riseset-tokyo-2010-01-01.png";
  std::ifstream in(data / "riseset-page.script", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  const bool update = std::getenv("SELENODIA_UPDATE_REFERENCE") != nullptr;
  if (update) {
    text = text.substr(0, text.find("expect-same riseset-page.png"));
  } else {
    fs::copy_file(data / kReference, work / kReference);
  }
  selenodia::today::ScriptResult r = selenodia::today::RunScript(host, text, "riseset-page.script", work);
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_TRUE(automation::Menus().empty());
  EXPECT_TRUE(automation::MessageBoxes().empty());
  if (update) fs::copy_file(work / "riseset-page.png", data / kReference, fs::copy_options::overwrite_existing);
}

}  // namespace
