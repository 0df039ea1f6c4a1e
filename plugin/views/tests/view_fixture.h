// What the moon and rise/set view tests share: an item of the test's own
// in a Tokyo device, its skin files written into the device, painted once
// so that its background exists, and a way to check that a box of the
// compose buffer shows exactly a given text.
#ifndef SELENODIA_VIEW_FIXTURE_H
#define SELENODIA_VIEW_FIXTURE_H

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "item_harness.h"
#include "today_item.h"
#include "views.h"

namespace viewtest {

/* The pixels of a rectangle of the item's compose buffer. */
inline std::vector<COLORREF> Pixels(const TodayItem& item, const RECT& r) {
  std::vector<COLORREF> out;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) out.push_back(itemtest::ImagePixel(item.composeBuffer, x, y));
  return out;
}

class ViewFixture : public ::testing::Test {
 protected:
  explicit ViewFixture(const char* clock = "2010-01-01T12:00:00+09:00") : device(clock) {}

  void SetUp() override {
    onRiseSetPage = false;
    lastTop = 0;
    shellReady = CreateEventW(NULL, TRUE, TRUE, TEXT("SYSTEM/ShellAPIReady"));
    today.solidWatermark = true;
    today.watermarkColour = RGB(0, 0, 0);
  }
  void TearDown() override {
    if (window) DestroyWindow(window);
    CloseHandle(shellReady);
  }

  /* Writes `text` as the plug-in's Default.skn (the tests' plug-in folder
   * is \Windows). */
  void Skin(const std::string& text) { device.WriteText("Windows/Default.skn", text); }

  /* Builds the item in a window `width` wide, gives it its height and
   * paints it once (the background then exists). */
  void Build(int width = 240) {
    window = itemtest::CreateItemWindow(&item, today.window, 0, width, 0);
    item.LoadLocation(window);
    SetWindowPos(window, NULL, 0, 0, width, item.cachedHeight, SWP_NOZORDER | SWP_NOMOVE);
    itemtest::Pump();
  }

  /* Moves the device clock and the item's instant and astronomy to `iso`. */
  void At(const char* iso) {
    device.SetClock(iso);
    item.TickItem(true);
  }

  /* The box shows exactly `text` as drawn with `font` in `colour`, left
   * aligned at the box's corner and clipped to it, over the background;
   * and the text left marks in it. */
  void ExpectBoxShows(const RECT& box, HFONT font, COLORREF colour, UINT align, LONG refX, LONG refY,
                      const std::u16string& text) {
    const std::vector<COLORREF> drawn = Pixels(item, box);
    Copy(item.composeBuffer, box.left, box.top, box.right - box.left, box.bottom - box.top, item.backgroundBuffer,
         box.left, box.top);
    const std::vector<COLORREF> background = Pixels(item, box);
    HGDIOBJ previous = SelectObject(item.memoryDc, font);
    SetTextColor(item.memoryDc, colour);
    SetBkMode(item.memoryDc, TRANSPARENT);
    SetTextAlign(item.memoryDc, align);
    ExtTextOutW(item.memoryDc, refX, refY, ETO_CLIPPED, &box, reinterpret_cast<const WCHAR*>(text.c_str()),
                UINT(text.size()), NULL);
    SelectObject(item.memoryDc, previous);
    const std::vector<COLORREF> expected = Pixels(item, box);
    EXPECT_NE(expected, background) << "the reference text draws nothing";
    EXPECT_EQ(drawn, expected) << "the box does not show \"" << std::string(text.begin(), text.end()) << "\"";
  }

  itemtest::Device device;
  itemtest::TodayScreen today;
  TodayItem item;
  HWND window = NULL;
  HANDLE shellReady = NULL;
};

}  // namespace viewtest

#endif
