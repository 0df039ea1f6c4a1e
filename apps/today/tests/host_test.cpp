// The Today host with the test item: what it sends and when, how it stacks
// and sizes the items, selection, the colours and the watermark it answers,
// and the reload on WM_WININICHANGE 0xF2.
#include <todaycmn.h>

#include "background.h"
#include "child_process.h"
#include "selenodia/automation.h"
#include "selenodia/png.h"
#include "today_test_support.h"

namespace todaytest {
namespace {

using selenodia::today::Host;
using ::testing::ElementsAre;
using ::testing::Each;

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(TodayTest, StartLoadsTheItemThenAsksItsHeightOnceTheShellIsReady) {
  AddItem("A", {{"Enabled", 1}, {"Height", 30}});
  HANDLE ready = OpenEventW(0, FALSE, TEXT("SYSTEM/ShellAPIReady"));
  EXPECT_EQ(ready, nullptr);  // nobody made it yet
  Host host;
  ASSERT_TRUE(host.Start(nullptr));
  ready = OpenEventW(0, FALSE, TEXT("SYSTEM/ShellAPIReady"));
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(WaitForSingleObject(ready, 0), WAIT_OBJECT_0);
  CloseHandle(ready);
  std::vector<std::string> log = Log();
  // The first query comes at start, with the shell ready, and is answered TRUE.
  EXPECT_THAT(log, ElementsAre("A attach", "A init 0", "A 1267 30 1 1 1"));
  ASSERT_TRUE(host.Settle());
  log = Log();
  ASSERT_GE(log.size(), 4u);
  // Later queries (after each burst) find the height unchanged.
  EXPECT_THAT(std::vector<std::string>(log.begin() + 3, log.end()), Each(std::string("A 1267 30 0 1 1")));
  ASSERT_EQ(host.ItemCount(), 1u);
  EXPECT_EQ(host.Item(0).cyp, 30u);
  EXPECT_EQ(host.Item(0).tlit, tlitCustom);
  EXPECT_EQ(std::u16string(host.Item(0).szName), u"A");
  EXPECT_EQ(std::u16string(host.Item(0).szDLLPath), u"\\Program Files\\Test\\A.dll");
  RECT r = ItemRect(host, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, selenodia::screen::Width());
  EXPECT_EQ(r.bottom, 30);
  host.Stop();
  EXPECT_EQ(Log().back(), "A detach");
}

TEST_F(TodayTest, TheWindowTakesTheNewHeightOnlyWhenTheItemAnswersTrue) {
  struct Case {
    DWORD silent;
    LONG expected;
  } cases[] = {{0, 45}, {1, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silent);
    AddItem("A", {{"Height", 20}, {"Silent", 0}});
    Host host;
    ASSERT_TRUE(host.Start(nullptr));
    host.Settle();
    SetDword("A", "Silent", c.silent);
    SetDword("A", "Height", 45);
    EXPECT_EQ(host.QueryItems(), c.silent == 0);
    EXPECT_EQ(host.Item(0).cyp, 45u);  // the item wrote it either way
    EXPECT_EQ(ItemRect(host, 0).bottom, c.expected);
  }
}

TEST_F(TodayTest, ItemsStackInOrderThenByNameAndDisabledOnesAreNotLoaded) {
  AddItem("Cal", {{"Height", 10}, {"Color", RGB(0, 0, 200)}});                    // no Order: after those with one
  AddItem("Beta", {{"Order", 2}, {"Height", 25}, {"Color", RGB(0, 200, 0)}});
  AddItem("Alpha", {{"Order", 1}, {"Height", 15}, {"Color", RGB(200, 0, 0)}});
  AddItem("Off", {{"Order", 0}, {"Enabled", 0}, {"Height", 40}});
  AddItem("Aaa", {{"Height", 5}, {"Color", RGB(200, 200, 0)}});                   // by name among the unordered
  Host host;
  ASSERT_TRUE(host.Start(nullptr));
  ASSERT_TRUE(host.Settle());
  ASSERT_EQ(host.ItemCount(), 4u);
  EXPECT_TRUE(Matching(Log(), "Off ").empty());
  const char16_t* names[] = {u"Alpha", u"Beta", u"Aaa", u"Cal"};
  LONG tops[] = {0, 15, 40, 45}, bottoms[] = {15, 40, 45, 55};
  COLORREF colors[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(200, 200, 0), RGB(0, 0, 200)};
  int title = selenodia::today::TitleBarHeight();
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::u16string(host.Item(i).szName), names[i]);
    RECT r = ItemRect(host, i);
    EXPECT_EQ(r.top, tops[i]);
    EXPECT_EQ(r.bottom, bottoms[i]);
    // On the screen, below the title bar.
    EXPECT_EQ(selenodia::screen::PixelAt(10, title + tops[i]), colors[i]);
    EXPECT_EQ(selenodia::screen::PixelAt(10, title + bottoms[i] - 1), colors[i]);
  }
  // Below the last item the background shows.
  EXPECT_EQ(selenodia::screen::PixelAt(10, title + 55), host.BackgroundPixel(10, 55));

