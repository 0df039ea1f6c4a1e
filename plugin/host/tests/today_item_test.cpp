// The item object's operations on an item of the test's own: the location
// read, the rebuild and its views, the release of every GDI object, the
// clock tick and the astronomy's minute, the Today screen's height query,
// position changes and the selection.
#include <gtest/gtest.h>

#include <windows.h>

#include "item_harness.h"
#include "settings.h"
#include "today_item.h"
#include "views.h"

namespace {

class TodayItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    onRiseSetPage = false;
    lastTop = 0;
    shellReady = CreateEventW(NULL, TRUE, TRUE, TEXT("SYSTEM/ShellAPIReady"));
    window = itemtest::CreateItemWindow(&item, today.window, 0, 240, 0);
  }
  void TearDown() override { CloseHandle(shellReady); }

  void SetSetting(const WCHAR* name, DWORD value) {
    HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    WriteDword(key, name, value);
    CloseKey(key);
  }

  /* Gives the item window the height of the last layout, as the Today
   * screen does after its height query. */
  void ApplyHeight() {
    SetWindowPos(window, NULL, 0, 0, 240, item.cachedHeight, SWP_NOZORDER | SWP_NOMOVE);
    itemtest::Pump();
  }

  itemtest::Device device;
  itemtest::TodayScreen today;
  TodayItem item;
  HWND window = NULL;
  HANDLE shellReady = NULL;
};

TEST_F(TodayItemTest, LocationIsReadAtLoadWithItsDefaults) {
  item.LoadLocation(window);
  EXPECT_EQ(item.astro.latitude, 35.65809893608093);
  EXPECT_EQ(item.astro.longitude, 139.74135398864746);
  EXPECT_EQ(item.window, window);

  SetSetting(TEXT("Latitude"), static_cast<DWORD>(-52428800));  // -12.5 degrees
  SetSetting(TEXT("Longitude"), static_cast<DWORD>(EncodeLocation(-70.25)));
  item.RebuildItem();  // a rebuild does not read the location again
  EXPECT_EQ(item.astro.latitude, 35.65809893608093);
  item.LoadLocation(window);
  EXPECT_EQ(item.astro.latitude, -12.5);
  EXPECT_EQ(item.astro.longitude, -70.25);
}

TEST_F(TodayItemTest, AStoredLocationOutOfRangeIsReadInsideIt) {
  SetSetting(TEXT("Latitude"), 0x7FFFFFFF);   // 512 degrees
  SetSetting(TEXT("Longitude"), static_cast<DWORD>(EncodeLocation(200)));
  item.LoadLocation(window);
  EXPECT_EQ(item.astro.latitude, 90);
  EXPECT_EQ(item.astro.longitude, -160);

  // Near the pole but on the globe: read exactly, beyond what the pages accept.
  SetSetting(TEXT("Latitude"), static_cast<DWORD>(EncodeLocation(88)));
  item.LoadLocation(window);
  EXPECT_EQ(item.astro.latitude, 88);
}

TEST_F(TodayItemTest, RebuildMakesTheViewsTheSkinAndSettingsAskFor) {
  item.LoadLocation(window);
  EXPECT_NE(item.memoryDc, nullptr);
  EXPECT_NE(item.dateView, nullptr);
  EXPECT_NE(item.moonView, nullptr);
  EXPECT_NE(item.timeView, nullptr);
  EXPECT_NE(item.riseSetView, nullptr);  // ShowRiseSetPage defaults to 1
  EXPECT_GT(item.cachedHeight, 0);
  EXPECT_EQ(item.cachedWidth, 240);

  device.WriteText("Windows/Default.skn", "[Date]\r\nVisible=0\r\n");
  SetSetting(TEXT("ShowRiseSetPage"), 0);
  onRiseSetPage = true;
  item.RebuildItem();
  EXPECT_EQ(item.dateView, nullptr);
  EXPECT_EQ(item.riseSetView, nullptr);
  EXPECT_FALSE(onRiseSetPage);
  EXPECT_NE(item.moonView, nullptr);
  EXPECT_NE(item.timeView, nullptr);

  // With the page on, a rebuild keeps the page shown.
  SetSetting(TEXT("ShowRiseSetPage"), 1);
  onRiseSetPage = true;
  item.RebuildItem();
  EXPECT_NE(item.riseSetView, nullptr);
  EXPECT_TRUE(onRiseSetPage);
}

TEST_F(TodayItemTest, PageIsKeptAcrossDestroyAndANewStart) {
  item.LoadLocation(window);
  onRiseSetPage = true;
  // The window is destroyed (the item releases everything) and the entry
  // point is called again with a new window.
  item.ReleaseItem();
  DestroyWindow(window);
  window = itemtest::CreateItemWindow(&item, today.window, 0, 240, 0);
  item.LoadLocation(window);
  EXPECT_TRUE(onRiseSetPage);
  EXPECT_NE(item.riseSetView, nullptr);

  // Unless the rise/set page was switched off meanwhile.
  item.ReleaseItem();
  SetSetting(TEXT("ShowRiseSetPage"), 0);
  item.LoadLocation(window);
  EXPECT_FALSE(onRiseSetPage);
}

TEST(RiseSetLoadHeight, IsTheMoonCellGrownByATenthWithinTheTimeCell) {
  struct Case {
    LONG moon, time, expected;
  } cases[] = {{40, 50, 44}, {40, 30, 40}, {48, 32, 48}, {32, 48, 36}, {0, 0, 0}, {41, 60, 46}};
  for (const Case& c : cases) {
    EXPECT_EQ(RiseSetLoadHeight(c.moon, c.time), c.expected) << c.moon << " " << c.time;
  }
}

