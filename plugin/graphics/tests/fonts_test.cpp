// The views' fonts and text colours: the height from points at the
// display's dpi or from the user's interface font size, the system font's
// face, the quality tried first, and the colour by theme and selection.
#include <gtest/gtest.h>

#include <windows.h>

#include "graphics.h"
#include "today_screen.h"

namespace {

LOGFONTW Describe(HFONT font) {
  LOGFONTW description = {};
  EXPECT_EQ(GetObjectW(font, sizeof(description), &description), int(sizeof(description)));
  DeleteObject(font);
  return description;
}

class FontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    itemtest::RegisterOnce(TEXT("FontsTestItem"), DefWindowProcW);
    window = CreateWindowExW(0, TEXT("FontsTestItem"), TEXT("item"), WS_CHILD | WS_VISIBLE, 0, 0, 240, 20,
                             today.window, NULL, NULL, NULL);
  }
  void TearDown() override {
    if (dc) DeleteDC(dc);
    DestroyWindow(window);
  }

  /* A memory device context, as the item makes it, at `dpi`, with a user
   * text size of `points`. */
  void Make(const char* dpi, const char* points) {
    device.Set("dpi", dpi);
    device.Set("fontsize", points);
    if (dc) DeleteDC(dc);
    HDC windowDc = GetDC(window);
    dc = CreateCompatibleDC(windowDc);
    ReleaseDC(window, windowDc);
  }

  itemtest::Device device;
  itemtest::TodayScreen today;
  HWND window = NULL;  /* an item window on the Today screen */
  HDC dc = NULL;
};

TEST_F(FontsTest, HeightsFromPointsAndFromTheUserInterfaceSize) {
  struct Case {
    const char* dpi;
    const char* userPoints;
    LONG points;
    LONG height;
  } cases[] = {
      {"96", "9", -9, -12},   {"192", "9", -9, -24},  {"96", "9", 0, -12},
      {"96", "12", 0, -16},   {"192", "12", 0, -32},  {"131", "9", -10, -18},
      {"96", "9", 14, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, user " << c.userPoints << ", " << c.points);
    Make(c.dpi, c.userPoints);
    const LOGFONTW font = Describe(CreateViewFont(dc, c.points, 0));
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(font.lfWeight, 0);
  }
}

TEST_F(FontsTest, StartsFromTheSystemFontWithTheBestQuality) {
  Make("96", "9");
  LOGFONTW system = {};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(system), &system);
  const LOGFONTW font = Describe(CreateFontWithHeight(dc, 20, 700));
  EXPECT_EQ(font.lfHeight, 20);  // a positive height is a cell height, kept
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfQuality, CLEARTYPE_COMPAT_QUALITY);
  EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(system.lfFaceName));
  EXPECT_EQ(font.lfItalic, system.lfItalic);
  EXPECT_EQ(font.lfPitchAndFamily, system.lfPitchAndFamily);
}

TEST_F(FontsTest, TextColourByThemeAndSelection) {
  Make("96", "9");
  const COLORREF normal = RGB(1, 2, 3);
  const COLORREF highlight = RGB(4, 5, 6);
  struct Case {
    bool selected, theme;
    COLORREF expected;
    WPARAM asked;  // 0: the Today screen is not asked
  } cases[] = {
      {false, true, today.textColour, TODAYCOLOR_TEXT},
      {true, true, today.highlightedTextColour, TODAYCOLOR_HIGHLIGHTEDTEXT},
      {false, false, normal, 0},
      {true, false, highlight, 0},
  };
  for (const Case& c : cases) {
    today.colourRequests.clear();
    EXPECT_EQ(ViewTextColor(window, c.selected, c.theme, normal, highlight), c.expected);
    if (c.asked) {
      EXPECT_EQ(today.colourRequests, std::vector<WPARAM>{c.asked});
    } else {
      EXPECT_TRUE(today.colourRequests.empty());
    }
  }
}

}  // namespace
