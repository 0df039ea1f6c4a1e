// The rise/set view: the columns that fit a width, the label placement,
// the load heights, the bars of Tokyo's days and of a polar night with
// their labels, and the five-day cache that moves with the date.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "astro.h"
#include "view_fixture.h"

namespace {

/* Colours of the test skin: every part of a bar distinct. */
constexpr COLORREF kSunFrame = RGB(200, 0, 0);
constexpr COLORREF kSunDark = RGB(0, 0, 120);
constexpr COLORREF kSunLight = RGB(255, 170, 0);
constexpr COLORREF kMoonFrame = RGB(0, 200, 0);
constexpr COLORREF kMoonDark = RGB(0, 60, 60);
constexpr COLORREF kMoonLight = RGB(150, 240, 255);

const char kSkin[] =
    "[RiseSet]\n"
    "SunBarFrameColor=0x0000C8\nSunBarDarkColor=0x780000\nSunBarLightColor=0x00AAFF\n"
    "MoonBarFrameColor=0x00C800\nMoonBarDarkColor=0x3C3C00\nMoonBarLightColor=0xFFF096\n";

TEST(RiseSetColumns, LayoutCasesWithLabelWidth28AndIconSize18) {
  struct Case {
    LONG width, count, columnWidth, cellWidth;
  } cases[] = {
      {240, 2, 108, 239}, {320, 3, 98, 320}, {480, 5, 89, 477}, {481, 5, 89, 477}, {2000, 5, 393, 1997},
      {80, 1, 60, 80},   // narrower than one minimum column: still one, narrower than the labels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const RiseSetColumns columns = FitRiseSetColumns(c.width, 18, 28, 2, 3);
    EXPECT_EQ(columns.count, c.count);
    EXPECT_EQ(columns.columnWidth, c.columnWidth);
    EXPECT_EQ(columns.cellWidth, c.cellWidth);
  }
}

TEST(RiseSetLabels, PlacementOverABarFrom20To128) {
  struct Case {
    LONG first, second, placedFirst, placedSecond;
  } cases[] = {
      {30, 40, 34, 64},    // clamped to the left end, then pushed right
      {60, 70, 50, 80},    // pushed apart both ways
      {110, 125, 91, 114}, // against the right end: still closer than 30
      {50, 100, 50, 100},  // far enough apart: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    LONG first = c.first, second = c.second;
    PlaceRiseSetLabels(20, 128, 28, 2, &first, &second);
    EXPECT_EQ(first, c.placedFirst);
    EXPECT_EQ(second, c.placedSecond);
  }
  LONG one = 10;
  PlaceRiseSetLabels(20, 128, 28, 2, &one, nullptr);
  EXPECT_EQ(one, 34);
  one = 127;
  PlaceRiseSetLabels(20, 128, 28, 2, &one, nullptr);
  EXPECT_EQ(one, 114);
}

class RiseSetViewTest : public viewtest::ViewFixture {
 protected:
  explicit RiseSetViewTest(const char* clock = "2010-01-01T12:00:00+09:00") : ViewFixture(clock) {}

  void SetUp() override {
    ViewFixture::SetUp();
    Skin(kSkin);
    // Sun icon white, Moon icon grey, 18 x 18 each.
    device.WriteText("Windows/DefAstroIcon.bmp",
                     itemtest::Bmp24(36, 18, [](int x, int) { return x < 18 ? RGB(255, 255, 255) : RGB(128, 128, 128); }));
  }

  RiseSetView& View() { return *item.riseSetView; }

  /* The rectangle of bar `day` of `body` as the view draws it. */
  RECT Bar(Body body, int day) {
    const RiseSetView& v = View();
    const LONG left = v.x + v.iconSize + ScreenItemPixels().x2 + day * (v.columnWidth + ScreenItemPixels().x3);
    const LONG bottom = body == Body::Sun ? v.sunBarBottom : v.moonBarBottom;
    return {left, bottom - v.barHeight - 2, left + v.columnWidth, bottom};
  }

  /* x inside bar `r` of local time hh:mm of the bar's day. */
  static LONG At(const RECT& r, int hour, int minute) {
    return r.left + 1 + LONG((hour * 60 + minute) / 1440.0 * (r.right - r.left - 2));
  }

