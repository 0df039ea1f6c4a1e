// The real Selenodia.dll on a temporary device: its exports, the entry
// point with and without an item record, what it gives back at WM_DESTROY
// and FreeLibrary, and, in the real Today host, the registry notifications
// chosen by the date type, the height query, position changes and the
// selection.
#include <gtest/gtest.h>

#include <windows.h>
#include <todaycmn.h>

#include <string>
#include <vector>

#include "host.h"
#include "installed_item.h"
#include "item_harness.h"
#include "selenodia/automation.h"

namespace {

using itemtest::Device;
using itemtest::InstallItem;
using itemtest::kLibraryPath;

PFNCUSTOMINITIALIZEITEM EntryOf(HMODULE module) {
  return reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(
      GetProcAddressW(module, MAKEINTRESOURCEW(ORDINAL_INITIALIZEITEM)));
}

TEST(ItemLibrary, ExportsByOrdinalOnly) {
  Device device;
  InstallItem(device);
  HMODULE module = LoadLibraryW(kLibraryPath);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(EntryOf(module), nullptr);
  EXPECT_NE(GetProcAddressW(module, MAKEINTRESOURCEW(ORDINAL_OPTIONSDIALOGPROC)), nullptr);
  EXPECT_EQ(GetProcAddressW(module, TEXT("InitializeCustomItem")), nullptr);
  EXPECT_EQ(GetProcAddressW(module, TEXT("CustomItemOptionsDlgProc")), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(ItemLibrary, NullItemRecordMakesNoWindow) {
  Device device;
  InstallItem(device);
  itemtest::TodayScreen today;
  const DWORD objects = itemtest::GdiObjects();
  HMODULE module = LoadLibraryW(kLibraryPath);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(EntryOf(module)(nullptr, today.window), nullptr);
  itemtest::Pump();
  EXPECT_TRUE(today.watermarkRequests.empty());  // no item window ever painted
  EXPECT_TRUE(today.colourRequests.empty());
  EXPECT_EQ(itemtest::GdiObjects(), objects);
  // The entry point still works afterwards.
  TODAYLISTITEM record = {};
  HWND window = EntryOf(module)(&record, today.window);
  EXPECT_NE(window, nullptr);
  DestroyWindow(window);
  FreeLibrary(module);
}

TEST(ItemLibrary, DestroyAndFreeLibraryGiveBackEveryGdiObject) {
  Device device;
  InstallItem(device);
  itemtest::TodayScreen today;
  HANDLE ready = CreateEventW(NULL, TRUE, TRUE, TEXT("SYSTEM/ShellAPIReady"));
  const DWORD objects = itemtest::GdiObjects();
  HMODULE module = LoadLibraryW(kLibraryPath);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(itemtest::GdiObjects(), objects);  // nothing is made at load

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TODAYLISTITEM record = {};
    HWND window = EntryOf(module)(&record, today.window);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&record), 0));
    EXPECT_GT(record.cyp, 0u);
    SetWindowPos(window, NULL, 0, 0, 240, static_cast<int>(record.cyp), SWP_NOZORDER | SWP_NOMOVE);
    itemtest::Pump();
    EXPECT_FALSE(today.watermarkRequests.empty());
    SendMessageW(window, WM_TODAYCUSTOM_RECEIVEDSELECTION, 0, 0);
    itemtest::Pump();
    EXPECT_GT(itemtest::GdiObjects(), objects);
    DestroyWindow(window);
    EXPECT_EQ(itemtest::GdiObjects(), objects);
  }
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(itemtest::GdiObjects(), objects);
  CloseHandle(ready);
}

/* The item running in the real Today host. */
class HostedItemTest : public ::testing::Test {
 protected:
  void Start(const std::string& dateKeys = "") {
    WriteUserSkin(dateKeys);
    InstallItem(device);
    ASSERT_TRUE(host.Start(nullptr));
    ASSERT_TRUE(host.Settle());
    ASSERT_EQ(host.ItemCount(), 1u);
    window = host.Item(0).hwndCustom;
    ASSERT_NE(window, nullptr);
  }

