// The item's options entry: dialog 500 of the real Selenodia.dll run with
// its export 241, as the Today settings run it, opens the configuration
// sheet of the library beside it and ends when the sheet closes; without
// that library, or without its export, the dialog ends at once.

#include "sheet_support.h"

#include <todaycmn.h>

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

}  // namespace
