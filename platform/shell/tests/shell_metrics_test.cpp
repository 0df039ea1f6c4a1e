// SHGetUIMetrics: the system font size in the three units, and the errors.
#include <gtest/gtest.h>
#include <windows.h>
#include <aygshell.h>

#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "temp_device.h"

namespace {

TEST(ShellMetrics, FontSizeFollowsTheScreenDpi) {
  selenodia::test::TempDevice device;
  struct Case {
    const char* dpi;
    DWORD pixels;
  };
  for (const Case& c : {Case{"96", 12}, Case{"192", 24}}) {
    SCOPED_TRACE(c.dpi);
    selenodia::device::SetSetting("dpi", c.dpi);
    selenodia::screen::Reload();
    DWORD v = 0, need = 0;
    ASSERT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &v, sizeof v, &need), S_OK);
    EXPECT_EQ(v, c.pixels);
    EXPECT_EQ(need, sizeof(DWORD));
    ASSERT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_POINT, &v, sizeof v, nullptr), S_OK);
    EXPECT_EQ(v, 9u);
    ASSERT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PERCENTAGE, &v, sizeof v, nullptr), S_OK);
    EXPECT_EQ(v, 100u);
  }
}

TEST(ShellMetrics, Refusals) {
  selenodia::test::TempDevice device;
  DWORD v = 77, need = 0;
  EXPECT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &v, 2, &need), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(need, sizeof(DWORD));
  EXPECT_EQ(v, 77u);
  EXPECT_EQ(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, nullptr, 4, nullptr), E_INVALIDARG);
  EXPECT_EQ(SHGetUIMetrics(static_cast<SHUIMETRIC>(9), &v, sizeof v, nullptr), E_INVALIDARG);
  EXPECT_EQ(SHGetUIMetrics(SHUIM_INVALID, &v, sizeof v, nullptr), E_INVALIDARG);
}

}  // namespace