  /* The user's skin: [Date] with `dateKeys` and the date font size
   * `fontSize`. */
  void WriteUserSkin(const std::string& dateKeys, int fontSize = 9) {
    device.WriteText("My Documents/Test.skn",
                     "[Date]\r\n" + dateKeys + "FontSize=" + std::to_string(fontSize) + "\r\n");
    HKEY key = NULL;
    RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), 0, NULL, 0, 0, NULL, &key, NULL);
    const WCHAR path[] = TEXT("\\My Documents\\Test.skn");
    RegSetValueExW(key, TEXT("SkinFile"), 0, REG_SZ, reinterpret_cast<const BYTE*>(path), sizeof(path));
    RegCloseKey(key);
  }

  DWORD Height() const { return host.Item(0).cyp; }

  Device device;
  selenodia::today::Host host;
  HWND window = NULL;
};

TEST_F(HostedItemTest, NotificationsFollowTheDateType) {
  // Which of the locale's values rebuild the item (seen as a new height
  // after the skin's date font changed), by date type.
  const WCHAR* values[] = {TEXT("STFmt"), TEXT("SLDte"), TEXT("SSDte"), TEXT("ICaln")};
  const std::u16string contents[][2] = {
      {TEXT("H:mm:ss"), TEXT("HH:mm:ss")}, {TEXT("yyyy'年'M'月'd'日'"), TEXT("yyyy'年'MM'月'dd'日'")},
      {TEXT("yyyy/MM/dd"), TEXT("yy/MM/dd")}, {TEXT("1"), TEXT("3")}};
  const bool watched[4][4] = {
      {true, true, false, true},   // 0: long date
      {true, false, true, true},   // 1: short date
      {true, false, false, true},  // 2: picture
      {true, false, false, false}, // 3: picture in the alternative calendar
  };
  for (int type = 0; type < 4; ++type) {
    SCOPED_TRACE(testing::Message() << "Type " << type);
    const std::string keys = "Type=" + std::to_string(type) + "\r\nFormat=M/d\r\n";
    Start(keys);
    int font = 9;
    for (int v = 0; v < 4; ++v) {
      SCOPED_TRACE(testing::Message() << "value " << v);
      const DWORD before = Height();
      const int next = font == 9 ? 14 : 9;
      WriteUserSkin(keys, next);
      itemtest::SetMachineString(TEXT("nls\\overrides"), values[v], contents[v][0]);
      host.Settle();
      const bool rebuilt = Height() != before;
      EXPECT_EQ(rebuilt, watched[type][v]);
      if (rebuilt) font = next;
      itemtest::SetMachineString(TEXT("nls\\overrides"), values[v], contents[v][1]);
      host.Settle();
    }
    host.Stop();
  }
}

TEST_F(HostedItemTest, ScreenMetricsChangeRebuilds) {
  Start();
  const DWORD before = Height();
  WriteUserSkin("", 14);
  selenodia::automation::ChangeUiMetrics();
  host.Settle();
  EXPECT_NE(Height(), before);
}

TEST_F(HostedItemTest, TheMinuteValueTicksTheItem) {
  Start();
  const RECT item = itemtest::ItemRect(host, 0);
  auto pixels = [&] {
    std::vector<COLORREF> out;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    for (LONG y = 0; y < item.bottom - item.top; ++y)
      for (LONG x = 0; x < item.right - item.left; ++x) out.push_back(itemtest::ScreenPixel(origin.x + x, origin.y + y));
    return out;
  };
  const auto noon = pixels();
  host.Settle();
  EXPECT_EQ(pixels(), noon);
  selenodia::automation::AdvanceClock(60 * 1000);  // 12:01
  host.Settle();
  EXPECT_NE(pixels(), noon);
}

