// The time view: the strip's glyph widths, the glyphs shown in 12- and
// 24-hour mode with and without the leading zero, what a tick
// invalidates, and where the glyphs and the marker land in the cell. The
// digit strip's glyphs are solid greys (itemtest::DigitStrip) drawn over
// a black background, so each pixel names the glyph drawn there.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "item_harness.h"
#include "today_item.h"
#include "views.h"

namespace {

using itemtest::GlyphLevel;
using itemtest::Grey;
using itemtest::ImagePixel;

TEST(TimeViewStrip, WidthsFollowTheStripWidth) {
  struct Case {
    int strip;
    LONG digit, colon;
  } cases[] = {{115, 10, 5}, {230, 20, 10}, {100, 9, 1}, {0, 0, 0}, {23, 2, 1}};
  for (const Case& c : cases) {
    LONG digit = -1;
    LONG colon = -1;
    TimeView::StripWidths(c.strip, &digit, &colon);
    EXPECT_EQ(digit, c.digit) << c.strip;
    EXPECT_EQ(colon, c.colon) << c.strip;
  }
}

class TimeViewTest : public ::testing::Test {
 protected:
  /* Loads the item with a 10 + 5 strip `stripHeight` high and a marker
   * pair 12 x 10 on a black background without panel. */
  void Load(const char* locale, const std::string& timeKeys, int stripHeight = 32) {
    device.Set("locale", locale);
    device.WriteFile("Windows/DefDigit.bmp", itemtest::DigitStrip(10, 5, stripHeight));
    device.WriteFile("Windows/DefMarker.bmp", itemtest::MarkerPair(12, 10));
    device.WriteText("Windows/Default.skn",
                     "[Panel]\r\nOpacity=0\r\n[Time]\r\nDigitSpacing=0\r\nMarkerSpacing=3\r\n" + timeKeys);
    live.today.solidWatermark = true;
    live.Load();
    view = live.item->timeView;
    ASSERT_NE(view, nullptr);
  }

  /* Moves the clock and ticks the item (the time view and the others). */
  void TickAt(const char* iso) {
    device.SetClock(iso);
    live.item->TickItem(false);
  }

  /* The grey in the middle of the glyph cell that starts at `x`. */
  int GlyphAt(LONG x) const { return Grey(ImagePixel(live.item->composeBuffer, x + 4, view->y + 5)); }

  itemtest::Device device{"2010-01-01T00:07:00+09:00"};
  itemtest::LiveItem live;
  TimeView* view = nullptr;
};

struct ShownCase {
  const char* clock;
  LONG tens, units, minuteTens, minuteUnits, pm;
};

TEST_F(TimeViewTest, TwelveHourMode) {
  Load("en-US", "LeadingZero=0\r\n");
  EXPECT_FALSE(view->use24Hour);
  EXPECT_EQ(view->markerWidth, 12);
  // Cell: 4 digits + colon + marker spacing + marker.
  EXPECT_EQ(view->width, 5 + 4 * 10 + 12 + 3);
  EXPECT_EQ(view->markerX, view->minuteUnitsX + 10 + 3);
  const ShownCase cases[] = {
      {"2010-01-01T00:07:00+09:00", 1, 2, 0, 7, 0},
      {"2010-01-01T12:30:00+09:00", 1, 2, 3, 0, 1},
      {"2010-01-01T13:05:00+09:00", kBlankGlyph, 1, 0, 5, 1},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.clock);
    TickAt(c.clock);
    itemtest::Pump();
    EXPECT_EQ(view->hourTens, c.tens);
    EXPECT_EQ(view->hourUnits, c.units);
    EXPECT_EQ(view->minuteTens, c.minuteTens);
    EXPECT_EQ(view->minuteUnits, c.minuteUnits);
    EXPECT_EQ(view->isPm, c.pm);
    EXPECT_EQ(GlyphAt(view->hourTensX), GlyphLevel(c.tens));
    EXPECT_EQ(GlyphAt(view->hourUnitsX), GlyphLevel(c.units));
    EXPECT_EQ(GlyphAt(view->minuteTensX), GlyphLevel(c.minuteTens));
    EXPECT_EQ(GlyphAt(view->minuteUnitsX), GlyphLevel(c.minuteUnits));
    EXPECT_EQ(Grey(ImagePixel(live.item->composeBuffer, view->markerX + 5, view->y + view->height - 5)),
              c.pm ? 180 : 90);
  }
}