TEST_F(TodayItemTest, ReleaseGivesBackEveryGdiObject) {
  const DWORD before = itemtest::GdiObjects();
  item.LoadLocation(window);
  ApplyHeight();
  item.SelectItem();
  itemtest::Pump();
  EXPECT_GT(itemtest::GdiObjects(), before);
  item.ReleaseItem();
  EXPECT_EQ(itemtest::GdiObjects(), before);
  EXPECT_EQ(item.memoryDc, nullptr);
  EXPECT_EQ(item.cachedWidth, 0);
  EXPECT_EQ(item.cachedHeight, 0);
  EXPECT_EQ(item.timeView, nullptr);
  EXPECT_EQ(item.composeBuffer.Width(), 0);
}

TEST_F(TodayItemTest, AstronomyMovesOnlyInANewUtMinuteOrWhenForced) {
  device.SetClock("2010-01-01T12:00:05+09:00");
  item.LoadLocation(window);
  const double start = item.astro.instant;
  EXPECT_EQ(start, item.now);

  device.SetClock("2010-01-01T12:00:59+09:00");
  item.TickItem(false);
  EXPECT_GT(item.now, start);
  EXPECT_EQ(item.astro.instant, start);

  device.SetClock("2010-01-01T12:01:00+09:00");
  item.TickItem(false);
  EXPECT_EQ(item.astro.instant, item.now);
  const double minute = item.astro.instant;

  device.SetClock("2010-01-01T12:01:30+09:00");
  item.TickItem(true);
  EXPECT_GT(item.astro.instant, minute);
  EXPECT_EQ(item.astro.instant, item.now);
}

TEST_F(TodayItemTest, HeightQueryAnswersTrueOnceAfterAHeightChange) {
  TODAYLISTITEM listItem = {};
  EXPECT_FALSE(item.QueryRefreshCache(&listItem));  // no window yet
  item.LoadLocation(window);
  EXPECT_FALSE(item.QueryRefreshCache(nullptr));
  EXPECT_TRUE(item.QueryRefreshCache(&listItem));
  EXPECT_EQ(listItem.cyp, static_cast<DWORD>(item.cachedHeight));
  EXPECT_FALSE(item.QueryRefreshCache(&listItem));

  // A skin with a taller date font changes the height: TRUE once more.
  const DWORD first = listItem.cyp;
  device.WriteText("Windows/Default.skn", "[Date]\r\nFontSize=20\r\n");
  item.RebuildItem();
  ASSERT_NE(static_cast<DWORD>(item.cachedHeight), first);
  EXPECT_TRUE(item.QueryRefreshCache(&listItem));
  EXPECT_EQ(listItem.cyp, static_cast<DWORD>(item.cachedHeight));
  EXPECT_FALSE(item.QueryRefreshCache(&listItem));
}

TEST_F(TodayItemTest, HeightQueryWaitsForTheShell) {
  item.LoadLocation(window);
  ResetEvent(shellReady);
  TODAYLISTITEM listItem = {};
  EXPECT_FALSE(item.QueryRefreshCache(&listItem));
  EXPECT_EQ(listItem.cyp, 0u);
  SetEvent(shellReady);
  EXPECT_TRUE(item.QueryRefreshCache(&listItem));
}

TEST_F(TodayItemTest, PositionChanges) {
  item.LoadLocation(window);
  ApplyHeight();
  const HBITMAP compose = item.composeBuffer.bitmap;
  const LONG height = item.cachedHeight;
  item.backgroundDirty = 0;
  lastTop = 0;
  RECT update = {};
  ASSERT_FALSE(GetUpdateRect(window, &update, FALSE));

  // Same size, same top: nothing.
  WINDOWPOS pos = {};
  pos.hwnd = window;
  pos.y = 0;
  pos.cx = 240;
  pos.cy = height;
  item.OnWindowPosChanged(&pos);
  EXPECT_FALSE(item.backgroundDirty);
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));

  // Moved down, same size: only the background is rebuilt.
  SetWindowPos(window, NULL, 0, 40, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
  EXPECT_EQ(lastTop, 40);
  EXPECT_TRUE(item.backgroundDirty);
  EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(item.composeBuffer.bitmap, compose);
  const size_t watermarks = today.watermarkRequests.size();
  itemtest::Pump();
  EXPECT_EQ(today.watermarkRequests.size(), watermarks + 1);

  // Another size: the layout runs. It takes the width from the parent, so
  // with the parent unchanged nothing is recreated ...
  SetWindowPos(window, NULL, 0, 0, 200, height, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(item.cachedWidth, 240);
  EXPECT_EQ(item.composeBuffer.bitmap, compose);
  // ... and with a narrower parent the buffers are made anew.
  SetWindowPos(today.window, NULL, 0, 0, 200, 320, SWP_NOZORDER | SWP_NOMOVE);
  SetWindowPos(window, NULL, 0, 0, 200, height + 1, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(item.cachedWidth, 200);
  EXPECT_EQ(item.composeBuffer.Width(), 200);
}

TEST_F(TodayItemTest, SelectionChangesTheBackground) {
  item.LoadLocation(window);
  ApplyHeight();
  item.backgroundDirty = 0;
  item.SelectItem();
  EXPECT_TRUE(item.selected);
  EXPECT_TRUE(item.backgroundDirty);
  RECT update = {};
  EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
  itemtest::Pump();
  EXPECT_FALSE(item.backgroundDirty);
  item.DeselectItem();
  EXPECT_FALSE(item.selected);
  EXPECT_TRUE(item.backgroundDirty);
}

}  // namespace
