// The item's layout: insets from the panel margins and paddings, the
// date block, the row height, the margins cut to leave 8 pixels, the P
// and L keys by orientation, and what a layout with an unchanged size
// still does. The views are recorders of a given size.
#include <gtest/gtest.h>

#include <windows.h>

#include "item_harness.h"
#include "recording_view.h"
#include "today_item.h"
#include "views.h"

namespace {

using itemtest::Recording;

bool SameRect(const RECT& a, LONG left, LONG top, LONG right, LONG bottom) {
  return a.left == left && a.top == top && a.right == right && a.bottom == bottom;
}

#define EXPECT_RECT(r, l, t, rr, b) \
  EXPECT_TRUE(SameRect((r), (l), (t), (rr), (b))) << (r).left << "," << (r).top << "," << (r).right << "," << (r).bottom

/* An item with a window and a memory device context but no views: the
 * test gives it recorders. Built-in skin values at 96 dpi. */
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }

  void Build() { itemtest::PrepareBareItem(item, today.window); }

  Recording<DateView>* GiveDate(LONG height, LONG leading) {
    auto* view = new Recording<DateView>(&item, 0, height);
    view->internalLeading = leading;
    item.dateView = view;
    return view;
  }
  Recording<MoonView>* GiveMoon(LONG width, LONG height) {
    auto* view = new Recording<MoonView>(&item, width, height);
    item.moonView = view;
    return view;
  }
  Recording<TimeView>* GiveTime(LONG height) {
    auto* view = new Recording<TimeView>(&item, 0, height);
    item.timeView = view;
    return view;
  }

  itemtest::Device device;
  itemtest::TodayScreen today;
  TodayItem item;
};

TEST_F(LayoutTest, WorkedExampleAt96Dpi) {
  auto* date = GiveDate(16, 3);
  auto* moon = GiveMoon(48, 48);
  auto* time = GiveTime(32);
  item.LayoutItem();

  EXPECT_EQ(item.cachedWidth, 240);
  EXPECT_EQ(item.cachedHeight, 75);
  EXPECT_EQ(item.composeBuffer.Width(), 240);
  EXPECT_EQ(item.composeBuffer.Height(), 75);
  EXPECT_EQ(item.backgroundBuffer.Width(), 240);
  EXPECT_EQ(item.backgroundBuffer.Height(), 75);
  EXPECT_NE(item.composeBuffer.bitmap, nullptr);
  EXPECT_EQ(item.backgroundBuffer.bitmap, nullptr);  // a memory image
  EXPECT_EQ(GetCurrentObject(item.memoryDc, OBJ_BITMAP), item.composeBuffer.bitmap);

  ASSERT_EQ(date->layouts.size(), 1u);
  EXPECT_RECT(date->layouts[0].rect, 6, 3, 234, 69);
  EXPECT_EQ(date->layouts[0].hAlign, 0);
  EXPECT_EQ(date->layouts[0].vAlign, 0);
  ASSERT_EQ(moon->layouts.size(), 1u);
  EXPECT_RECT(moon->layouts[0].rect, 6, 21, 234, 69);
  EXPECT_EQ(moon->layouts[0].hAlign, 0);
  EXPECT_EQ(moon->layouts[0].vAlign, 1);
  ASSERT_EQ(time->layouts.size(), 1u);
  EXPECT_RECT(time->layouts[0].rect, 56, 21, 234, 69);
  EXPECT_EQ(time->layouts[0].hAlign, 1);
  EXPECT_EQ(time->layouts[0].vAlign, 1);

  // Then a forced tick of every view, and the background marked dirty.
  EXPECT_EQ(date->ticks, std::vector<bool>{true});
  EXPECT_EQ(moon->ticks, std::vector<bool>{true});
  EXPECT_EQ(time->ticks, std::vector<bool>{true});
  EXPECT_TRUE(item.backgroundDirty);
}

