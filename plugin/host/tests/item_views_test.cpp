// What the item asks of its views when it lays itself out and paints: the
// buffers made at the layout's size, each view placed with its rectangle
// and alignments and then ticked with force, nothing recreated while the
// size stays, the orientation of the screen; the views painted with force
// only after a background rebuild, the page's view also after a page
// switch. The views are recorders of a given size.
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

/* An item with a window and a memory device context, the built-in skin at
 * 96 dpi and recorders of the worked example's sizes: a date 16 high
 * (leading 3), a moon 48 x 48, a time 32 high. */
class ItemViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    onRiseSetPage = false;
    itemtest::PrepareBareItem(item, today.window);
    date = new Recording<DateView>(&item, 0, 16);
    date->internalLeading = 3;
    moon = new Recording<MoonView>(&item, 48, 48);
    time = new Recording<TimeView>(&item, 0, 32);
    item.dateView = date;
    item.moonView = moon;
    item.timeView = time;
  }

  itemtest::Device device;
  itemtest::TodayScreen today;
  TodayItem item;
  Recording<DateView>* date = nullptr;
  Recording<MoonView>* moon = nullptr;
  Recording<TimeView>* time = nullptr;
};

TEST_F(ItemViewsTest, LayoutMakesTheBuffersAndPlacesEveryView) {
  auto* riseSet = new Recording<RiseSetView>(&item, 0, 60);
  item.riseSetView = riseSet;
  item.UpdateLayout();

  EXPECT_EQ(item.cachedWidth, 240);
  EXPECT_EQ(item.cachedHeight, 3 + 6 + 18 + 60);
  EXPECT_EQ(item.composeBuffer.Width(), 240);
  EXPECT_EQ(item.composeBuffer.Height(), 87);
  EXPECT_EQ(item.composeBuffer.Depth(), 24);
  EXPECT_EQ(item.backgroundBuffer.Width(), 240);
  EXPECT_EQ(item.backgroundBuffer.Height(), 87);
  EXPECT_EQ(item.backgroundBuffer.Depth(), 24);
  EXPECT_NE(item.composeBuffer.bitmap, nullptr);
  EXPECT_EQ(item.backgroundBuffer.bitmap, nullptr);  // a memory image
  EXPECT_EQ(GetCurrentObject(item.memoryDc, OBJ_BITMAP), item.composeBuffer.bitmap);

  // Each view once, with the layout's rectangle and alignments.
  struct Placed {
    const char* view;
    const std::vector<itemtest::LayoutCall>& layouts;
    RECT rect;
    int hAlign, vAlign;
  } placed[] = {
      {"date", date->layouts, {6, 3, 234, 81}, 0, 0},
      {"moon", moon->layouts, {6, 21, 234, 81}, 0, 1},
      {"time", time->layouts, {56, 21, 234, 81}, 1, 1},
      {"rise/set", riseSet->layouts, {56, 21, 234, 81}, 0, 1},
  };
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.view);
    ASSERT_EQ(p.layouts.size(), 1u);
    EXPECT_RECT(p.layouts[0].rect, p.rect.left, p.rect.top, p.rect.right, p.rect.bottom);
    EXPECT_EQ(p.layouts[0].hAlign, p.hAlign);
    EXPECT_EQ(p.layouts[0].vAlign, p.vAlign);
  }

  // Then a forced tick of every view, the rise/set view's too although its
  // page is hidden, and the background marked dirty.
  EXPECT_EQ(date->ticks, std::vector<bool>{true});
  EXPECT_EQ(moon->ticks, std::vector<bool>{true});
  EXPECT_EQ(time->ticks, std::vector<bool>{true});
  EXPECT_EQ(riseSet->ticks, std::vector<bool>{true});
  EXPECT_TRUE(item.backgroundDirty);
}

TEST_F(ItemViewsTest, SixteenBitDisplayGetsSixteenBitBuffers) {
  device.Set("depth", "16");
  item.ReleaseItem();
  itemtest::PrepareBareItem(item, today.window);
  item.dateView = date = new Recording<DateView>(&item, 0, 16);
  item.moonView = moon = new Recording<MoonView>(&item, 48, 48);
  item.timeView = time = new Recording<TimeView>(&item, 0, 32);
  item.UpdateLayout();
  EXPECT_EQ(item.composeBuffer.Depth(), 16);
  EXPECT_EQ(item.backgroundBuffer.Depth(), 16);
}

