// Painting the item: the background from the Today screen's watermark or
// highlight with the skin's panel blended on top, the views painted with
// force only after a background rebuild (or the page's view after a page
// switch), and the copy of the paint rectangle cut to the item's height.
#include <gtest/gtest.h>

#include <windows.h>

#include "graphics.h"
#include "item_harness.h"
#include "recording_view.h"
#include "today_item.h"
#include "views.h"

namespace {

using itemtest::ImagePixel;
using itemtest::Recording;

/* The 24-bit opacity blend of one channel. */
BYTE Blend(BYTE source, BYTE destination, int weight) {
  return BYTE(BlendTable[weight * 256 + source] + BlendTable[(255 - weight) * 256 + destination]);
}

COLORREF BlendColour(COLORREF source, COLORREF destination, int weight) {
  return RGB(Blend(GetRValue(source), GetRValue(destination), weight),
             Blend(GetGValue(source), GetGValue(destination), weight),
             Blend(GetBValue(source), GetBValue(destination), weight));
}

/* A bare item 240 x 75 (worked-example sizes) with recording views. */
class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    onRiseSetPage = false;
    itemtest::PrepareBareItem(item, today.window);
    date = new Recording<DateView>(&item, 0, 16);
    date->internalLeading = 3;
    moon = new Recording<MoonView>(&item, 48, 48);
    time = new Recording<TimeView>(&item, 0, 32);
    riseSet = new Recording<RiseSetView>(&item, 0, 40);
    item.dateView = date;
    item.moonView = moon;
    item.timeView = time;
    item.riseSetView = riseSet;
    item.skin.panelColor = RGB(0xFF, 0xFF, 0xFF);
    item.LayoutItem();
    ASSERT_EQ(item.cachedHeight, 75);
    HDC screen = GetDC(NULL);
    target = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    targetImage.Create(240, 120, 24, kDibSurface, NULL, NULL);
    previous = SelectObject(target, targetImage.bitmap);
  }
  void TearDown() override {
    SelectObject(target, previous);
    DeleteDC(target);
    targetImage.Release();
  }

  void Paint(LONG top = 0, LONG bottom = 75) {
    const RECT rect = {0, top, 240, bottom};
    item.PaintItem(target, rect);
  }

  itemtest::Device device;
  itemtest::TodayScreen today;
  TodayItem item;
  Recording<DateView>* date = nullptr;
  Recording<MoonView>* moon = nullptr;
  Recording<TimeView>* time = nullptr;
  Recording<RiseSetView>* riseSet = nullptr;
  HDC target = NULL;
  DibImage targetImage;
  HGDIOBJ previous = NULL;
};

TEST_F(PaintTest, WatermarkWithThePanelBlendedAtItsOpacity) {
  Paint();
  ASSERT_EQ(today.watermarkRequests.size(), 1u);
  const RECT& asked = today.watermarkRequests[0];
  EXPECT_EQ(asked.left, 0);
  EXPECT_EQ(asked.top, 0);
  EXPECT_EQ(asked.right, 240);
  EXPECT_EQ(asked.bottom, 75);
  EXPECT_FALSE(item.backgroundDirty);

  // Opacity 33 is weight 84. Margins are 2: row 1 is outside the panel,
  // row 10 inside; the corner pixel (2, 2) lies outside the rounded shape.
  const int weight = 84;
  const COLORREF white = RGB(0xFF, 0xFF, 0xFF);
  for (int y : {1, 10, 40, 72}) {
    const COLORREF water = today.WatermarkColour(y);
    EXPECT_EQ(ImagePixel(item.backgroundBuffer, 120, y), y < 2 || y >= 73 ? water : BlendColour(white, water, weight))
        << y;
  }
  EXPECT_EQ(ImagePixel(item.backgroundBuffer, 1, 40), today.WatermarkColour(40));
  EXPECT_EQ(ImagePixel(item.backgroundBuffer, 2, 2), today.WatermarkColour(2));
  EXPECT_EQ(ImagePixel(item.backgroundBuffer, 4, 4), BlendColour(white, today.WatermarkColour(4), weight));
  // The compose buffer took the background and the window got it.
  EXPECT_EQ(ImagePixel(item.composeBuffer, 120, 40), ImagePixel(item.backgroundBuffer, 120, 40));
  EXPECT_EQ(ImagePixel(targetImage, 120, 40), ImagePixel(item.backgroundBuffer, 120, 40));
}