TEST_F(LayoutTest, WithoutDateTheFullTopPaddingIsUsed) {
  item.skin.dateVisible = false;
  auto* moon = GiveMoon(48, 40);
  auto* time = GiveTime(32);
  item.LayoutItem();
  // top inset 2 + 4, bottom inset 6, no date block, row 40.
  EXPECT_EQ(item.cachedHeight, 52);
  EXPECT_RECT(moon->layouts[0].rect, 6, 6, 234, 46);
  EXPECT_RECT(time->layouts[0].rect, 56, 6, 234, 46);
}

TEST_F(LayoutTest, LeadingBeyondTopPaddingUsesNoPadding) {
  auto* date = GiveDate(20, 7);  // leading 7 > padding 4
  GiveMoon(48, 48);
  GiveTime(32);
  item.LayoutItem();
  EXPECT_EQ(item.cachedHeight, 2 + 6 + 22 + 48);
  EXPECT_EQ(date->layouts[0].rect.top, 2);
}

TEST_F(LayoutTest, TallRiseSetViewSetsTheRowHeightOnTheTimePage) {
  GiveDate(16, 3);
  GiveMoon(48, 48);
  auto* time = GiveTime(32);
  auto* riseSet = new Recording<RiseSetView>(&item, 0, 60);
  item.riseSetView = riseSet;
  onRiseSetPage = false;
  item.LayoutItem();
  EXPECT_EQ(item.cachedHeight, 3 + 6 + 18 + 60);
  ASSERT_EQ(riseSet->layouts.size(), 1u);
  // The same rectangle as the time, aligned left and by the moon's VAlign.
  EXPECT_RECT(riseSet->layouts[0].rect, 56, 21, 234, 81);
  EXPECT_EQ(riseSet->layouts[0].hAlign, 0);
  EXPECT_EQ(riseSet->layouts[0].vAlign, 1);
  EXPECT_RECT(time->layouts[0].rect, 56, 21, 234, 81);
  // The forced tick reaches the rise/set view although its page is hidden.
  EXPECT_EQ(riseSet->ticks, std::vector<bool>{true});
}

TEST_F(LayoutTest, UnchangedSizeRecreatesNothingButStillInvalidates) {
  auto* date = GiveDate(16, 3);
  auto* moon = GiveMoon(48, 48);
  auto* time = GiveTime(32);
  item.LayoutItem();
  const HBITMAP compose = item.composeBuffer.bitmap;
  const BYTE* background = item.backgroundBuffer.pixels;
  // The window gets the item's height (the same size: no layout), then
  // paints and so validates.
  SetWindowPos(item.window, NULL, 0, 0, 240, 75, SWP_NOZORDER | SWP_NOMOVE);
  itemtest::Pump();
  item.backgroundDirty = 0;
  RECT update = {};
  ASSERT_FALSE(GetUpdateRect(item.window, &update, FALSE));

  item.LayoutItem();
  EXPECT_EQ(item.composeBuffer.bitmap, compose);
  EXPECT_EQ(item.backgroundBuffer.pixels, background);
  EXPECT_EQ(date->layouts.size(), 1u);
  EXPECT_EQ(moon->layouts.size(), 1u);
  EXPECT_EQ(time->layouts.size(), 1u);
  EXPECT_EQ(time->ticks.size(), 1u);
  EXPECT_TRUE(item.backgroundDirty);
  ASSERT_TRUE(GetUpdateRect(item.window, &update, FALSE));
  RECT client = {};
  GetClientRect(item.window, &client);
  EXPECT_RECT(update, 0, 0, client.right, client.bottom);
}

TEST_F(LayoutTest, NoLayoutWithoutMemoryDc) {
  auto* time = GiveTime(32);
  GiveMoon(48, 48);
  DeleteDC(item.memoryDc);
  item.memoryDc = NULL;
  item.LayoutItem();
  EXPECT_EQ(item.cachedHeight, 0);
  EXPECT_TRUE(time->layouts.empty());
  EXPECT_FALSE(item.backgroundDirty);
}

