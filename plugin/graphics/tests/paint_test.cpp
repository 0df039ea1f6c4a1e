// Painting the item: the background from the Today screen's watermark or
// highlight with the skin's panel blended on top, the views drawn between
// the rebuild and the copy (with force only after a rebuild), and the copy
// of the paint rectangle cut to the item's height.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "graphics.h"
#include "skin.h"
#include "today_screen.h"

namespace {

using itemtest::ImagePixel;

/* The 24-bit opacity blend of one channel. */
BYTE Blend(BYTE source, BYTE destination, int weight) {
  return BYTE(BlendTable[weight * 256 + source] + BlendTable[(255 - weight) * 256 + destination]);
}

COLORREF BlendColour(COLORREF source, COLORREF destination, int weight) {
  return RGB(Blend(GetRValue(source), GetRValue(destination), weight),
             Blend(GetGValue(source), GetGValue(destination), weight),
             Blend(GetBValue(source), GetBValue(destination), weight));
}

/* The canvas of an item 240 x 75 (the worked example's size) on the
 * Today screen, with the built-in skin at 96 dpi and a white panel, and a
 * target surface 240 x 120 for the window's paint. The views' procedure
 * records its calls. */
class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    itemtest::RegisterOnce(TEXT("PaintTestItem"), DefWindowProcW);
    canvas.window = CreateWindowExW(0, TEXT("PaintTestItem"), TEXT("item"), WS_CHILD | WS_VISIBLE, 0, 0, 240, 75,
                                    today.window, NULL, NULL, NULL);
    HDC screen = GetDC(NULL);
    canvas.memoryDc = CreateCompatibleDC(screen);
    target = CreateCompatibleDC(screen);
    ReleaseDC(NULL, screen);
    ASSERT_TRUE(canvas.backgroundBuffer.Create(240, 75, 24, 0, NULL, NULL));
    ASSERT_TRUE(canvas.composeBuffer.Create(240, 75, 24, kDibSurface, NULL, NULL));
    original = SelectObject(canvas.memoryDc, canvas.composeBuffer.bitmap);
    skin.LoadSkinFiles(TEXT("\\Windows\\"), WideString(), SkinMetrics::ForDpi(96, 96));
    skin.panelColor = RGB(0xFF, 0xFF, 0xFF);
    targetImage.Create(240, 120, 24, kDibSurface, NULL, NULL);
    previous = SelectObject(target, targetImage.bitmap);
  }
  void TearDown() override {
    SelectObject(target, previous);
    DeleteDC(target);
    targetImage.Release();
    SelectObject(canvas.memoryDc, original);
    DeleteDC(canvas.memoryDc);
    canvas.composeBuffer.Release();
    canvas.backgroundBuffer.Release();
    DestroyWindow(canvas.window);
  }

  /* The views' procedure: records `force`; with a marker set, also draws
   * it at (100, 30) of the compose buffer. */
  static void PaintViews(void* context, bool force) {
    auto* test = static_cast<PaintTest*>(context);
    test->forces.push_back(force);
    if (test->viewMarker) {
      HBRUSH brush = CreateSolidBrush(*test->viewMarker);
      const RECT dot = {100, 30, 101, 31};
      FillRect(test->canvas.memoryDc, &dot, brush);
      DeleteObject(brush);
    }
  }

  void Paint(bool rebuild, LONG top = 0, LONG bottom = 75) {
    const RECT rect = {0, top, 240, bottom};
    PaintItem(target, rect, canvas, skin, rebuild, PaintViews, this);
  }

  itemtest::Device device;
  itemtest::TodayScreen today;
  ItemCanvas canvas;
  SkinSettings skin;
  HGDIOBJ original = NULL;
  std::vector<bool> forces;
  const COLORREF* viewMarker = nullptr;
  HDC target = NULL;
  DibImage targetImage;
  HGDIOBJ previous = NULL;
};

TEST_F(PaintTest, WatermarkWithThePanelBlendedAtItsOpacity) {
  Paint(true);
  ASSERT_EQ(today.watermarkRequests.size(), 1u);
  const RECT& asked = today.watermarkRequests[0];
  EXPECT_EQ(asked.left, 0);
  EXPECT_EQ(asked.top, 0);
  EXPECT_EQ(asked.right, 240);
  EXPECT_EQ(asked.bottom, 75);

  // Opacity 33 is weight 84. Margins are 2: row 1 is outside the panel,
  // row 10 inside; the corner pixel (2, 2) lies outside the rounded shape.
  const int weight = 84;
  const COLORREF white = RGB(0xFF, 0xFF, 0xFF);
  const DibImage& background = canvas.backgroundBuffer;
  for (int y : {1, 10, 40, 72}) {
    const COLORREF water = today.WatermarkColour(y);
    EXPECT_EQ(ImagePixel(background, 120, y), y < 2 || y >= 73 ? water : BlendColour(white, water, weight)) << y;
  }
  EXPECT_EQ(ImagePixel(background, 1, 40), today.WatermarkColour(40));
  EXPECT_EQ(ImagePixel(background, 2, 2), today.WatermarkColour(2));
  EXPECT_EQ(ImagePixel(background, 4, 4), BlendColour(white, today.WatermarkColour(4), weight));
  // The compose buffer took the background and the window got it.
  EXPECT_EQ(ImagePixel(canvas.composeBuffer, 120, 40), ImagePixel(background, 120, 40));
  EXPECT_EQ(ImagePixel(targetImage, 120, 40), ImagePixel(background, 120, 40));
}

