// Shared fixture of the dialog tests: a fresh device whose \Windows holds
// the test dialogs' library (dialogs/dialogs.rc), a fixed clock, and a
// screen of a chosen size and dpi.
#ifndef SELENODIA_USER_DIALOG_TEST_SUPPORT_H
#define SELENODIA_USER_DIALOG_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs_ids.h"
#include "gdi/gdi.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "temp_device.h"

namespace dialogtest {

namespace automation = selenodia::automation;

// A screen setting: size, depth and dpi.
struct Screen {
  // Size and depth stay text because they go to SetSetting as they are; dpi is a number so that a
  // test can work out a scale from it.
  const char* size;
  const char* depth;
  int dpi;
};
inline constexpr Screen kScreen96{"240x320", "16", 96};
inline constexpr Screen kScreen192{"480x640", "24", 192};

// Writes the three settings first and reloads once at the end, so the reload finds the new size,
// depth and dpi together.
inline void UseScreen(const Screen& s) {
  selenodia::device::SetSetting("screen", s.size);
  selenodia::device::SetSetting("depth", s.depth);
  selenodia::device::SetSetting("dpi", std::to_string(s.dpi));
  selenodia::screen::Reload();
}

class DialogTest : public ::testing::Test {
 protected:
  // The library is copied into \Windows before LoadLibraryW asks for it by its bare name, and a
  // failed load ends the test before a dialog is tried.
  void SetUp() override {
    selenodia::clock::SetFixed(std::string_view("2010-01-01T00:00:00Z"));
    std::filesystem::create_directories(device_.files() / "Windows");
    std::filesystem::copy_file(USER_TEST_DIALOGS, device_.files() / "Windows" / "Dialogs.dll");
    UseScreen(kScreen96);
    module_ = LoadLibraryW(u"Dialogs.dll");
    ASSERT_NE(module_, nullptr);
    automation::PumpUntilIdle();
  }
  void TearDown() override {
    // A test may have destroyed its window already, hence IsWindow. The windows go before
    // FreeLibrary drops the module they were made from.
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    automation::PumpUntilIdle();
    // Answers, records and the modal hook belong to no fixture object, so leftovers could reach
    // the next test.
    automation::ClearAnswers();
    automation::ClearRecords();
    automation::OnModalShown(nullptr);
    automation::SetInteractive(false);
    FreeLibrary(module_);
  }
  // A modeless dialog of the test library, shown.
  HWND Open(int id, DLGPROC proc = nullptr, LPARAM param = 0, HWND parent = nullptr) {
    HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(id), parent, proc, param);
    if (dialog) {
      made_.push_back(dialog);
      ShowWindow(dialog, SW_SHOW);
      automation::PumpUntilIdle();
    }
    return dialog;
  }
  // A control's rectangle in its dialog's coordinates.
  static RECT RectIn(HWND dialog, HWND control) {
    // Both rectangles are in screen coordinates and the dialog's outer corner is subtracted, so
    // caption and border count. A dialog at (10, 20) with a control from (15, 50) to (65, 70)
    // gives {5, 30, 55, 50}.
    RECT d, c;
    GetWindowRect(dialog, &d);
    GetWindowRect(control, &c);
    return RECT{c.left - d.left, c.top - d.top, c.right - d.left, c.bottom - d.top};
  }
  static POINT Centre(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static void TapAt(POINT p) { automation::Tap(p.x, p.y); }
  static std::u16string Text(HWND hwnd) {
    // Room for 511 characters and the terminator; longer text comes back cut.
    WCHAR buffer[512];
    int n = GetWindowTextW(hwnd, buffer, 512);
    return std::u16string(buffer, static_cast<size_t>(n));
  }

  selenodia::test::TempDevice device_;
  HMODULE module_ = nullptr;
  std::vector<HWND> made_;
};

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace dialogtest

// A failure evaluates r again for the message, so pass a plain variable rather than a call.
#define EXPECT_RECT_EQ(r, l, t, rr, b)                                                                     \
  EXPECT_TRUE(dialogtest::SameRect((r), RECT{(l), (t), (rr), (b)}))                                        \
      << "got {" << (r).left << ", " << (r).top << ", " << (r).right << ", " << (r).bottom << "}"

#endif
