// The item's options entry: dialog 500 of the real Selenodia.dll run with
// its export 241 opens the configuration sheet of the library beside it
// over itself, hidden, and ends when the sheet closes; without that
// library, or without its export, the dialog ends at once. Run directly,
// and from the Today settings screen of the real Today host by script.

#include "sheet_support.h"

#include <todaycmn.h>

#include "host.h"
#include "script.h"

namespace {

using namespace configtest;

const WCHAR kItemPath[] = TEXT("\\Program Files\\Selenodia\\Selenodia.dll");

// Runs the options dialog of the item library installed in the device; the
// queued modal steps run in whatever modal loop comes up.
INT_PTR RunOptions() {
  HMODULE item = LoadLibraryW(kItemPath);
  EXPECT_NE(item, nullptr);
  if (!item) return -2;
  DLGPROC proc = reinterpret_cast<DLGPROC>(GetProcAddressW(item, MAKEINTRESOURCEW(241)));
  EXPECT_NE(proc, nullptr);
  INT_PTR result = proc ? DialogBoxParamW(item, MAKEINTRESOURCEW(500), NULL, proc, 0) : -2;
  automation::PumpUntilIdle();
  FreeLibrary(item);
  return result;
}

class Options : public SheetDevice {
 protected:
  void SetUp() override {
    SheetDevice::SetUp();
    Install(SELENODIA_ITEM_LIBRARY, "Selenodia.dll");
  }
};

TEST_F(Options, OpenTheSheetOverTheHiddenDialog) {
  bool opened = false;
  RECT hidden = {};
  automation::QueueModalStep([&] {
    HWND sheet = automation::ActiveDialog();
    opened = GetDlgItem(CurrentPage(), kSkinEdit) != NULL;
    HWND owner = GetParent(sheet);
    EXPECT_NE(owner, nullptr);
    GetWindowRect(owner, &hidden);
    automation::PressOk();
  });
  EXPECT_EQ(RunOptions(), 0);
  EXPECT_TRUE(opened);
  EXPECT_EQ(hidden.left, -1);
  EXPECT_EQ(hidden.top, -1);
  EXPECT_EQ(hidden.right - hidden.left, 1);
  EXPECT_EQ(hidden.bottom - hidden.top, 1);
  EXPECT_EQ(ReadSettingsKey()["DateActionID"], Dword(2));  // the sheet's OK saved
  EXPECT_EQ(automation::PendingModalSteps(), 0u);
}

class OptionsWithoutSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(device.files() / kInstallFolder);
    std::filesystem::copy_file(SELENODIA_ITEM_LIBRARY, device.files() / kInstallFolder / "Selenodia.dll");
    automation::PumpUntilIdle();
  }
  void TearDown() override {
    automation::ClearAnswers();
    automation::ClearRecords();
  }
  selenodia::test::TempDevice device;
};

TEST_F(OptionsWithoutSheet, EndAtOnce) {
  const char* libraries[] = {nullptr, SELENODIA_VERSION_NONE};  // missing; one without the export
  for (const char* library : libraries) {
    SCOPED_TRACE(library ? library : "no library");
    if (library)
      std::filesystem::copy_file(library, device.files() / kInstallFolder / "SelenodiaConfig.dll",
                                 std::filesystem::copy_options::overwrite_existing);
    size_t windows = automation::WindowCount();
    bool stepRan = false;
    automation::QueueModalStep([&] { stepRan = true; });
    EXPECT_EQ(RunOptions(), 0);
    EXPECT_FALSE(stepRan) << "no modal loop came up";
    EXPECT_EQ(automation::WindowCount(), windows);
    automation::ClearAnswers();
  }
}

// ---- From the Today settings screen ------------------------------------------

// The item listed (switched off, so the host does not run it) with its
// options offered, as the installer leaves it.
void ListItem() {
  HKEY key = OpenSettingsKey(HKEY_LOCAL_MACHINE, kTodayItemKeyPath);
  ASSERT_NE(key, nullptr);
  WriteString(key, TEXT("DLL"), kItemPath);
  WriteDword(key, TEXT("Enabled"), 0);
  WriteDword(key, TEXT("Options"), 1);
  CloseKey(key);
}

selenodia::today::ScriptResult RunInHost(const selenodia::test::TempDevice& device, const std::string& script) {
  selenodia::today::Host host;
  EXPECT_TRUE(host.Start(nullptr));
  host.Settle();
  return selenodia::today::RunScript(host, script, "options.txt", device.folder());
}

TEST_F(Options, FromTheTodaySettingsScreenOpenTheSheet) {
  ListItem();
  selenodia::today::ScriptResult r = RunInHost(device,
      "settings\n"
      "click 2100\n"
      "expect-text 1001\n"
      "expect-checked 1004 1\n"
      "tab 1\n"
      "expect-text 1006 \\Windows\\clock.exe\n"
      "expect-text 1007 時計とアラーム\n"
      "ok\n"
      "expect-checked 2000 0\n"
      "cancel\n");
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(ReadSettingsKey()["ActionName"], Sz(u"時計とアラーム"));
  EXPECT_FALSE(automation::ActiveDialog());
}

TEST_F(OptionsWithoutSheet, FromTheTodaySettingsScreenReturnAtOnce) {
  ListItem();
  // Back in the settings screen at once: its check box is what the next
  // line finds, not a control of an options dialog left open.
  selenodia::today::ScriptResult r = RunInHost(device,
      "settings\n"
      "click 2100\n"
      "expect-checked 2000 0\n"
      "cancel\n");
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(configtest::ReadSettingsKey(), configtest::KeyContents{});
}

}  // namespace