  // An item that grows pushes the ones below it down.
  SetDword("Alpha", "Height", 18);
  host.Settle();
  EXPECT_EQ(ItemRect(host, 1).top, 18);
  EXPECT_EQ(ItemRect(host, 3).bottom, 58);
  EXPECT_EQ(selenodia::screen::PixelAt(10, title + 57), RGB(0, 0, 200));
}

TEST_F(TodayTest, TitleBarIsTheDevicesHeightAtTheScreensDpi) {
  struct Case {
    const char* dpi;
    int height;
  } cases[] = {{"96", 26}, {"192", 52}, {"131", 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    selenodia::device::SetSetting("dpi", c.dpi);
    selenodia::screen::Reload();
    Host host;
    ASSERT_TRUE(host.Start(nullptr));
    RECT title{}, today{}, bar{};
    GetWindowRect(host.TitleWindow(), &title);
    GetWindowRect(host.TodayWindow(), &today);
    GetWindowRect(host.MenuBar(), &bar);
    EXPECT_EQ(title.top, 0);
    EXPECT_EQ(title.bottom, c.height);
    EXPECT_EQ(today.top, c.height);
    // The menu bar is as high as the title bar, at the foot of the screen.
    EXPECT_EQ(today.bottom, bar.top);
    EXPECT_EQ(bar.bottom - bar.top, c.height);
    EXPECT_EQ(bar.bottom, selenodia::screen::Height());
  }
}

TEST_F(TodayTest, ANewScreenSizeMovesTheWindowsAndRedrawsTheBackground) {
  AddItem("A", {{"Height", 20}, {"Color", RGB(1, 100, 1)}});
  Host host;
  ASSERT_TRUE(host.Start(nullptr));
  host.Settle();
  selenodia::device::SetSetting("screen", "320x240");
  selenodia::automation::ChangeUiMetrics();
  host.Settle();
  RECT today{}, bar{};
  GetWindowRect(host.TodayWindow(), &today);
  GetWindowRect(host.MenuBar(), &bar);
  int title = selenodia::today::TitleBarHeight();
  EXPECT_EQ(today.right, 320);
  EXPECT_EQ(today.bottom, bar.top);
  EXPECT_EQ(bar.right, 320);
  EXPECT_EQ(bar.bottom, 240);
  EXPECT_EQ(ItemRect(host, 0).right, 320);
  // The picture reaches the foot of the screen, behind the menu bar.
  EXPECT_NE(host.BackgroundPixel(319, 240 - title - 1), 0xFFFFFFFFu);
  EXPECT_EQ(host.BackgroundPixel(0, 240 - title), 0xFFFFFFFFu);
  EXPECT_EQ(selenodia::screen::PixelAt(319, today.bottom - 1), host.BackgroundPixel(319, today.bottom - title - 1));
  EXPECT_EQ(selenodia::screen::PixelAt(319, title + 5), RGB(1, 100, 1));
}

TEST_F(TodayTest, KeysMoveTheSelectionAndEnterSendsTheAction) {
  AddItem("A", {{"Order", 1}});
  AddItem("B", {{"Order", 2}, {"Refuse", 1}});
  AddItem("C", {{"Order", 3}});
  Host host;
  ASSERT_TRUE(host.Start(nullptr));
  host.Settle();
  struct Step {
    unsigned key;
    int selected;
    std::vector<std::string> messages;  // what the items get, in order
  } steps[] = {
      {VK_DOWN, 0, {"A 1268 40"}},
      // B refuses, so the selection goes on to C.
      {VK_DOWN, 2, {"A 1270 40", "A 1269 0", "B 1268 40", "C 1268 40"}},
      // Nothing below C: the selection stays.
      {VK_DOWN, 2, {"C 1270 40"}},
      {VK_RETURN, 2, {"C 1271 13"}},
      {VK_UP, 0, {"C 1270 38", "C 1269 0", "B 1268 38", "A 1268 38"}},
      {VK_UP, 0, {"A 1270 38"}},
      {VK_RETURN, 0, {"A 1271 13"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    ClearLog();
    selenodia::automation::Key(s.key);
    host.Settle();
    EXPECT_EQ(host.Selected(), s.selected);
    EXPECT_EQ(WithoutQueries(Log()), s.messages);
  }
}

TEST_F(TodayTest, TookSelectionMakesTheTappedItemTheSelectedOne) {
  AddItem("A", {{"Order", 1}, {"Height", 20}, {"Color", RGB(10, 20, 30)}});
  AddItem("B", {{"Order", 2}, {"Height", 20}, {"Color", RGB(40, 50, 60)}});
  selenodia::device::SetSetting("theme.highlight", "#C01020");
  Host host;
  ASSERT_TRUE(host.Start(nullptr));
  host.Settle();
  int title = selenodia::today::TitleBarHeight();
  struct Step {
    int y;  // screen row tapped
    int selected;
    std::vector<std::string> messages;
  } steps[] = {
      {title + 25, 1, {"B 1268 0"}},
      {title + 25, 1, {}},  // already selected
      {title + 5, 0, {"B 1269 0", "A 1268 0"}},
      {title + 100, -1, {"A 1269 0"}},  // outside every item
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y);
    ClearLog();
    selenodia::automation::Tap(20, s.y);
    host.Settle();
    EXPECT_EQ(host.Selected(), s.selected);
    EXPECT_EQ(WithoutQueries(Log()), s.messages);
    // The selected item paints itself in the theme's highlight colour.
    EXPECT_EQ(selenodia::screen::PixelAt(20, title + 5), s.selected == 0 ? RGB(0xC0, 0x10, 0x20) : RGB(10, 20, 30));
    EXPECT_EQ(selenodia::screen::PixelAt(20, title + 25), s.selected == 1 ? RGB(0xC0, 0x10, 0x20) : RGB(40, 50, 60));
  }
}

TEST_F(TodayTest, GetColorAnswersTheTheme) {
  struct Case {
    const char* text;
    const char* highlight;
    const char* highlighted;
    COLORREF expected[3];
  } cases[] = {
      {"", "", "", {RGB(0xFF, 0xFF, 0xFF), RGB(0x2F, 0x5F, 0xB8), RGB(0xFF, 0xFF, 0xFF)}},
      {"#102030", "#405060", "#708090", {RGB(0x10, 0x20, 0x30), RGB(0x40, 0x50, 0x60), RGB(0x70, 0x80, 0x90)}},
      // A setting that is no colour leaves that colour at its default.
      {"red", "#12345", "#abcdef", {RGB(0xFF, 0xFF, 0xFF), RGB(0x2F, 0x5F, 0xB8), RGB(0xAB, 0xCD, 0xEF)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    selenodia::device::SetSetting("theme.text", c.text);
    selenodia::device::SetSetting("theme.highlight", c.highlight);
    selenodia::device::SetSetting("theme.highlightedtext", c.highlighted);
    Host host;
    ASSERT_TRUE(host.Start(nullptr));
    HWND today = host.TodayWindow();
    EXPECT_EQ(SendMessageW(today, TODAYM_GETCOLOR, TODAYCOLOR_TEXT, 0), static_cast<LRESULT>(c.expected[0]));
    EXPECT_EQ(SendMessageW(today, TODAYM_GETCOLOR, TODAYCOLOR_HIGHLIGHT, 0), static_cast<LRESULT>(c.expected[1]));
    EXPECT_EQ(SendMessageW(today, TODAYM_GETCOLOR, TODAYCOLOR_HIGHLIGHTEDTEXT, 0),
              static_cast<LRESULT>(c.expected[2]));
    EXPECT_EQ(SendMessageW(today, TODAYM_GETCOLOR, 0x10000001, 0), 0);
  }
}

// A picture whose every pixel tells where it is: red = x, green = y, blue
// = x ^ y (low bytes), so a watermark taken from the wrong place shows.
std::vector<uint8_t> PositionPicture(int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x ^ y), p[3] = 255;
    }
  return rgba;
}

TEST_F(TodayTest, DrawWatermarkFillsExactlyTheRectangleWithTheBackgroundBehindIt) {
  int width = selenodia::screen::Width();
  int height = selenodia::screen::Height() - selenodia::today::TitleBarHeight();
  std::filesystem::path picture = device.folder() / "position.png";
  std::vector<uint8_t> rgba = PositionPicture(width, height);
  ASSERT_TRUE(selenodia::png::Write(picture, width, height, selenodia::png::Format::Rgba, rgba.data(),
                                    static_cast<size_t>(width) * 4, nullptr));
  selenodia::device::SetSetting("background", picture.string());
  AddItem("A", {{"Order", 1}, {"Height", 17}});
  AddItem("B", {{"Order", 2}, {"Height", 30}});
  Host host;
  ASSERT_TRUE(host.Start(nullptr));
  host.Settle();
  auto draw = reinterpret_cast<BOOL (*)(const RECT*, int, int, COLORREF, DWORD*)>(
      GetProcAddressW(reinterpret_cast<HMODULE>(host.Item(1).hinstDLL), TEXT("TestWatermark")));
  ASSERT_NE(draw, nullptr);
  const COLORREF marker = RGB(1, 2, 3);
  struct Case {
    RECT rc;
  } cases[] = {{{3, 2, 13, 9}}, {{0, 0, 16, 12}}, {{15, 11, 16, 12}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rc.left);
    std::vector<DWORD> pixels(16 * 12);
    ASSERT_TRUE(draw(&c.rc, 16, 12, marker, pixels.data()));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        bool inside = x >= c.rc.left && x < c.rc.right && y >= c.rc.top && y < c.rc.bottom;
        // B's top is 17 in the Today window.
        int by = y + 17;
        COLORREF behind = RGB(x, by, x ^ by);
        ASSERT_EQ(pixels[y * 16 + x], inside ? behind : marker) << x << "," << y;
        if (inside) {
          ASSERT_EQ(host.BackgroundPixel(x, by), behind);
        }
      }
  }
}

// A 2x1 BMP, 24 bits, left pixel black and right white.
std::string HalvesBmp() {
  std::string b = "BM";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF); };
  auto u16 = [&](uint16_t v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>(v >> 8); };
  u32(62), u32(0), u32(54), u32(40), u32(2), u32(1), u16(1), u16(24);
  for (int i = 0; i < 6; ++i) u32(0);
  b += std::string(3, '\0') + std::string(3, '\xff') + std::string(2, '\0');
  return b;
}

