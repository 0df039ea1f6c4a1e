// The Today settings screen and the scripts' dialog commands: items listed
// with their Enabled check boxes, OK writing Enabled and reloading the
// host, Cancel writing nothing, an item's options (dialog 500, procedure
// 241, in its library) with a property sheet and the file chooser behind
// it, OK and Cancel in the caption where that full-screen sheet has them,
// and the errors of the dialog commands.
#include "settings.h"

#include "script.h"
#include "selenodia/automation.h"
#include "today_test_support.h"

#include <prsht.h>

namespace {

using namespace todaytest;
using selenodia::today::Host;
using selenodia::today::RunScript;
using selenodia::today::ScriptResult;
namespace automation = selenodia::automation;

DWORD ReadDword(HKEY root, const char16_t* path, const char16_t* value, DWORD missing = 0xDEAD) {
  HKEY key = nullptr;
  DWORD v = missing, size = sizeof v, type = 0;
  if (RegOpenKeyExW(root, path, 0, 0, &key) == ERROR_SUCCESS) {
    // A failed query puts `missing` back, so a value that was never written can be told from a
    // stored 0.
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS) v = missing;
    RegCloseKey(key);
  }
  return v;
}

std::u16string ReadString(HKEY root, const char16_t* path, const char16_t* value) {
  HKEY key = nullptr;
  WCHAR buffer[300] = {0};
  // The size leaves out the last two bytes of the zeroed buffer: 598 of 600. Text stored without
  // its terminating null still ends properly, and a missing value reads as an empty string.
  DWORD size = sizeof buffer - 2, type = 0;
  if (RegOpenKeyExW(root, path, 0, 0, &key) == ERROR_SUCCESS) {
    RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
  }
  return buffer;
}

DWORD Enabled(const std::string& item) {
  std::u16string path = u"Software\\Microsoft\\Today\\Items\\" + selenodia::text::Utf16(item);
  return ReadDword(HKEY_LOCAL_MACHINE, path.c_str(), u"Enabled");
}

class SettingsTest : public TodayTest {
 protected:
  void SetUp() override {
    TodayTest::SetUp();
    AddItem("Alpha", {{"Height", 30}});
    AddItem("Beta", {{"Height", 30}, {"Enabled", 0}});
    // The item with options, installed as an item's library is.
    std::filesystem::path target = device.files() / "Program Files" / "Options" / "OptionsItem.dll";
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(TODAY_TEST_OPTIONS_ITEM, target);
    SetString("Options", u"DLL", u"\\Program Files\\Options\\OptionsItem.dll");
    SetDword("Options", "Enabled", 1);
    SetDword("Options", "Options", 1);
    SetDword("Options", "Order", 0);
    device.WriteFile("My Documents/Skins/Blue.skn", "[Skin]\n");
    ASSERT_TRUE(host.Start(nullptr));
    host.Settle();
  }
  void TearDown() override {
    automation::ClearAnswers();
    automation::ClearRecords();
  }
  ScriptResult Run(const std::string& text) { return RunScript(host, text, "s.txt", device.folder()); }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> names;
    for (size_t i = 0; i < host.ItemCount(); ++i) names.emplace_back(host.Item(i).szName);
    return names;
  }
  Host host;
};

TEST_F(SettingsTest, UncheckingAnItemWritesEnabledZeroAndTheHostDropsIt) {
  // Beta was added with Enabled 0, so the host leaves it out at the start.
  ASSERT_EQ(Names(), (std::vector<std::u16string>{u"Options", u"Alpha"}));
  // The items in the host's order, Beta listed though it is switched off.
  ScriptResult r = Run(
      "settings\n"
      "expect-text 2000 Options\n"
      "expect-checked 2000 1\n"
      "expect-text 2001 Alpha\n"
      "expect-checked 2001 1\n"
      "expect-text 2002 Beta\n"
      "expect-checked 2002 0\n"
      "click 2001\n"
      "expect-checked 2001 0\n"
      "click 2002\n"
      "ok\n");
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(Enabled("Alpha"), 0u);
  EXPECT_EQ(Enabled("Beta"), 1u);
  // Options was not clicked and SetUp gave it no Enabled value, so this 1 shows that OK writes
  // every row and not just the changed ones.
  EXPECT_EQ(Enabled("Options"), 1u);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Options", u"Beta"})) << "reloaded on 0xF2";
}

/* The forms an item key is found in, read alike by the Today screen and
 * its settings screen: every one with a library is listed in the settings,
 * ticked exactly when the Today screen shows the item, and OK after a
 * click turns it over on both. */
