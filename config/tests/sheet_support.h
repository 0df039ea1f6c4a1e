// Driving the real property sheet of SelenodiaConfig.dll: the sheet opened
// through the library's export on a 240x320, 96-dpi device, with steps that
// run inside its modal loop and act through input as a person would.
#ifndef SELENODIA_CONFIG_SHEET_SUPPORT_H
#define SELENODIA_CONFIG_SHEET_SUPPORT_H

#include <prsht.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config_device.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/screen.h"

namespace configtest {

namespace automation = selenodia::automation;

// Control ids of the pages.
enum : int {
  kSkinEdit = 1001, kSkinChoose = 1002, kSkinReset = 1003, kShowRiseSet = 1004,
  kSlotList = 1005, kSlotFile = 1006, kSlotName = 1007, kSlotReset = 1008, kSlotChoose = 1009,
  kDateList = 1010, kMoonList = 1011, kTimeList = 1012, kRiseSetList = 1013,
  kLatitudeEdit = 1014, kLongitudeEdit = 1015, kSlotConfirm = 1016,
  kLink = 1017, kProductName = 1018, kVersionText = 1019, kCopyright = 1020,
  kTapSelect = 1021, kSlotParam = 1022, kOrientationList = 1023,
};

// The page shown by the sheet that runs.
inline HWND CurrentPage() { return PropSheet_GetCurrentPageHwnd(automation::ActiveDialog()); }

// A control's text, or "<none>" when the page shown has no such control.
inline std::u16string Text(int id) { return automation::ControlText(id).value_or(TEXT("<none>")); }

// The entries of a combo box of the page shown.
inline std::vector<std::u16string> Entries(int id) {
  std::vector<std::u16string> entries;
  HWND list = GetDlgItem(CurrentPage(), id);
  LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    WCHAR entry[64] = {};
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    entries.push_back(entry);
  }
  return entries;
}

// Taps an edit, selects its whole text and types `text` over it.
inline void Retype(int id, std::u16string_view text) {
  ASSERT_TRUE(automation::ClickControl(id)) << id;
  SendMessageW(GetDlgItem(CurrentPage(), id), EM_SETSEL, 0, -1);
  automation::Key(VK_DELETE);
  automation::Type(text);
}

class SheetDevice : public ConfigDevice {
 protected:
  explicit SheetDevice(const char* locale = "ja-JP") : ConfigDevice(locale) {}

  void SetUp() override {
    ConfigDevice::SetUp();
    selenodia::clock::SetFixed(std::string_view("2010-01-01T12:00:00+09:00"));
    selenodia::device::SetSetting("screen", "240x320");
    selenodia::device::SetSetting("depth", "16");
    selenodia::device::SetSetting("dpi", "96");
    selenodia::screen::Reload();
    show = reinterpret_cast<void (*)(HWND, int)>(GetProcAddressW(library, TEXT("ShowConfigDialog")));
    ASSERT_NE(show, nullptr);
    automation::PumpUntilIdle();
  }

  void TearDown() override {
    automation::PumpUntilIdle();
    automation::ClearAnswers();
    automation::ClearRecords();
    ConfigDevice::TearDown();
  }

  // Opens the sheet at `startPage` over `owner` and runs `steps` inside it;
  // the steps end it with PressOk or PressCancel (left open, it is
  // cancelled as a sheet nobody answers). Answers whether the steps ran.
  bool RunSheet(int startPage, const std::function<void()>& steps, HWND owner = NULL) {
    bool ran = false;
    automation::QueueModalStep([&] {
      ran = true;
      steps();
    });
    show(owner, startPage);
    automation::PumpUntilIdle();
    return ran;
  }

  void (*show)(HWND, int) = nullptr;
};

}  // namespace configtest

#endif
