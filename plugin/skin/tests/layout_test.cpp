// The item's layout: insets from the panel margins and paddings, the date
// block, the row height, the margins cut to leave 8 pixels and the P and L
// keys by orientation, all from the built-in skin values at 96 dpi and the
// views' sizes; the screen's orientation; the item's rectangle and its fit
// to the parent's width.
#include <gtest/gtest.h>

#include <windows.h>

#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "skin.h"
#include "temp_device.h"

namespace {

bool SameRect(const RECT& a, LONG left, LONG top, LONG right, LONG bottom) {
  return a.left == left && a.top == top && a.right == right && a.bottom == bottom;
}

#define EXPECT_RECT(r, l, t, rr, b) \
  EXPECT_TRUE(SameRect((r), (l), (t), (rr), (b))) << (r).left << "," << (r).top << "," << (r).right << "," << (r).bottom

/* The views' sizes of the worked example: a date line 16 high with an
 * internal leading of 3, a moon 48 x 48, a time 32 high, no rise/set. */
ItemViewSizes WorkedExampleSizes() {
  ItemViewSizes sizes;
  sizes.hasDate = true;
  sizes.dateHeight = 16;
  sizes.dateInternalLeading = 3;
  sizes.moonWidth = 48;
  sizes.moonHeight = 48;
  sizes.timeHeight = 32;
  return sizes;
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { skin.LoadSkinFiles(TEXT("\\Windows\\"), WideString(), SkinMetrics::ForDpi(96, 96)); }

  selenodia::test::TempDevice device;
  SkinSettings skin;
  ItemViewSizes sizes = WorkedExampleSizes();
};

TEST_F(LayoutTest, WorkedExampleAt96Dpi) {
  const ItemLayout layout = LayoutItem(skin, sizes, 240, false);
  EXPECT_EQ(layout.height, 75);
  EXPECT_RECT(layout.date.rect, 6, 3, 234, 69);
  EXPECT_EQ(layout.date.hAlign, 0);
  EXPECT_EQ(layout.date.vAlign, 0);
  EXPECT_RECT(layout.moon.rect, 6, 21, 234, 69);
  EXPECT_EQ(layout.moon.hAlign, 0);
  EXPECT_EQ(layout.moon.vAlign, 1);
  EXPECT_RECT(layout.time.rect, 56, 21, 234, 69);
  EXPECT_EQ(layout.time.hAlign, 1);
  EXPECT_EQ(layout.time.vAlign, 1);
}

TEST_F(LayoutTest, WithoutDateTheFullTopPaddingIsUsed) {
  sizes.hasDate = false;  // the date's measures no longer count
  sizes.moonHeight = 40;
  const ItemLayout layout = LayoutItem(skin, sizes, 240, false);
  // top inset 2 + 4, bottom inset 6, no date block, row 40.
  EXPECT_EQ(layout.height, 52);
  EXPECT_RECT(layout.moon.rect, 6, 6, 234, 46);
  EXPECT_RECT(layout.time.rect, 56, 6, 234, 46);
}

TEST_F(LayoutTest, LeadingBeyondTopPaddingUsesNoPadding) {
  sizes.dateHeight = 20;
  sizes.dateInternalLeading = 7;  // > padding 4
  const ItemLayout layout = LayoutItem(skin, sizes, 240, false);
  EXPECT_EQ(layout.height, 2 + 6 + 22 + 48);
  EXPECT_EQ(layout.date.rect.top, 2);
}

TEST_F(LayoutTest, TallRiseSetViewSetsTheRowHeight) {
  sizes.riseSetHeight = 60;
  const ItemLayout layout = LayoutItem(skin, sizes, 240, false);
  EXPECT_EQ(layout.height, 3 + 6 + 18 + 60);
  // The same rectangle as the time, aligned left and by the moon's VAlign.
  EXPECT_RECT(layout.riseSet.rect, 56, 21, 234, 81);
  EXPECT_EQ(layout.riseSet.hAlign, 0);
  EXPECT_EQ(layout.riseSet.vAlign, 1);
  EXPECT_RECT(layout.time.rect, 56, 21, 234, 81);
}

TEST_F(LayoutTest, MarginsAreCutToLeaveEightPixels) {
  // A content area 200 pixels wide: the item is 212 wide.
  skin.dateLeftMarginP = 1024;
  skin.dateRightMarginP = 5;
  skin.timeLeftMarginP = 1024;
  skin.timeRightMarginP = 1024;
  ItemLayout layout = LayoutItem(skin, sizes, 212, false);
  // The left edge moves by 192, leaving 8; the right margin becomes 0.
  EXPECT_RECT(layout.date.rect, 198, 3, 206, 69);
  // The time area starts after the moon (54) and keeps 8 pixels likewise.
  EXPECT_RECT(layout.time.rect, 198, 21, 206, 69);
  // A moon wider than the content leaves nothing: both margins 0, the
  // rectangle inverted.
  sizes.moonWidth = 250;
  layout = LayoutItem(skin, sizes, 212, false);
  EXPECT_RECT(layout.time.rect, 256, 21, 206, 69);
}

TEST_F(LayoutTest, PortraitUsesPKeysLandscapeUsesLKeys) {
  skin.dateLeftMarginP = 10;
  skin.dateLeftMarginL = 20;
  skin.dateHAlignP = 1;
  skin.dateHAlignL = 2;
  skin.timeLeftMarginP = 1;
  skin.timeLeftMarginL = 3;
  skin.timeRightMarginP = 4;
  skin.timeRightMarginL = 6;
  skin.timeHAlignP = 0;
  skin.timeHAlignL = 2;
  for (const bool l : {false, true}) {
    SCOPED_TRACE(l ? "landscape" : "portrait");
    const LONG width = l ? 320 : 240;
    const ItemLayout layout = LayoutItem(skin, sizes, width, l);
    EXPECT_EQ(layout.date.rect.left, 6 + (l ? 20 : 10));
    EXPECT_EQ(layout.date.hAlign, l ? 2 : 1);
    EXPECT_EQ(layout.time.rect.left, 54 + (l ? 3 : 1));
    EXPECT_EQ(layout.time.rect.right, width - 6 - (l ? 6 : 4));
    EXPECT_EQ(layout.time.hAlign, l ? 2 : 0);
  }
}

TEST(ScreenOrientation, LandscapeOnlyWhenLessHighThanWide) {
  selenodia::test::TempDevice device;
  struct Case {
    const char* screen;
    bool landscape;
  } cases[] = {{"240x320", false}, {"320x240", true}, {"240x240", false}};
  for (const Case& c : cases) {
    selenodia::device::SetSetting("screen", c.screen);
    selenodia::screen::Reload();
    EXPECT_EQ(ScreenIsLandscape(), c.landscape) << c.screen;
  }
}

/* A parent 240 wide on the screen and an item window inside it. */
class ItemRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = TEXT("LayoutTestWindow");
    RegisterClassW(&windowClass);
    parent = CreateWindowExW(0, TEXT("LayoutTestWindow"), TEXT("parent"), WS_VISIBLE, 0, 0, 240, 320, NULL, NULL,
                             NULL, NULL);
    item = CreateWindowExW(0, TEXT("LayoutTestWindow"), TEXT("item"), WS_CHILD | WS_VISIBLE, 0, 10, 100, 30, parent,
                           NULL, NULL, NULL);
  }
  void TearDown() override { DestroyWindow(parent); }

  selenodia::test::TempDevice device;
  HWND parent = NULL;
  HWND item = NULL;
};

TEST_F(ItemRectTest, GetItemRectTakesTheParentsRightEdge) {
  RECT rect = {-1, -1, -1, -1};
  GetItemRect(item, &rect);
  EXPECT_RECT(rect, 0, 0, 240, 30);
}

TEST_F(ItemRectTest, FitWidthToParentResizesOnlyWhenTheRightEdgesDiffer) {
  EXPECT_TRUE(FitWidthToParent(item));
  RECT client = {};
  GetClientRect(item, &client);
  EXPECT_RECT(client, 0, 0, 240, 30);  // the height is kept
  RECT onScreen = {};
  GetWindowRect(item, &onScreen);
  EXPECT_EQ(onScreen.top, 10);  // not moved
  EXPECT_FALSE(FitWidthToParent(item));  // now equal: nothing to do
  // The parent turns to 320 wide, as when the device rotates.
  SetWindowPos(parent, NULL, 0, 0, 320, 240, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_TRUE(FitWidthToParent(item));
  GetClientRect(item, &client);
  EXPECT_EQ(client.right, 320);
}

}  // namespace