  /* The colour in the middle row of the bar's inside at x. */
  COLORREF Inside(const RECT& r, LONG x) { return itemtest::ImagePixel(item.composeBuffer, x, (r.top + r.bottom) / 2); }

  /* The band above a bar where its labels stand: from the cell's top for
   * the Sun, from the Sun's bars for the Moon. */
  RECT Band(const RECT& bar) {
    return {bar.left, bar.bottom == View().sunBarBottom ? View().y : View().sunBarBottom, bar.right, bar.top};
  }

  /* The band shows exactly these labels (local times of the events,
   * centred at the placed positions, bottoms on the bar). */
  void ExpectLabels(const RECT& bar, const SkyEvent* first, const SkyEvent* second, const std::u16string& a,
                    const std::u16string& b) {
    const DayEvents& day = View().days[0];
    auto pos = [&](double t) { return bar.left + 1 + LONG((t - day.dayStart) * (bar.right - bar.left - 2)); };
    LONG p1 = pos(first->instant), p2 = second ? pos(second->instant) : 0;
    PlaceRiseSetLabels(bar.left, bar.right, View().labelWidth, ScreenItemPixels().x2, &p1, second ? &p2 : nullptr);
    const RECT band = Band(bar);
    const std::vector<COLORREF> drawn = viewtest::Pixels(item, band);
    Copy(item.composeBuffer, band.left, band.top, band.right - band.left, band.bottom - band.top,
         item.backgroundBuffer, band.left, band.top);
    HFONT font = CreateFontWithHeight(item.memoryDc, -View().textHeight, 0);
    HGDIOBJ previous = SelectObject(item.memoryDc, font);
    SetTextColor(item.memoryDc, today.textColour);
    SetBkMode(item.memoryDc, TRANSPARENT);
    SetTextAlign(item.memoryDc, TA_BOTTOM | TA_CENTER);
    ExtTextOutW(item.memoryDc, p1, bar.top, ETO_CLIPPED, &band, reinterpret_cast<const WCHAR*>(a.c_str()), 5, NULL);
    if (second)
      ExtTextOutW(item.memoryDc, p2, bar.top, ETO_CLIPPED, &band, reinterpret_cast<const WCHAR*>(b.c_str()), 5, NULL);
    SelectObject(item.memoryDc, previous);
    DeleteObject(font);
    EXPECT_EQ(drawn, viewtest::Pixels(item, band)) << "labels " << std::string(a.begin(), a.end());
  }

  std::string LocalHm(const SkyEvent& e) {
    const SYSTEMTIME t = LocalTimeOf(e.instant);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", int(t.wHour), int(t.wMinute));
    return e.found ? text : "none";
  }