TEST_F(TodayTest, BackgroundPictureIsScaledToCoverTheTodayArea) {
  // A 2x1 picture, left half black and right half white, on the 240x294
  // Today area, in either format.
  std::filesystem::path png = device.folder() / "halves.png", bmp = device.folder() / "halves.bmp";
  const uint8_t rgba[] = {0, 0, 0, 255, 255, 255, 255, 255};
  ASSERT_TRUE(selenodia::png::Write(png, 2, 1, selenodia::png::Format::Rgba, rgba, 8, nullptr));
  std::ofstream(bmp, std::ios::binary) << HalvesBmp();
  for (const auto& picture : {png, bmp}) {
    SCOPED_TRACE(picture.filename());
    selenodia::device::SetSetting("background", picture.string());
    Host host;
    std::string warning;
    ASSERT_TRUE(host.Start(nullptr, &warning));
    EXPECT_EQ(warning, "");
    // The picture grows 294 times: each pixel covers 147 columns, so the
    // 240 columns show its middle, the edges still mostly one colour.
    EXPECT_LT(host.BackgroundPixel(0, 0) & 0xFF, 0x20u);
    EXPECT_GT(host.BackgroundPixel(239, 293) & 0xFF, 0xE0u);
    EXPECT_LT(host.BackgroundPixel(110, 100) & 0xFF, 0x80u);
    EXPECT_GT(host.BackgroundPixel(130, 100) & 0xFF, 0x80u);
    EXPECT_EQ(host.BackgroundPixel(110, 0), host.BackgroundPixel(110, 293));
  }

  // A picture that cannot be read gives the default, with a warning.
  for (const char* name : {"missing.png", "halves.txt"}) {
    SCOPED_TRACE(name);
    std::ofstream(device.folder() / "halves.txt") << "not a picture";
    selenodia::device::SetSetting("background", (device.folder() / name).string());
    Host host;
    std::string warning;
    ASSERT_TRUE(host.Start(nullptr, &warning));
    EXPECT_THAT(warning, ::testing::HasSubstr(name));
    EXPECT_EQ(host.BackgroundPixel(0, 0), selenodia::today::DefaultBackground(240, 294, 96).At(0, 0));
  }
}

