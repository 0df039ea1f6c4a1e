// Tap-and-hold recognition as the item uses it: SHRecognizeGesture called
// while handling WM_LBUTTONDOWN, the context menu coming as WM_CONTEXTMENU.
#include <gtest/gtest.h>
#include <windows.h>
#include <aygshell.h>

#include <vector>

#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "temp_device.h"

namespace {

namespace automation = selenodia::automation;

// One message the window procedure got. The lParam is kept so that a test can check the position
// as well as the order.
struct Seen {
  UINT msg;
  LPARAM lParam;
};
// The window procedure has no pointer to the fixture, so it shares this state with the tests
// through file-level variables. SetUp puts them back to their defaults after the windows exist.
std::vector<Seen> seen;
std::vector<DWORD> results;
// Goes into cbSize, which lets a test call with a record size other than the host's.
DWORD sizeToPass = sizeof(SHRGINFO);
bool withMenu = false;
std::vector<UINT> chosen;

// Both the host and the item run this procedure, and a record does not say which window it came
// from. A message is recorded before it is acted on, so a WM_CONTEXTMENU that arrives during
// SHRecognizeGesture stands after its WM_LBUTTONDOWN.
LRESULT CALLBACK ItemProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN: {
      seen.push_back(Seen{msg, lParam});
      SHRGINFO info{};
      info.cbSize = sizeToPass;
      info.hwndClient = hwnd;
      info.ptDown = POINT{LOWORD(lParam), HIWORD(lParam)};
      // Asks for the outcome as the return value, which the tests read from results:
      // GN_CONTEXTMENU for a hold, 0 for another stroke.
      info.dwFlags = SHRG_RETURNCMD;
      results.push_back(SHRecognizeGesture(&info));
      return 0;
    }
    case WM_CONTEXTMENU: {
      seen.push_back(Seen{msg, lParam});
      if (!withMenu) return 0;
      HMENU menu = CreatePopupMenu();
      AppendMenuW(menu, MF_STRING, 40001, u"表示切替え");
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, 40002, u"Run");
      // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND. A
      // dismissed menu gives 0, which is recorded too.
      chosen.push_back(static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD, GET_X_LPARAM(lParam),
                                                          GET_Y_LPARAM(lParam), hwnd, nullptr)));
      DestroyMenu(menu);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      seen.push_back(Seen{msg, lParam});
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

class GestureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pins the clock, so that hold times pass by the strokes advancing it and not by real waiting.
    selenodia::clock::SetFixed(std::string_view("2010-01-01T00:00:00Z"));
    WNDCLASSW wc{};
    wc.lpfnWndProc = ItemProc;
    wc.lpszClassName = u"GestureItem";
    RegisterClassW(&wc);
    host_ = CreateWindowExW(0, u"GestureItem", u"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    // Covers y 100 to 159 of the host, so the tests' point (30, 120) falls on the item.
    item_ = CreateWindowExW(0, u"GestureItem", u"", WS_CHILD | WS_VISIBLE, 0, 100, 240, 60, host_, nullptr, nullptr,
                            nullptr);
    // Handles what creating the windows left in the queue before the records are cleared; a late
    // message would otherwise count as part of the first stroke.
    automation::PumpUntilIdle();
    seen.clear();
    results.clear();
    sizeToPass = sizeof(SHRGINFO);
    withMenu = false;
    chosen.clear();
  }
  void TearDown() override {
    // Destroying the host destroys its child item as well. The class can be unregistered after
    // that, as no window uses it any more.
    DestroyWindow(host_);
    UnregisterClassW(u"GestureItem", nullptr);
  }
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const Seen& s : seen) out.push_back(s.msg);
    return out;
  }
  // A member, so it is built before SetUp and removed after TearDown: the windows live entirely
  // within the device's lifetime.
  selenodia::test::TempDevice device_;
  HWND host_ = nullptr, item_ = nullptr;
};