TEST_F(TimeViewTest, TwentyFourHourLeadingZero) {
  struct Case {
    const char* keys;
    LONG tens;
  } cases[] = {{"LeadingZero=0\r\n", kBlankGlyph}, {"LeadingZero=1\r\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Load("ja-JP", c.keys);
    EXPECT_TRUE(view->use24Hour);
    EXPECT_EQ(view->width, 5 + 4 * 10);
    TickAt("2010-01-01T09:41:00+09:00");
    itemtest::Pump();
    EXPECT_EQ(view->hourTens, c.tens);
    EXPECT_EQ(view->hourUnits, 9);
    EXPECT_EQ(GlyphAt(view->hourTensX), GlyphLevel(c.tens));
    EXPECT_EQ(GlyphAt(view->hourUnitsX), GlyphLevel(9));
    EXPECT_EQ(GlyphAt(view->colonX), GlyphLevel(kColonGlyph));
    EXPECT_EQ(GlyphAt(view->minuteTensX), GlyphLevel(4));
    EXPECT_EQ(GlyphAt(view->minuteUnitsX), GlyphLevel(1));
  }
}

TEST_F(TimeViewTest, LeadingZeroAsTheLocaleSays) {
  // de-DE writes hours with a leading zero, ja-JP without.
  Load("de-DE", "LeadingZero=2\r\n");
  EXPECT_TRUE(view->leadingZero);
  EXPECT_TRUE(view->use24Hour);
  Load("ja-JP", "LeadingZero=2\r\n");
  EXPECT_FALSE(view->leadingZero);
}

TEST_F(TimeViewTest, AMinuteTickInvalidatesOnlyTheMinuteCells) {
  Load("ja-JP", "LeadingZero=1\r\n");
  TickAt("2010-01-01T09:41:00+09:00");
  itemtest::Pump();
  live.Validate();

  TickAt("2010-01-01T09:42:00+09:00");
  EXPECT_TRUE(view->minutesDirty);
  EXPECT_FALSE(view->hoursDirty);
  RECT invalid = {};
  ASSERT_TRUE(live.Invalid(&invalid));
  EXPECT_EQ(invalid.left, view->minuteTensX);
  EXPECT_EQ(invalid.right, view->minuteUnitsX + view->digitWidth);
  EXPECT_EQ(invalid.top, view->y);
  EXPECT_EQ(invalid.bottom, view->y + view->height);

  // The paint redraws the minutes only: hour cells and colon are left as
  // they are (a scribble there survives).
  DibImage& compose = live.item->composeBuffer;
  const RECT scribble = {view->hourTensX, view->y, view->colonX + view->colonWidth, view->y + 1};
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  FillRect(live.item->memoryDc, &scribble, brush);
  DeleteObject(brush);
  itemtest::Pump();
  EXPECT_FALSE(view->minutesDirty);
  EXPECT_EQ(ImagePixel(compose, view->hourUnitsX + 1, view->y), RGB(1, 2, 3));
  EXPECT_EQ(ImagePixel(compose, view->colonX + 1, view->y), RGB(1, 2, 3));
  EXPECT_EQ(GlyphAt(view->minuteUnitsX), GlyphLevel(2));

  // The hour changes: the hour cells too.
  live.Validate();
  TickAt("2010-01-01T10:00:00+09:00");
  ASSERT_TRUE(live.Invalid(&invalid));
  EXPECT_EQ(invalid.left, view->hourTensX);
  EXPECT_EQ(invalid.right, view->minuteUnitsX + view->digitWidth);
}

TEST_F(TimeViewTest, MarkerStandsOnePixelAboveTheBottom) {
  Load("en-US", "");
  const DibImage& compose = live.item->composeBuffer;
  const LONG bottom = view->y + view->height;
  const LONG x = view->markerX + 5;
  EXPECT_EQ(Grey(ImagePixel(compose, x, bottom - 1)), 0);
  EXPECT_EQ(Grey(ImagePixel(compose, x, bottom - 2)), 90);
  EXPECT_EQ(Grey(ImagePixel(compose, x, bottom - 11)), 90);
  EXPECT_EQ(Grey(ImagePixel(compose, x, bottom - 12)), 0);

  // Turning to PM invalidates the marker's cell, one row above the bottom.
  live.Validate();
  TickAt("2010-01-01T12:00:00+09:00");
  RECT invalid = {};
  ASSERT_TRUE(live.Invalid(&invalid));
  EXPECT_TRUE(view->markerDirty);
  itemtest::Pump();
  EXPECT_EQ(Grey(ImagePixel(compose, x, bottom - 2)), 180);
}

TEST_F(TimeViewTest, ALowStripStillGivesAThirtyTwoPixelCell) {
  Load("ja-JP", "LeadingZero=1\r\n", 20);
  EXPECT_EQ(view->height, 32);
  const DibImage& compose = live.item->composeBuffer;
  const LONG x = view->minuteUnitsX + 4;
  EXPECT_EQ(Grey(ImagePixel(compose, x, view->y)), GlyphLevel(7));
  EXPECT_EQ(Grey(ImagePixel(compose, x, view->y + 19)), GlyphLevel(7));
  EXPECT_EQ(Grey(ImagePixel(compose, x, view->y + 20)), 0);
  EXPECT_EQ(Grey(ImagePixel(compose, x, view->y + 31)), 0);
}

TEST_F(TimeViewTest, AMissingStripDrawsNothing) {
  device.WriteText("Windows/Default.skn", "[Panel]\r\nOpacity=0\r\n");
  live.today.solidWatermark = true;
  live.Load();
  view = live.item->timeView;
  EXPECT_EQ(view->digitWidth, 0);
  EXPECT_EQ(view->colonWidth, 0);
  EXPECT_EQ(view->height, 32);
  EXPECT_EQ(view->width, 4 * -2);  // only the built-in digit spacing
}

}  // namespace