  /* Ticks the page at the device clock `iso` as a clock notification does. */
  bool TickAt(const char* iso) {
    device.SetClock(iso);
    item.now = CurrentMjd();
    return View().Tick(false);
  }
};

TEST_F(RiseSetViewTest, LoadHeightsFollowTheProposedPageHeight) {
  Skin(std::string(kSkin) + "FontSize=12\n");  // 16-pixel characters
  Build();
  struct Case {
    int hint;
    LONG height, textHeight;
  } cases[] = {{44, 44, 16}, {40, 40, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    RiseSetView view(&item);
    view.Load(c.hint);
    EXPECT_EQ(view.iconSize, 18);
    EXPECT_EQ(view.barHeight, 2);
    EXPECT_EQ(view.textHeight, c.textHeight);
    EXPECT_EQ(view.height, c.height);
  }
  // Without an icon file the rows need no room for icons.
  device.WriteText("Windows/DefAstroIcon.bmp", "");
  RiseSetView bare(&item);
  bare.Load(0);
  EXPECT_EQ(bare.iconSize, 0);
  EXPECT_EQ(bare.height % 2, 0);
  EXPECT_GE(bare.height, 11 + 2 * 6);
}

TEST_F(RiseSetViewTest, TokyoFirstOfJanuaryHasBothBarsWithTheirLabels) {
  Build();
  View().Paint(true);
  const DayEvents& day = View().days[0];
  EXPECT_EQ(LocalHm(day.sunRise), "06:50");
  EXPECT_EQ(LocalHm(day.sunSet), "16:38");
  EXPECT_EQ(LocalHm(day.moonRise), "17:10");
  EXPECT_EQ(LocalHm(day.moonSet), "07:02");

  // The Sun is up from 06:50 to 16:38.
  const RECT sun = Bar(Body::Sun, 0);
  EXPECT_EQ(itemtest::ImagePixel(item.composeBuffer, sun.left, sun.top), kSunFrame);
  EXPECT_EQ(Inside(sun, sun.left + 1), kSunDark);
  EXPECT_EQ(Inside(sun, At(sun, 6, 50) - 2), kSunDark);
  EXPECT_EQ(Inside(sun, At(sun, 6, 50) + 2), kSunLight);
  EXPECT_EQ(Inside(sun, At(sun, 16, 38) - 2), kSunLight);
  EXPECT_EQ(Inside(sun, At(sun, 16, 38) + 2), kSunDark);
  EXPECT_EQ(Inside(sun, sun.right - 2), kSunDark);
  ExpectLabels(sun, &day.sunRise, &day.sunSet, TEXT("06:50"), TEXT("16:38"));

  // The Moon is up at midnight, sets at 07:02 and rises again at 17:10.
  const RECT moon = Bar(Body::Moon, 0);
  EXPECT_EQ(itemtest::ImagePixel(item.composeBuffer, moon.right - 1, moon.bottom - 1), kMoonFrame);
  EXPECT_EQ(Inside(moon, moon.left + 1), kMoonLight);
  EXPECT_EQ(Inside(moon, At(moon, 7, 2) - 2), kMoonLight);
  EXPECT_EQ(Inside(moon, At(moon, 7, 2) + 2), kMoonDark);
  EXPECT_EQ(Inside(moon, At(moon, 17, 10) - 2), kMoonDark);
  EXPECT_EQ(Inside(moon, At(moon, 17, 10) + 2), kMoonLight);
  EXPECT_EQ(Inside(moon, moon.right - 2), kMoonLight);
  ExpectLabels(moon, &day.moonSet, &day.moonRise, TEXT("07:02"), TEXT("17:10"));

  // The icons, bottom-aligned with their rows at the cell's left.
  EXPECT_EQ(itemtest::ImagePixel(item.composeBuffer, View().x, View().sunBarBottom - 1), RGB(255, 255, 255));
  EXPECT_EQ(itemtest::ImagePixel(item.composeBuffer, View().x, View().moonBarBottom - 1), RGB(128, 128, 128));
}

class RiseSetSeventhTest : public RiseSetViewTest {
 protected:
  RiseSetSeventhTest() : RiseSetViewTest("2010-01-07T12:00:00+09:00") {}
};

TEST_F(RiseSetSeventhTest, MoonOnlySetsOnTheSeventh) {
  Build();
  View().Paint(true);
  const DayEvents& day = View().days[0];
  EXPECT_FALSE(day.moonRise.found);
  EXPECT_EQ(day.moonRise.instant, 0.0);
  EXPECT_EQ(LocalHm(day.moonSet), "10:40");
  const RECT moon = Bar(Body::Moon, 0);
  EXPECT_EQ(Inside(moon, moon.left + 1), kMoonLight);
  EXPECT_EQ(Inside(moon, At(moon, 10, 40) - 2), kMoonLight);
  EXPECT_EQ(Inside(moon, At(moon, 10, 40) + 2), kMoonDark);
  EXPECT_EQ(Inside(moon, moon.right - 2), kMoonDark);
  ExpectLabels(moon, &day.moonSet, nullptr, TEXT("10:40"), TEXT(""));
}

TEST_F(RiseSetViewTest, PolarNightKeepsTheSunBarDarkWithoutLabels) {
  Build();
  item.astro.SetLocation(70, 25);
  device.Set("tz", "Europe/Helsinki");
  item.TickItem(true);
  View().Paint(true);
  const DayEvents& day = View().days[0];
  EXPECT_FALSE(day.sunRise.found);
  EXPECT_FALSE(day.sunSet.found);
  const RECT sun = Bar(Body::Sun, 0);
  for (LONG x = sun.left + 1; x < sun.right - 1; ++x) ASSERT_EQ(Inside(sun, x), kSunDark) << x;
  const RECT band = Band(sun);
  const std::vector<COLORREF> drawn = viewtest::Pixels(item, band);
  Copy(item.composeBuffer, band.left, band.top, band.right - band.left, band.bottom - band.top, item.backgroundBuffer,
       band.left, band.top);
  EXPECT_EQ(drawn, viewtest::Pixels(item, band));
}

TEST_F(RiseSetViewTest, CacheMovesByWholeDaysAndRefillsOnABackwardMoveABiasChangeOrForce) {
  Build();
  onRiseSetPage = true;
  const double firstDay = View().days[0].dayStart;
  EXPECT_EQ(firstDay, LocalMidnight(item.now));
  for (int i = 0; i < kRiseSetDays; ++i) EXPECT_EQ(View().days[i].dayStart, firstDay + i);

  // Within the day nothing is searched or invalidated.
  EXPECT_FALSE(TickAt("2010-01-01T23:59:00+09:00"));

  // Marks that a search would overwrite: a moved day keeps its mark.
  auto mark = [&](int i) {
    View().days[i].sunRise.found = 1;
    View().days[i].sunRise.instant = 12345.0 + i;
  };
  for (int i = 0; i < kRiseSetDays; ++i) mark(i);

  // One day forward: days 1..4 move down, only the new fifth day is searched.
  EXPECT_TRUE(TickAt("2010-01-02T00:00:30+09:00"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(View().days[i].sunRise.instant, 12345.0 + i + 1) << i;
  EXPECT_EQ(View().days[4].dayStart, firstDay + 5);
  EXPECT_EQ(LocalHm(View().days[4].sunRise), "06:51");
  EXPECT_TRUE(View().dirty);

  // Three days forward move the two days still in reach.
  for (int i = 0; i < kRiseSetDays; ++i) mark(i);
  EXPECT_TRUE(TickAt("2010-01-05T08:00:00+09:00"));
  EXPECT_EQ(View().days[0].sunRise.instant, 12345.0 + 3);
  EXPECT_EQ(View().days[1].sunRise.instant, 12345.0 + 4);
  EXPECT_EQ(View().days[2].dayStart, firstDay + 6);
  EXPECT_NE(View().days[2].sunRise.instant, 12345.0);

  struct Refill {
    const char* what;
    std::function<void()> change;
  } refills[] = {
      {"one day back", [&] { TickAt("2010-01-04T08:00:00+09:00"); }},
      {"five days forward", [&] { TickAt("2010-01-09T12:00:00+09:00"); }},
      {"a time zone change", [&] {
         device.Set("tz", "Asia/Seoul");  // the same bias: nothing to do
         EXPECT_FALSE(TickAt("2010-01-09T12:30:00+09:00"));
         device.Set("tz", "Europe/London");  // the same local date, another bias
         EXPECT_TRUE(TickAt("2010-01-09T13:00:00+09:00"));
       }},
      {"a forced tick", [&] { View().Tick(true); }},
  };
  for (const Refill& r : refills) {
    SCOPED_TRACE(r.what);
    for (int i = 0; i < kRiseSetDays; ++i) mark(i);
    r.change();
    const double today = LocalMidnight(item.now);
    for (int i = 0; i < kRiseSetDays; ++i) {
      EXPECT_EQ(View().days[i].dayStart, today + i) << i;
      EXPECT_GE(View().days[i].sunRise.instant, today + i) << i;  // searched anew, inside its day
      EXPECT_LE(View().days[i].sunRise.instant, today + i + 1) << i;
    }
  }
  EXPECT_EQ(View().shownBias, 0);  // London in January
}

TEST_F(RiseSetViewTest, LabelsShowLeadingZerosAndAWideScreenFitsMoreDays) {
  SetWindowPos(today.window, NULL, 0, 0, 480, 640, SWP_NOZORDER | SWP_NOMOVE);
  Build(480);
  EXPECT_GE(View().columnCount, 4);
  View().Paint(true);
  for (int i = 0; i < View().columnCount; ++i) {
    SCOPED_TRACE(i);
    const DayEvents& day = View().days[i];
    ASSERT_TRUE(day.sunRise.found);
    const RECT sun = Bar(Body::Sun, i);
    const LONG rise = sun.left + 1 + LONG((day.sunRise.instant - day.dayStart) * (sun.right - sun.left - 2));
    EXPECT_EQ(Inside(sun, rise - 1), kSunDark);
    EXPECT_EQ(Inside(sun, rise), kSunLight);
  }
  ExpectLabels(Bar(Body::Sun, 0), &View().days[0].sunRise, &View().days[0].sunSet, TEXT("06:50"), TEXT("16:38"));
}

}  // namespace