TEST_F(LayoutTest, MarginsAreCutToLeaveEightPixels) {
  // A content area 200 pixels wide: the item is 212 wide.
  SetWindowPos(today.window, NULL, 0, 0, 212, 320, SWP_NOZORDER | SWP_NOMOVE);
  auto* date = GiveDate(16, 3);
  auto* moon = GiveMoon(48, 48);
  auto* time = GiveTime(32);
  item.skin.dateLeftMarginP = 1024;
  item.skin.dateRightMarginP = 5;
  item.skin.timeLeftMarginP = 1024;
  item.skin.timeRightMarginP = 1024;
  item.LayoutItem();
  EXPECT_EQ(item.cachedWidth, 212);
  // The left edge moves by 192, leaving 8; the right margin becomes 0.
  EXPECT_RECT(date->layouts[0].rect, 198, 3, 206, 69);
  // The time area starts after the moon (54) and keeps 8 pixels likewise.
  EXPECT_RECT(time->layouts[0].rect, 198, 21, 206, 69);
  // A moon wider than the content leaves nothing: both margins 0, the
  // rectangle inverted.
  moon->width = 250;
  item.cachedWidth = 0;
  item.LayoutItem();
  EXPECT_RECT(time->layouts[1].rect, 256, 21, 206, 69);
}

struct OrientationCase {
  const char* screen;
  bool landscape;
};

class LayoutOrientationTest : public LayoutTest, public ::testing::WithParamInterface<OrientationCase> {
 protected:
  void SetUp() override {}
};

TEST_P(LayoutOrientationTest, PortraitAndSquareUsePKeysLandscapeUsesLKeys) {
  device.Set("screen", GetParam().screen);
  SetWindowPos(today.window, NULL, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
               SWP_NOZORDER | SWP_NOMOVE);
  Build();
  auto* date = GiveDate(16, 3);
  GiveMoon(48, 48);
  auto* time = GiveTime(32);
  item.skin.dateLeftMarginP = 10;
  item.skin.dateLeftMarginL = 20;
  item.skin.dateHAlignP = 1;
  item.skin.dateHAlignL = 2;
  item.skin.timeLeftMarginP = 1;
  item.skin.timeLeftMarginL = 3;
  item.skin.timeRightMarginP = 4;
  item.skin.timeRightMarginL = 6;
  item.skin.timeHAlignP = 0;
  item.skin.timeHAlignL = 2;
  item.LayoutItem();
  const bool l = GetParam().landscape;
  const LONG right = GetSystemMetrics(SM_CXSCREEN) - 6;
  EXPECT_EQ(item.cachedWidth, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(date->layouts[0].rect.left, 6 + (l ? 20 : 10));
  EXPECT_EQ(date->layouts[0].hAlign, l ? 2 : 1);
  EXPECT_EQ(time->layouts[0].rect.left, 54 + (l ? 3 : 1));
  EXPECT_EQ(time->layouts[0].rect.right, right - (l ? 6 : 4));
  EXPECT_EQ(time->layouts[0].hAlign, l ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutOrientationTest,
                         ::testing::Values(OrientationCase{"240x320", false}, OrientationCase{"320x240", true},
                                           OrientationCase{"240x240", false}));

TEST_F(LayoutTest, RotationRecreatesBuffersAtTheNewWidth) {
  GiveDate(16, 3);
  GiveMoon(48, 48);
  auto* time = GiveTime(32);
  item.LayoutItem();
  ASSERT_EQ(item.composeBuffer.Width(), 240);
  // The Today screen turns to 320 wide; the item's next paint fits its
  // width, and the size change reaches the layout.
  device.Set("screen", "320x240");
  SetWindowPos(today.window, NULL, 0, 0, 320, 240, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_TRUE(item.FitWidthToParent());
  EXPECT_EQ(item.composeBuffer.Width(), 320);
  EXPECT_EQ(item.backgroundBuffer.Width(), 320);
  ASSERT_EQ(time->layouts.size(), 2u);
  EXPECT_EQ(time->layouts[1].rect.right, 314);
  EXPECT_FALSE(item.FitWidthToParent());  // now equal: nothing to do
}

TEST_F(LayoutTest, GetItemRectTakesTheParentsRightEdge) {
  SetWindowPos(item.window, NULL, 0, 0, 100, 30, SWP_NOZORDER | SWP_NOMOVE);
  RECT rect = {-1, -1, -1, -1};
  item.GetItemRect(&rect);
  EXPECT_RECT(rect, 0, 0, 240, 30);
}

}  // namespace