TEST_F(PaintTest, OpacityWeights) {
  today.solidWatermark = true;
  struct Case {
    LONG opacity;
    int grey;
  } cases[] = {{33, 84}, {0, 0}, {100, 255}, {50, 127}, {1, 2}};
  for (const Case& c : cases) {
    skin.panelOpacity = c.opacity;
    Paint(true);
    EXPECT_EQ(ImagePixel(canvas.backgroundBuffer, 120, 40), RGB(c.grey, c.grey, c.grey)) << c.opacity;
  }
}

TEST_F(PaintTest, SelectionPaintsTheHighlightWithThePanel) {
  canvas.selected = 1;
  Paint(true);
  EXPECT_TRUE(today.watermarkRequests.empty());
  ASSERT_EQ(today.colourRequests.size(), 1u);
  EXPECT_EQ(today.colourRequests[0], static_cast<WPARAM>(TODAYCOLOR_HIGHLIGHT));
  EXPECT_EQ(ImagePixel(canvas.backgroundBuffer, 120, 1), today.highlightColour);
  EXPECT_EQ(ImagePixel(canvas.backgroundBuffer, 120, 40),
            BlendColour(RGB(0xFF, 0xFF, 0xFF), today.highlightColour, 84));
  // Losing the selection brings the watermark back.
  canvas.selected = 0;
  Paint(true);
  EXPECT_EQ(today.watermarkRequests.size(), 1u);
  EXPECT_EQ(ImagePixel(canvas.backgroundBuffer, 120, 1), today.WatermarkColour(1));
}

TEST_F(PaintTest, ViewsDrawBetweenTheRebuildAndTheCopyForcedOnlyAfterARebuild) {
  const COLORREF marker = RGB(7, 8, 9);
  viewMarker = &marker;
  Paint(true);
  // What the views drew is neither covered by the background nor missing
  // from the window.
  EXPECT_EQ(ImagePixel(canvas.composeBuffer, 100, 30), marker);
  EXPECT_EQ(ImagePixel(targetImage, 100, 30), marker);
  EXPECT_NE(ImagePixel(canvas.backgroundBuffer, 100, 30), marker);
  Paint(false);
  EXPECT_EQ(forces, (std::vector<bool>{true, false}));
  EXPECT_EQ(today.watermarkRequests.size(), 1u);  // no rebuild: the host is not asked
}

TEST_F(PaintTest, PaintRectangleIsCutToTheItemsHeight) {
  const COLORREF marker = RGB(1, 2, 3);
  HBRUSH brush = CreateSolidBrush(marker);
  const RECT all = {0, 0, 240, 120};
  FillRect(target, &all, brush);
  DeleteObject(brush);

  Paint(true, 70, 110);  // reaches below the item
  EXPECT_EQ(ImagePixel(targetImage, 50, 69), marker);
  EXPECT_EQ(ImagePixel(targetImage, 50, 70), ImagePixel(canvas.composeBuffer, 50, 70));
  EXPECT_EQ(ImagePixel(targetImage, 50, 74), ImagePixel(canvas.composeBuffer, 50, 74));
  EXPECT_EQ(ImagePixel(targetImage, 50, 75), marker);

  brush = CreateSolidBrush(marker);
  FillRect(target, &all, brush);
  DeleteObject(brush);
  Paint(false, 90, 100);  // starts below the last row: the last row is copied
  EXPECT_EQ(ImagePixel(targetImage, 50, 73), marker);
  EXPECT_EQ(ImagePixel(targetImage, 50, 74), ImagePixel(canvas.composeBuffer, 50, 74));
  EXPECT_EQ(ImagePixel(targetImage, 50, 75), marker);
  EXPECT_EQ(ImagePixel(targetImage, 50, 90), marker);
}

TEST_F(PaintTest, BackgroundLeavesNoObjectBehind) {
  const DWORD before = itemtest::GdiObjects();
  Paint(true);
  canvas.selected = 1;
  Paint(true);
  EXPECT_EQ(itemtest::GdiObjects(), before);
}

}  // namespace