TEST_F(TodayTest, ReloadOn0xF2SentOrPostedToTheDesktopUnloadsAndLoadsTheItems) {
  for (bool send : {true, false}) {
    SCOPED_TRACE(send ? "sent" : "posted");
    AddItem("A", {{"Order", 1}, {"Enabled", 1}});
    AddItem("B", {{"Order", 2}, {"Enabled", 1}});
    Host host;
    ASSERT_TRUE(host.Start(nullptr));
    host.Settle();
    selenodia::automation::Key(VK_DOWN);
    EXPECT_EQ(host.Selected(), 0);
    SetDword("B", "Enabled", 0);  // as the setup library switches an item off
    ClearLog();
    HWND desktop = GetDesktopWindow();
    if (send) {
      DWORD_PTR result = 99;
      ASSERT_NE(SendMessageTimeoutW(desktop, WM_WININICHANGE, TODAY_RELOAD_ITEMS, 0, SMTO_NORMAL, 7000, &result), 0);
    } else {
      ASSERT_TRUE(PostMessageW(desktop, WM_WININICHANGE, TODAY_RELOAD_ITEMS, 0));
      EXPECT_TRUE(Log().empty());  // not before the message is dispatched
      host.Settle();
    }
    // Answered only once the items were unloaded and loaded again.
    EXPECT_THAT(WithoutQueries(Log()),
                ElementsAre("A 1266 1", "A destroy", "A detach", "B 1266 1", "B destroy", "B detach", "A attach",
                            "A init 1"));
    EXPECT_EQ(host.ItemCount(), 1u);
    EXPECT_EQ(host.Selected(), -1);
    EXPECT_FALSE(Matching(Log(), "A 1267").empty());
    // Another kind of settings change reloads nothing.
    ClearLog();
    SendMessageW(desktop, WM_WININICHANGE, 0, 0);
    host.Settle();
    EXPECT_TRUE(WithoutQueries(Log()).empty());
    SetDword("B", "Enabled", 1);
  }
}