TEST_F(HostedItemTest, HeightQueryAnswersTrueOnceAfterAHeightChange) {
  Start();
  EXPECT_EQ(SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, 0, 0), FALSE);
  TODAYLISTITEM record = {};
  EXPECT_EQ(SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&record), 0), TRUE);
  EXPECT_EQ(record.cyp, Height());
  EXPECT_EQ(SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&record), 0), FALSE);

  WriteUserSkin("", 14);
  SendMessageW(window, WM_USER + 1, 0, 0);  // the time format changed: rebuild
  EXPECT_EQ(SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&record), 0), TRUE);
  EXPECT_NE(record.cyp, Height());  // the host has not asked yet
  EXPECT_EQ(SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&record), 0), FALSE);
  host.Settle();
  EXPECT_EQ(record.cyp, Height());
}

TEST_F(HostedItemTest, PositionChanges) {
  Start();
  const RECT start = itemtest::ItemRect(host, 0);
  const int width = start.right - start.left;
  const int height = start.bottom - start.top;
  RECT invalid = {};
  ASSERT_FALSE(GetUpdateRect(window, &invalid, FALSE));

  // The same place and size: nothing to do.
  SetWindowPos(window, NULL, start.left, start.top, width, height, SWP_NOZORDER);
  EXPECT_FALSE(GetUpdateRect(window, &invalid, FALSE));

  // Moved: the whole item is drawn again over the watermark at its new place.
  SetWindowPos(window, NULL, start.left, start.top + 30, width, height, SWP_NOZORDER);
  ASSERT_TRUE(GetUpdateRect(window, &invalid, FALSE));
  EXPECT_EQ(invalid.left, 0);
  EXPECT_EQ(invalid.top, 0);
  EXPECT_EQ(invalid.right, width);
  EXPECT_EQ(invalid.bottom, height);
  host.Settle();
  POINT corner = {0, 0};
  ClientToScreen(window, &corner);
  const COLORREF background = host.BackgroundPixel(0, start.top + 30);
  EXPECT_EQ(itemtest::ScreenPixel(corner.x, corner.y), background);

  // Narrowed: the layout runs, and the next paint gives the item the
  // parent's width again at the same height.
  SetWindowPos(window, NULL, 0, 0, width - 40, height, SWP_NOZORDER | SWP_NOMOVE);
  host.Settle();
  const RECT after = itemtest::ItemRect(host, 0);
  EXPECT_EQ(after.right - after.left, width);
  EXPECT_EQ(static_cast<int>(Height()), height);
}

TEST_F(HostedItemTest, SelectionAnswersAndColours) {
  Start();
  EXPECT_EQ(SendMessageW(window, WM_TODAYCUSTOM_RECEIVEDSELECTION, 0, 0), 1);
  host.Settle();
  POINT corner = {0, 0};
  ClientToScreen(window, &corner);
  EXPECT_EQ(itemtest::ScreenPixel(corner.x, corner.y), host.CurrentTheme().highlight);
  EXPECT_EQ(SendMessageW(window, WM_TODAYCUSTOM_LOSTSELECTION, 0, 0), 0);
  host.Settle();
  const RECT item = itemtest::ItemRect(host, 0);
  EXPECT_EQ(itemtest::ScreenPixel(corner.x, corner.y), host.BackgroundPixel(0, item.top));
  // Navigation and the cache: the default answers.
  EXPECT_EQ(SendMessageW(window, WM_TODAYCUSTOM_USERNAVIGATION, VK_DOWN, 0), 0);
  EXPECT_EQ(SendMessageW(window, WM_TODAYCUSTOM_CLEARCACHE, 0, 0), 0);
  EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(HostedItemTest, StopUnloadsWithoutLeavingGdiObjects) {
  const DWORD objects = itemtest::GdiObjects();
  Start();
  SendMessageW(window, WM_TODAYCUSTOM_RECEIVEDSELECTION, 0, 0);
  host.Settle();
  host.ReloadItems();  // WM_DESTROY, FreeLibrary, and a new load
  host.Settle();
  host.Stop();
  EXPECT_EQ(itemtest::GdiObjects(), objects);
}

}  // namespace
