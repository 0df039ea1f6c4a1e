// SHGetUIMetrics: the system font size in the three units, and the errors.
#include <gtest/gtest.h>
#include <windows.h>
#include <aygshell.h>

#include <string>

#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "temp_device.h"

namespace {

// Checks that the three units agree with one another: pixels are points * dpi / 72 and the
// percentage is relative to 9 points, both rounded to the nearest whole number.
TEST(ShellMetrics, FontSizeFollowsTheScreenDpiAndTheUsersTextSize) {
  selenodia::test::TempDevice device;
  struct Case {
    const char* dpi;
    const char* fontsize;  // null: not set
    DWORD points, pixels, percent;
  };
  // 11 points at 192 dpi are 29.33, so 29 pixels, and 11 / 9 gives 122 percent. The values "80"
  // and "big" are not taken and leave the default of 9 points.
  for (const Case& c : {Case{"96", nullptr, 9, 12, 100}, Case{"192", nullptr, 9, 24, 100},
                        Case{"96", "12", 12, 16, 133}, Case{"192", "11", 11, 29, 122},
                        Case{"96", "7", 7, 9, 78}, Case{"96", "80", 9, 12, 100},
                        Case{"96", "big", 9, 12, 100}}) {
    SCOPED_TRACE(std::string(c.dpi) + " dpi, fontsize " + (c.fontsize ? c.fontsize : "unset"));
    selenodia::device::SetSetting("dpi", c.dpi);
    // Written in every round, since the cases share one device and would otherwise inherit the
    // previous size.
    selenodia::device::SetSetting("fontsize", c.fontsize ? c.fontsize : "");
    selenodia::screen::Reload();
    DWORD v = 0, need = 0;
    ASSERT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &v, sizeof v, &need), S_OK);
    EXPECT_EQ(v, c.pixels);
    EXPECT_EQ(need, sizeof(DWORD));
    ASSERT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_POINT, &v, sizeof v, nullptr), S_OK);
    EXPECT_EQ(v, c.points);
    ASSERT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PERCENTAGE, &v, sizeof v, nullptr), S_OK);
    EXPECT_EQ(v, c.percent);
    // The stock system font is the same size.
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
    // A negative lfHeight gives the character height without internal leading, hence the minus
    // sign.
    EXPECT_EQ(lf.lfHeight, -static_cast<LONG>(c.pixels));
  }
}

TEST(ShellMetrics, Refusals) {
  selenodia::test::TempDevice device;
  // The 77 is a marker: it must survive the refused call, while need still reports the 4 bytes
  // required.
  DWORD v = 77, need = 0;
  EXPECT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &v, 2, &need), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(need, sizeof(DWORD));
  EXPECT_EQ(v, 77u);
  EXPECT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, nullptr, 4, nullptr), E_INVALIDARG);
  EXPECT_EQ(SHGetUIMetrics(static_cast<SHUIMETRIC>(9), &v, sizeof v, nullptr), E_INVALIDARG);
  EXPECT_EQ(SHGetUIMetrics(SHUIM_INVALID, &v, sizeof v, nullptr), E_INVALIDARG);
}

}  // namespace