TEST_F(TodayTest, KeysNamingOneLibraryLoadItOnceAndTheScreenSettles) {
  for (int keys : {2, 500}) {
    AddItem("A", {{"Height", 30}});
    // The same file in other spellings, as other keys name it.
    for (int k = 1; k < keys; ++k) {
      const std::string name = "B" + std::to_string(k);
      SetString(name, u"DLL", k % 2 ? u"\\PROGRAM FILES\\test\\a.dll" : u"\\Program Files\\Test\\A.dll");
      SetDword(name, "Enabled", 1);
    }
    ClearLog();
    Host host;
    ASSERT_TRUE(host.Start(nullptr));
    EXPECT_TRUE(host.Settle()) << keys;
    ASSERT_EQ(host.ItemCount(), 1u) << keys;
    EXPECT_EQ(std::u16string(host.Item(0).szName), u"A");
    EXPECT_THAT(Matching(Log(), "A init"), ElementsAre("A init 0")) << keys;
    host.Stop();
  }
}

// Installs the build's package in `device` as a person would: the build's
// certificate trusted, then the package installed.
void InstallPackage(const std::filesystem::path& device) {
  const selenodia::test::SpawnOptions options{.device = device, .unset = {"SELENODIA_*"}};
  const auto trusted = selenodia::test::RunProgram({SELENODIA_INSTALL, "trust", SELENODIA_SIGNING_CERT}, options);
  ASSERT_EQ(0, trusted.status) << trusted.err;
  const auto installed =
      selenodia::test::RunProgram({SELENODIA_INSTALL, "install", SELENODIA_PACKAGE "/Selenodia.cab"}, options);
  ASSERT_EQ(0, installed.status) << installed.err;
}