TEST_F(TodayTest, TheHostAndTheSettingsScreenReadEveryItemKeyAlike) {
  struct Enabled {
    const char* what;
    DWORD type;  // REG_NONE: no Enabled
    std::vector<BYTE> bytes;
    bool on;
  } forms[] = {
      {"Enabled missing", REG_NONE, {}, false},
      {"Enabled REG_SZ \"1\"", REG_SZ, {'1', 0, 0, 0}, false},
      {"Enabled REG_BINARY 01", REG_BINARY, {1}, false},
      {"Enabled DWORD 0", REG_DWORD, {0, 0, 0, 0}, false},
      {"Enabled DWORD 1", REG_DWORD, {1, 0, 0, 0}, true},
  };
  const std::u16string path = u"Software\\Microsoft\\Today\\Items\\Item";
  AddItem("Item", {{"Height", 30}});  // its library
  Host host;
  ASSERT_TRUE(host.Start(nullptr));
  for (DWORD dllType : {REG_SZ, REG_EXPAND_SZ}) {
    for (const Enabled& form : forms) {
      SCOPED_TRACE(std::string(dllType == REG_SZ ? "DLL REG_SZ, " : "DLL REG_EXPAND_SZ, ") + form.what);
      RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
      SetString("Item", u"DLL", u"\\Program Files\\Test\\Item.dll", dllType);
      if (form.type != REG_NONE) SetValue("Item", u"Enabled", form.type, form.bytes.data(), form.bytes.size());
      host.ReloadItems();
      host.Settle();
      EXPECT_EQ(host.ItemCount(), form.on ? 1u : 0u);
      const std::string checked = form.on ? "1" : "0";
      ScriptResult r = RunScript(host,
                                 "settings\n"
                                 "expect-text 2000 Item\n"
                                 "expect-checked 2000 " + checked + "\n"
                                 "click 2000\n"
                                 "ok\n",
                                 "s.txt", device.folder());
      ASSERT_EQ(r.status, 0) << r.message;
      EXPECT_EQ(host.ItemCount(), form.on ? 0u : 1u) << "switched over, and reloaded";
      EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, path.c_str(), u"Enabled"), form.on ? 0u : 1u);
    }
  }
}

TEST_F(SettingsTest, CancelWritesNothing) {
  ScriptResult r = Run(
      "settings\n"
      "click 2001\n"
      "cancel\n");
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(Enabled("Alpha"), 1u) << "unchecked, but never written";
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Options", u"Alpha"}));
  // Headless, a screen the script leaves open is cancelled too.
  r = Run("settings\nclick 2001\n");
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(Enabled("Alpha"), 1u);
}

TEST_F(SettingsTest, OptionsRunTheItemsDialogWithItsProcedureAndTheSheetBehindIt) {
  const char16_t* options = u"Software\\Test\\Options";
  // "file" comes before "click 1002" because the chooser is modal: its answer has to be waiting
  // when the click opens it. Control 2100 is the options button of the first row. The first "ok"
  // closes the sheet and with it the item's dialog, so the commands after it reach the settings
  // screen again.
  ScriptResult r = Run(
      "settings\n"
      "click 2100\n"
      // The item's sheet: the file chooser behind "...", then the second tab.
      "file \\My Documents\\Skins\\Blue.skn\n"
      "click 1002\n"
      "expect-text 1001 \\My Documents\\Skins\\Blue.skn\n"
      "click 1004\n"
      "expect-checked 1004 1\n"
      "tab 1\n"
      "choose 1005 Action3\n"
      "expect-text 1005 Action3\n"
      "ok\n"
      // Back in the settings screen.
      "expect-checked 2000 1\n"
      "cancel\n");
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, options, u"Runs"), 1u);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, options, u"SameModule"), 1u) << "the dialog is made in the item's library";
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, options, u"Skin"), u"\\My Documents\\Skins\\Blue.skn");
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, options, u"Show"), 1u);
  // The list index is stored, counted from 0, so Action3 gives 2.
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, options, u"Slot"), 2u);
  ASSERT_EQ(automation::FileChoosers().size(), 1u);
  // The item's filter string was split into pairs; the second half of the first pair is the
  // pattern.
  EXPECT_EQ(automation::FileChoosers()[0].filters[0].second, u"*.skn");
  EXPECT_FALSE(automation::ActiveDialog()) << "every dialog closed";
  // Items without options cannot open any.
  r = Run("settings\nclick 2101\ncancel\n");
  // Clicking 2101, Alpha's button, is no error but opens nothing, so "Runs" stays at 1.
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, options, u"Runs"), 1u);
}