TEST_F(PaintTest, OpacityWeights) {
  today.solidWatermark = true;
  struct Case {
    LONG opacity;
    int grey;
  } cases[] = {{33, 84}, {0, 0}, {100, 255}, {50, 127}, {1, 2}};
  for (const Case& c : cases) {
    item.skin.panelOpacity = c.opacity;
    item.backgroundDirty = 1;
    Paint();
    EXPECT_EQ(ImagePixel(item.backgroundBuffer, 120, 40), RGB(c.grey, c.grey, c.grey)) << c.opacity;
  }
}

TEST_F(PaintTest, SelectionPaintsTheHighlightWithThePanel) {
  item.SelectItem();
  Paint();
  EXPECT_TRUE(today.watermarkRequests.empty());
  ASSERT_EQ(today.colourRequests.size(), 1u);
  EXPECT_EQ(today.colourRequests[0], static_cast<WPARAM>(TODAYCOLOR_HIGHLIGHT));
  EXPECT_EQ(ImagePixel(item.backgroundBuffer, 120, 1), today.highlightColour);
  EXPECT_EQ(ImagePixel(item.backgroundBuffer, 120, 40),
            BlendColour(RGB(0xFF, 0xFF, 0xFF), today.highlightColour, 84));
  // Losing the selection brings the watermark back.
  item.DeselectItem();
  Paint();
  EXPECT_EQ(today.watermarkRequests.size(), 1u);
  EXPECT_EQ(ImagePixel(item.backgroundBuffer, 120, 1), today.WatermarkColour(1));
}

TEST_F(PaintTest, ViewsAreForcedOnlyAfterABackgroundRebuild) {
  date->paints.clear();
  Paint();
  Paint();
  EXPECT_EQ(date->paints, (std::vector<bool>{true, false}));
  EXPECT_EQ(moon->paints, (std::vector<bool>{true, false}));
  EXPECT_EQ(time->paints, (std::vector<bool>{true, false}));
  EXPECT_TRUE(riseSet->paints.empty());  // not the page shown
  EXPECT_EQ(today.watermarkRequests.size(), 1u);

  // A page switch forces the page's view only.
  onRiseSetPage = true;
  item.pageChanged = 1;
  Paint();
  EXPECT_EQ(riseSet->paints, std::vector<bool>{true});
  EXPECT_EQ(date->paints.back(), false);
  EXPECT_EQ(moon->paints.back(), false);
  EXPECT_EQ(time->paints.size(), 2u);
  EXPECT_FALSE(item.pageChanged);
  Paint();
  EXPECT_EQ(riseSet->paints, (std::vector<bool>{true, false}));
}

TEST_F(PaintTest, PaintRectangleIsCutToTheItemsHeight) {
  const COLORREF marker = RGB(1, 2, 3);
  HBRUSH brush = CreateSolidBrush(marker);
  const RECT all = {0, 0, 240, 120};
  FillRect(target, &all, brush);
  DeleteObject(brush);

  Paint(70, 110);  // reaches below the item
  EXPECT_EQ(ImagePixel(targetImage, 50, 69), marker);
  EXPECT_EQ(ImagePixel(targetImage, 50, 70), ImagePixel(item.composeBuffer, 50, 70));
  EXPECT_EQ(ImagePixel(targetImage, 50, 74), ImagePixel(item.composeBuffer, 50, 74));
  EXPECT_EQ(ImagePixel(targetImage, 50, 75), marker);

  brush = CreateSolidBrush(marker);
  FillRect(target, &all, brush);
  DeleteObject(brush);
  Paint(90, 100);  // starts below the last row: the last row is copied
  EXPECT_EQ(ImagePixel(targetImage, 50, 73), marker);
  EXPECT_EQ(ImagePixel(targetImage, 50, 74), ImagePixel(item.composeBuffer, 50, 74));
  EXPECT_EQ(ImagePixel(targetImage, 50, 75), marker);
  EXPECT_EQ(ImagePixel(targetImage, 50, 90), marker);
}

TEST_F(PaintTest, BackgroundLeavesNoObjectBehind) {
  const DWORD before = itemtest::GdiObjects();
  Paint();
  item.SelectItem();
  Paint();
  EXPECT_EQ(itemtest::GdiObjects(), before);
}

}  // namespace