// The Today screen program itself with the real item: a second key naming
// the item's library is left out with a line, and the screen is written.
TEST(TodayProgram, KeysNamingTheItemsLibraryAreLeftOutWithALine) {
  for (int keys : {2, 500}) {
    selenodia::test::TempDevice device;
    ASSERT_NO_FATAL_FAILURE(InstallPackage(device.folder()));
    for (int k = 1; k < keys; ++k) {
      HKEY key = nullptr;
      const std::u16string path = u"Software\\Microsoft\\Today\\Items\\Copy" + selenodia::text::Utf16(std::to_string(k));
      ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr));
      const std::u16string dll = u"\\Program Files\\Selenodia\\Selenodia.dll";
      RegSetValueExW(key, u"DLL", 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()), static_cast<DWORD>((dll.size() + 1) * 2));
      const DWORD one = 1;
      RegSetValueExW(key, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
      RegCloseKey(key);
    }
    const auto shot = device.folder() / "shot.png";
    const auto r = selenodia::test::RunProgram(
        {SELENODIA_TODAY, "--device", device.folder().string(), "--at", "2010-01-01T12:00:00Z", "--shot", shot.string()},
        {.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SELENODIA_*"}}, std::chrono::minutes(2));
    EXPECT_EQ(0, r.status) << keys << r.err;
    // Every key but the first in stacking order ("Copy1" ... before
    // "Selenodia") is left out.
    EXPECT_EQ(static_cast<size_t>(keys - 1), Matching(Split(r.err), "selenodia-today: item ").size()) << r.err;
    EXPECT_THAT(Split(r.err), Each(::testing::HasSubstr("left out: its library \\Program Files\\Selenodia\\Selenodia.dll is item Copy1's")));
    EXPECT_TRUE(std::filesystem::exists(shot));
  }
}

// The Today screen on a device folder it cannot write: it starts, writes
// its shot elsewhere and says once what it cannot store. The folder is
// made read-only by a read-only bind mount in a mount namespace of the
// child's own (as root, whom permissions do not stop), else by its modes.
TEST(TodayProgram, StartsOnAReadOnlyDeviceAndSaysOnceWhatItCannotStore) {
  selenodia::test::TempDevice device;
  ASSERT_NO_FATAL_FAILURE(InstallPackage(device.folder()));
  const std::filesystem::path shots = std::filesystem::path(::testing::TempDir()) / ("ro-shots-" + std::to_string(getpid()));
  std::filesystem::create_directories(shots);
  const std::string folder = device.folder().string();
  std::vector<std::string> today = {SELENODIA_TODAY, "--device", folder, "--screen", "320x240", "--dpi", "96",
                                    "--shot", (shots / "ro.png").string()};
  std::vector<std::string> args;
  const bool root = geteuid() == 0;
  if (root) {
    args = {"unshare", "-m", "/bin/sh", "-c",
            "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"", folder};
  } else {
    std::filesystem::permissions(device.folder(), std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                      std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }
  args.insert(args.end(), today.begin(), today.end());
  const auto r = selenodia::test::RunProgram(args, {.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SELENODIA_*"}},
                                             std::chrono::minutes(1));
  if (!root) std::filesystem::permissions(device.folder(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  if (root && r.err.find("mount") != std::string::npos && r.status != 0)
    GTEST_SKIP() << "no read-only bind mount here: " << r.err;
  EXPECT_EQ(0, r.status) << r.err;
  selenodia::png::Image shot;
  ASSERT_TRUE(selenodia::png::Read(shots / "ro.png", &shot, nullptr)) << r.err;
  EXPECT_EQ(320, shot.width);  // the settings it could not store hold for the run
  const auto lines = Split(r.err);
  EXPECT_EQ(1u, Matching(lines, "selenodia-today: setting screen not stored: ").size()) << r.err;
  EXPECT_EQ(1u, Matching(lines, "selenodia-today: setting dpi not stored: ").size()) << r.err;
  EXPECT_EQ(1u, Matching(lines, "selenodia-today: the device folder " + folder + " cannot be written").size()) << r.err;
  EXPECT_EQ(3u, lines.size()) << r.err;
  EXPECT_FALSE(std::filesystem::exists(device.folder() / "device.conf"));
  std::filesystem::remove_all(shots);
}

}  // namespace
}  // namespace todaytest