TEST_F(ItemViewsTest, UnchangedSizeRecreatesNothingButStillInvalidates) {
  item.UpdateLayout();
  const HBITMAP compose = item.composeBuffer.bitmap;
  const BYTE* background = item.backgroundBuffer.pixels;
  // The window gets the item's height (the same size: no layout), then
  // paints and so validates.
  SetWindowPos(item.window, NULL, 0, 0, 240, 75, SWP_NOZORDER | SWP_NOMOVE);
  itemtest::Pump();
  item.backgroundDirty = 0;
  RECT update = {};
  ASSERT_FALSE(GetUpdateRect(item.window, &update, FALSE));

  item.UpdateLayout();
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

TEST_F(ItemViewsTest, NoLayoutWithoutMemoryDc) {
  DeleteDC(item.memoryDc);
  item.memoryDc = NULL;
  item.UpdateLayout();
  EXPECT_EQ(item.cachedHeight, 0);
  EXPECT_TRUE(time->layouts.empty());
  EXPECT_FALSE(item.backgroundDirty);
}

TEST_F(ItemViewsTest, RotationRecreatesBuffersAtTheNewWidthWithTheLKeys) {
  item.skin.timeRightMarginP = 4;
  item.skin.timeRightMarginL = 6;
  item.UpdateLayout();
  ASSERT_EQ(item.composeBuffer.Width(), 240);
  EXPECT_EQ(time->layouts[0].rect.right, 240 - 6 - 4);
  // The Today screen turns to 320 wide; the item's next paint fits its
  // width, and the size change reaches the layout.
  device.Set("screen", "320x240");
  SetWindowPos(today.window, NULL, 0, 0, 320, 240, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_TRUE(FitWidthToParent(item.window));
  EXPECT_EQ(item.composeBuffer.Width(), 320);
  EXPECT_EQ(item.backgroundBuffer.Width(), 320);
  ASSERT_EQ(time->layouts.size(), 2u);
  EXPECT_EQ(time->layouts[1].rect.right, 320 - 6 - 6);
}

TEST_F(ItemViewsTest, ViewsAreForcedOnlyAfterABackgroundRebuild) {
  auto* riseSet = new Recording<RiseSetView>(&item, 0, 40);
  item.riseSetView = riseSet;
  item.UpdateLayout();
  // The window takes the item's size (no new layout) and paints.
  SetWindowPos(item.window, NULL, 0, 0, 240, 75, SWP_NOZORDER | SWP_NOMOVE);
  itemtest::Pump();
  EXPECT_FALSE(item.backgroundDirty);
  const auto paint = [this] {
    InvalidateRect(item.window, NULL, FALSE);
    itemtest::Pump();
  };
  paint();
  EXPECT_EQ(date->paints, (std::vector<bool>{true, false}));
  EXPECT_EQ(moon->paints, (std::vector<bool>{true, false}));
  EXPECT_EQ(time->paints, (std::vector<bool>{true, false}));
  EXPECT_TRUE(riseSet->paints.empty());  // not the page shown
  EXPECT_EQ(today.watermarkRequests.size(), 1u);

  // A page switch forces the page's view only.
  onRiseSetPage = true;
  item.pageChanged = 1;
  paint();
  EXPECT_EQ(riseSet->paints, std::vector<bool>{true});
  EXPECT_EQ(date->paints.back(), false);
  EXPECT_EQ(moon->paints.back(), false);
  EXPECT_EQ(time->paints.size(), 2u);
  EXPECT_FALSE(item.pageChanged);
  paint();
  EXPECT_EQ(riseSet->paints, (std::vector<bool>{true, false}));

  // A selection marks the background dirty: the next paint rebuilds it with
  // the highlight and forces every view of the page.
  item.SelectItem();
  itemtest::Pump();
  EXPECT_EQ(today.colourRequests.back(), static_cast<WPARAM>(TODAYCOLOR_HIGHLIGHT));
  EXPECT_EQ(date->paints.back(), true);
  EXPECT_EQ(riseSet->paints.back(), true);
  onRiseSetPage = false;
}

}  // namespace