TEST_F(SettingsTest, OkAndCancelSitInTheCaptionWhereAFullScreenSheetHasThem) {
  // The rectangles of OK and Cancel on the screen: of the settings screen,
  // then of the item's full-screen sheet opened from it.
  std::vector<std::pair<RECT, RECT>> buttons;
  auto record = [&] {
    HWND dialog = automation::ActiveDialog();
    RECT ok{}, cancel{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    GetWindowRect(GetDlgItem(dialog, IDCANCEL), &cancel);
    buttons.emplace_back(ok, cancel);
  };
  automation::QueueModalStep([&] {
    record();
    automation::ClickControl(2100);
  });
  automation::QueueModalStep([&] {
    record();
    automation::PressCancel();
  });
  selenodia::today::RunSettings(host.TodayWindow());
  ASSERT_EQ(buttons.size(), 2u);
  const auto& [ok, cancel] = buttons[0];
  EXPECT_EQ(ok.top, cancel.top);
  EXPECT_GT(ok.bottom, ok.top);
  EXPECT_LE(cancel.right, ok.left) << "Cancel left of OK";
  EXPECT_EQ(ok.right, GetSystemMetrics(SM_CXSCREEN) - ok.top) << "OK at the right, as far from it as from the top";
  for (auto [a, b] : {std::pair{ok, buttons[1].first}, std::pair{cancel, buttons[1].second}}) {
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
  }
  EXPECT_FALSE(automation::ActiveDialog()) << "every dialog closed";
}

// The screen turns under the settings screen, the item's full-screen sheet
// over it and the file chooser over that: each covers the turned screen
// (the sheet down to its menu bar, its tabs at the bar's top) with OK and
// Cancel laid out again in its caption.
TEST_F(SettingsTest, FullScreenWindowsFollowTheScreenWhenItTurns) {
  struct Seen {
    RECT window{}, ok{};
  };
  auto seen = [](HWND dialog) {
    Seen s;
    GetWindowRect(dialog, &s.window);
    GetWindowRect(GetDlgItem(dialog, IDOK), &s.ok);
    return s;
  };
  auto covers = [](const Seen& s, int width, int height) {
    return s.window.left == 0 && s.window.top == 0 && s.window.right == width && s.window.bottom == height &&
           s.ok.right == width - s.ok.top;
  };
  HWND settings = nullptr, sheet = nullptr;
  Seen settingsTurned, sheetTurned, chooserBack, sheetBack;
  RECT tabs{}, bar{};
  automation::QueueModalStep([&] {
    settings = automation::ActiveDialog();
    automation::ClickControl(2100);  // the item's sheet
  });
  automation::QueueModalStep([&] {
    sheet = automation::ActiveDialog();
    selenodia::today::RotateScreen();  // 320x240
  });
  automation::QueueModalStep([&] {
    settingsTurned = seen(settings);
    sheetTurned = seen(sheet);
    GetWindowRect(static_cast<HWND>(reinterpret_cast<void*>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0))), &tabs);
    automation::ClickControl(1002);  // the file chooser
  });
  automation::QueueModalStep([&] { selenodia::today::RotateScreen(); });  // 240x320 again
  automation::QueueModalStep([&] {
    chooserBack = seen(automation::ActiveDialog());
    automation::PressCancel();
  });
  automation::QueueModalStep([&] {
    sheetBack = seen(sheet);
    automation::PressCancel();
  });
  automation::QueueModalStep([&] { automation::PressCancel(); });
  selenodia::today::RunSettings(host.TodayWindow());
  EXPECT_EQ(automation::PendingModalSteps(), 0u);
  EXPECT_FALSE(automation::ActiveDialog()) << "every dialog closed";

  EXPECT_TRUE(covers(settingsTurned, 320, 240)) << "the settings screen";
  GetWindowRect(host.MenuBar(), &bar);  // as high in both orientations
  const int barHeight = bar.bottom - bar.top;
  EXPECT_TRUE(covers(sheetTurned, 320, 240 - barHeight)) << "the sheet, down to its menu bar";
  EXPECT_EQ(tabs.right, 320);
  EXPECT_EQ(tabs.bottom, 240 - barHeight) << "the tabs on the screen, just above the bar";
  EXPECT_TRUE(covers(chooserBack, 240, 320)) << "the file chooser";
  EXPECT_TRUE(covers(sheetBack, 240, 320 - barHeight)) << "the sheet, turned back";
}

TEST_F(SettingsTest, DialogCommandsFailClearly) {
  struct Case {
    const char* script;
    int status;
    const char* message;  // a part of it
  } cases[] = {
      {"click 2000\n", 1, "s.txt:1: click: no dialog is open"},
      {"settings\nclick 4242\n", 1, "s.txt:2: click: the dialog has no control 4242"},
      {"settings\nexpect-checked 2000 0\n", 1, "s.txt:2: expect-checked: control 2000 is checked (expected not checked)"},
      {"settings\nclick 2000\nexpect-checked 2000 1\n", 1, "control 2000 is not checked (expected checked)"},
      {"settings\nexpect-text 2001 Gamma\n", 1, "control 2001 shows 'Alpha', not 'Gamma'"},
      {"settings\ntab 1\n", 1, "no property sheet with a tab 1"},
      {"settings\nclick 2100\ntab 1\nchoose 1005 Action9\n", 1, "combo box 1005 has no entry 'Action9'"},
      {"settings\nclick 2100\nchoose 1005 Action1\n", 1, "the dialog has no combo box 1005"},  // on a page not shown
      {"expect-checked 2000 2\n", 2, "checked is 0 or 1"},
      {"click two\n", 2, "a control id is a number"},
      {"tab -1\n", 2, "a tab is a number"},
      {"choose 1005\n", 2, "usage: choose ID TEXT"},
      {"ok now\n", 2, "usage: ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ScriptResult r = Run(c.script);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    EXPECT_FALSE(automation::ActiveDialog()) << "a failure cancels the dialogs left open";
  }
  EXPECT_EQ(Enabled("Alpha"), 1u);
}

}  // namespace