TEST_F(GestureTest, HoldBecomesAContextMenuAtTheScreenPoint) {
  automation::Hold(30, 120);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], static_cast<DWORD>(GN_CONTEXTMENU));
  // The rest of the stroke is taken: no stylus-up after the menu.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_CONTEXTMENU}));
  // WM_CONTEXTMENU carries screen coordinates, unlike the client coordinates of the stylus
  // messages.
  EXPECT_EQ(seen[1].lParam, MAKELPARAM(30, 120));
  // The next tap is an ordinary one again.
  seen.clear();
  automation::Tap(30, 120);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(GestureTest, StrokesThatAreNotHolds) {
  const long long hold = automation::HoldTimeMs();
  struct Case {
    const char* what;
    std::function<void()> stroke;
    std::vector<UINT> messages;
  };
  // The strokes mark the limits of a hold: one millisecond short of the hold time is a tap, and 30
  // pixels of movement rule it out however long the stylus then stays down.
  const Case cases[] = {
      {"tap", [] { automation::Tap(30, 120); }, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"released just before the hold time",
       [&] {
         automation::Press(30, 120);
         selenodia::clock::Advance(hold - 1);
         automation::Release(30, 120);
         automation::PumpUntilIdle();
       },
       {WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"moved away first",
       [&] {
         automation::Press(30, 120);
         automation::MoveTo(60, 120);
         selenodia::clock::Advance(hold + 100);
         automation::Release(60, 120);
         automation::PumpUntilIdle();
       },
       {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}},
      {"pressed without more input", [] {
         // Pumping does not advance the pinned clock, so no hold time passes between press and
         // release.
         automation::Press(30, 120);
         automation::PumpUntilIdle();
         automation::Release(30, 120);
         automation::PumpUntilIdle();
       },
       {WM_LBUTTONDOWN, WM_LBUTTONUP}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    results.clear();
    c.stroke();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], 0u);
    EXPECT_EQ(Messages(), c.messages);
  }
}

TEST_F(GestureTest, HoldsThatCount) {
  const long long hold = automation::HoldTimeMs();
  struct Case {
    const char* what;
    std::function<void()> stroke;
  };
  // Here the full hold time is just enough, and a shift of 2 pixels across and 1 down still counts
  // as holding still.
  const Case cases[] = {
      {"a tremble of the stylus",
       [&] {
         automation::Press(30, 120);
         automation::MoveTo(32, 121);
         selenodia::clock::Advance(hold);
         automation::Release(32, 121);
         automation::PumpUntilIdle();
       }},
      {"the clock advanced while the stylus is down",
       [&] {
         automation::Press(30, 120);
         automation::AdvanceClock(hold);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    results.clear();
    c.stroke();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], static_cast<DWORD>(GN_CONTEXTMENU));
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_CONTEXTMENU}));
    // The second stroke leaves the stylus down. Releasing it here lets a following case start with
    // the stylus up, and the next round clears whatever this records.
    automation::Release(30, 120);
    automation::PumpUntilIdle();
  }
}

// The item's way: the context menu opens at the held point and the rest of
// the stroke neither reaches the menu nor the item.
TEST_F(GestureTest, HoldOpensTheMenuThatAScriptAnswers) {
  withMenu = true;
  // Has to be set before the stroke, because the menu opens and waits for its answer inside Hold.
  // It serves one menu; the second Hold below gets 0.
  automation::ChooseNextMenuCommand(40002);
  automation::Hold(30, 120);
  ASSERT_EQ(chosen, (std::vector<UINT>{40002}));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_CONTEXTMENU}));
  std::vector<automation::MenuRecord> menus = automation::Menus();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].at.x, 30);
  EXPECT_EQ(menus[0].at.y, 120);
  EXPECT_EQ(menus[0].owner, item_);
  // Without an answer the menu is dismissed and nothing else happens.
  seen.clear();
  automation::Hold(30, 120);
  EXPECT_EQ(chosen, (std::vector<UINT>{40002, 0}));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_CONTEXTMENU}));
  // The menu records belong to the automation module and SetUp does not clear them, so they are
  // dropped here.
  automation::ClearRecords();
}

TEST_F(GestureTest, TheDevicesRecordSizeIsAccepted) {
  // The record's size with a 4-byte window handle: 4 for cbSize, 4 for the handle, 8 for the point
  // and 4 for the flags.
  sizeToPass = 20;
  automation::Hold(30, 120);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], static_cast<DWORD>(GN_CONTEXTMENU));
  seen.clear();
  results.clear();
  // Too small even for cbSize itself, so the call is refused with 0 although the stylus is held.
  sizeToPass = 3;
  automation::Hold(30, 120);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], 0u);
  EXPECT_EQ(SHRecognizeGesture(nullptr), 0u);
  // Outside the handling of a stylus-down there is nothing to recognise.
  SHRGINFO info{sizeof(SHRGINFO), item_, POINT{1, 1}, SHRG_RETURNCMD};
  EXPECT_EQ(SHRecognizeGesture(&info), 0u);
}

}  // namespace
