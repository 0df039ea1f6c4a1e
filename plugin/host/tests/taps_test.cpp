// Taps, actions, the page switch and the context menu on an item of the
// test's own whose views are recording views with cells the test places:
// which view a tap reaches, what a tap-down posts, what an action starts
// and asks, what the switch repaints, and what the menu holds.
#include <gtest/gtest.h>

#include <windows.h>
#include <todaycmn.h>

#include <string>
#include <vector>

#include "item_harness.h"
#include "recording_view.h"
#include "selenodia/automation.h"
#include "selenodia/programs.h"
#include "settings.h"
#include "today_item.h"
#include "views.h"

namespace {

namespace automation = selenodia::automation;
using itemtest::Recording;

constexpr int kItemWidth = 240;
constexpr int kItemHeight = 100;

// The view is allocated with new and its size goes in through the Recording constructor, while the
// position is set afterwards. Recording's Layout would overwrite x and y, so the cells stay where
// a test puts them only as long as no layout runs.
template <typename View>
Recording<View>* Place(TodayItem* item, LONG x, LONG y, LONG width, LONG height) {
  auto* view = new Recording<View>(item, width, height);
  view->x = x;
  view->y = y;
  return view;
}

// The tests call the item's handlers directly instead of sending mouse messages, and change its
// behaviour through the registry. What happened is then read back from four places: the automation
// records, the messages posted to the Today screen, the window's update region and the calls the
// recording views keep. The flag onRiseSetPage lives outside the item, so SetUp and TearDown both
// reset it to keep one test's page from reaching the next.
class TapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    onRiseSetPage = false;
    window = itemtest::CreateItemWindow(&item, today.window, 0, kItemWidth, kItemHeight);
    item.window = window;
    // Cells with gaps between them, so that every edge can be tapped:
    //   date (0,0)-(200,20); moon (0,24)-(60,84); time (64,24)-(224,64);
    //   rise/set (70,30)-(230,96), over most of the time cell and below it.
    date = Place<DateView>(&item, 0, 0, 200, 20);
    moon = Place<MoonView>(&item, 0, 24, 60, 60);
    time = Place<TimeView>(&item, 64, 24, 160, 40);
    riseSet = Place<RiseSetView>(&item, 70, 30, 160, 66);
    item.dateView = date;
    item.moonView = moon;
    item.timeView = time;
    item.riseSetView = riseSet;
    // Each slot stands for one area; a host program stands in for them all.
    for (int slot = 1; slot <= 4; ++slot) {
      std::string error;
      ASSERT_TRUE(selenodia::programs::Register(SlotFile(slot), "/bin/true", &error)) << error;
      // Every slot gets a file of its own, so the file name in a start record tells which slot
      // ran, and through the action ids which view was hit.
      SetString(SlotName(TEXT("ActionFile"), slot).c_str(), SlotFile(slot));
    }
    // The fixture is left quiet before the test body: no start records, no waiting messages and an
    // empty update region. Without the ValidateRect after the pump, area still invalid from
    // creating the window would show up in UpdateRect and spoil the exact rectangle checks.
    automation::ClearRecords();
    itemtest::Pump();
    ValidateRect(window, NULL);
  }
  void TearDown() override {
    // Waiting comes first, so that programs a test started have ended before the records are
    // cleared. Clearing the answers keeps a queued reply that no message box used from answering a
    // box in the next test.
    automation::WaitForStartedPrograms();
    automation::ClearRecords();
    automation::ClearAnswers();
    onRiseSetPage = false;
  }

  // Builds the registry value name of a slot: slot 1 uses the bare name and later ones add their
  // digit, so slot 1 gives "ActionFile" and slot 3 gives "ActionFile3". A single character is
  // added, so this works for one-digit slots only.
  static std::u16string SlotName(const WCHAR* base, int slot) {
    std::u16string name = base;
    if (slot > 1) name += static_cast<WCHAR>(TEXT('0') + slot);
    return name;
  }
  static const WCHAR* SlotFile(int slot) {
    static const WCHAR* const files[] = {TEXT("\\Windows\\one.exe"), TEXT("\\Windows\\two.exe"),
                                         TEXT("\\Windows\\three.exe"), TEXT("\\Windows\\four.exe")};
    // Slots count from 1, so valid arguments are 1 to 4; anything else reads outside the array.
    return files[slot - 1];
  }
  // Writes to the registry and tells the item nothing. Tests change a value between two taps on
  // the same item and expect the second tap to follow it, so they depend on the item reading its
  // settings at the time of the action.
  void SetDword(const WCHAR* name, DWORD value) {
    HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    WriteDword(key, name, value);
    CloseKey(key);
  }
  void SetString(const WCHAR* name, const WCHAR* value) {
    HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    WriteString(key, name, value);
    CloseKey(key);
  }
  void Delete(const WCHAR* name) {
    HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    // The result is ignored on purpose of use: callers also delete values that may not exist, to
    // be sure that the setting is absent.
    RegDeleteValueW(key, name);
    CloseKey(key);
  }
  // The files started since the last call, in order.
  std::vector<std::u16string> Started() {
    std::vector<std::u16string> files;
    for (const automation::StartRecord& s : automation::Starts()) files.push_back(s.file);
    // Clearing here is what makes the next call report only later starts. A test that needs the
    // parameters, verb or show state has to read automation::Starts() itself before calling this.
    automation::ClearRecords();
    return files;
  }
  // Takes the TODAYM_TOOKSELECTION messages posted to the Today screen.
  std::vector<MSG> TookSelection() {
    std::vector<MSG> taken;
    MSG msg;
    // The message is both the lower and the upper filter bound, so other messages stay in the
    // queue. PM_REMOVE empties the queue of this one, so each case counts only its own post.
    while (PeekMessageW(&msg, today.window, TODAYM_TOOKSELECTION, TODAYM_TOOKSELECTION, PM_REMOVE))
      taken.push_back(msg);
    return taken;
  }
  RECT UpdateRect() {
    // With nothing invalid the result is an empty rectangle. Reading does not validate the region,
    // so a test that looks more than once has to call ValidateRect in between.
    RECT r = {0, 0, 0, 0};
    GetUpdateRect(window, &r, FALSE);
    return r;
  }

  // Members are destroyed in reverse order, so the item goes before the Today screen and the
  // device it was set up with. Keep this order when adding members.
  itemtest::Device device;
  itemtest::TodayScreen today;
  TodayItem item;
  HWND window = NULL;
  // These four point to the same objects as the item's view slots, with the type that exposes the
  // recorded calls. Once a test deletes a view through its slot, the pointer here must not be
  // used.
  Recording<DateView>* date = nullptr;
  Recording<MoonView>* moon = nullptr;
  Recording<TimeView>* time = nullptr;
  Recording<RiseSetView>* riseSet = nullptr;
};

TEST_F(TapsTest, TapDownTakesTheSelectionUnlessTurnedOff) {
  struct Case {
    const char* what;
    bool present;
    DWORD value;
    bool posts;
  };
  const Case cases[] = {
      {"absent", false, 0, true},
      {"1", true, 1, true},
      {"another non-zero value", true, 7, true},
      {"0", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An absent value and a stored 0 give opposite results, so the absent case deletes the value
    // rather than writing 0.
    if (c.present) SetDword(TEXT("TapSelectEnabled"), c.value);
    else Delete(TEXT("TapSelectEnabled"));
    EXPECT_EQ(item.OnTapDown(10, 10), 0);
    std::vector<MSG> posted = TookSelection();
    ASSERT_EQ(posted.size(), c.posts ? 1u : 0u);
    if (c.posts) {
      EXPECT_EQ(posted[0].wParam, reinterpret_cast<WPARAM>(window));
      EXPECT_EQ(posted[0].lParam, 0);
    }
  }
}

TEST_F(TapsTest, TapUpRunsTheActionOfTheFirstViewWhoseCellHoldsThePoint) {
  // Action id n runs slot n - 1, so ids 2 to 5 give the four views four different files.
  SetDword(TEXT("DateActionID"), 2);     // slot 1
  SetDword(TEXT("MoonActionID"), 3);     // slot 2
  SetDword(TEXT("TimeActionID"), 4);     // slot 3
  SetDword(TEXT("RiseSetActionID"), 5);  // slot 4
  const std::u16string none;
  struct Case {
    bool riseSetPage;
    int x, y;
    std::u16string started;  // empty: nothing
  };
  // Cells include their left and top edges but not their right and bottom ones. The time cell
  // starts at x = 64 and is 160 wide, so 223 is its last column and 224 misses. The point (100,40)
  // lies in both the time and the rise/set cell, and the page decides which one answers; (100,26)
  // lies in the time cell alone and starts nothing on the rise/set page.
  const Case cases[] = {
      {false, 0, 0, SlotFile(1)},      {false, 199, 19, SlotFile(1)},  // the date's corners
      {false, 200, 5, none},           {false, 10, 20, none},          // its right and bottom edges
      {false, 0, 24, SlotFile(2)},     {false, 59, 83, SlotFile(2)},
      {false, 60, 30, none},           {false, 10, 84, none},
      {false, 64, 24, SlotFile(3)},    {false, 223, 63, SlotFile(3)},
      {false, 224, 30, none},          {false, 100, 64, none},
      {false, 100, 80, none},          {false, 229, 95, none},  // the rise/set cell, on the time page
      {true, 100, 40, SlotFile(4)},    {true, 229, 95, SlotFile(4)},   // over the time cell: rise/set
      {true, 100, 26, none},           {true, 66, 40, none},           // time cell only: nobody
      {true, 230, 40, none},           {true, 100, 96, none},
      {true, 5, 5, SlotFile(1)},       {true, 5, 30, SlotFile(2)},     // date and moon on both pages
      {false, 500, 500, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.riseSetPage ? " rise/set page" : ""));
    // The flag is set directly rather than through SwitchPage, so hit testing is checked without
    // any repainting or ticks.
    onRiseSetPage = c.riseSetPage;
    item.OnTapUp(c.x, c.y, true);
    std::vector<std::u16string> started = Started();
    if (c.started.empty()) {
      EXPECT_TRUE(started.empty());
    } else {
      EXPECT_EQ(started, std::vector<std::u16string>{c.started});
    }
  }
  EXPECT_TRUE(automation::MessageBoxes().empty());
}

TEST_F(TapsTest, WithTheDateHiddenItsActionIsNeverRead) {
  // The moon takes the date's place; the date's action would switch the
  // page, the moon's runs slot 2.
  delete item.dateView;
  item.dateView = nullptr;
  // The moon cell now covers (0,0)-(60,60), so (5,5) hits it. The later tap at (100,5) is right of
  // the moon and above the time cell, which starts at y = 24.
  moon->y = 0;
  SetDword(TEXT("DateActionID"), 1);
  SetDword(TEXT("MoonActionID"), 3);
  item.OnTapUp(5, 5, true);
  EXPECT_EQ(Started(), std::vector<std::u16string>{SlotFile(2)});
  item.OnTapUp(100, 5, true);  // where only the date was
  EXPECT_TRUE(Started().empty());
  EXPECT_FALSE(onRiseSetPage);
  EXPECT_TRUE(riseSet->ticks.empty());
}

TEST_F(TapsTest, OnlyIdsOneToFiveDoAnything) {
  // These sit next to valid ids or resemble them: 6 is one past the last slot action, 40002 is the
  // menu command of slot 1 and not an action id, and 0x80000002 would pass for id 2 if its top bit
  // were lost.
  const DWORD ids[] = {0, 6, 40002, 0xFFFFFFFF, 0x80000002};
  for (DWORD id : ids) {
    SCOPED_TRACE(id);
    SetDword(TEXT("DateActionID"), id);
    item.OnTapUp(5, 5, true);
    EXPECT_TRUE(Started().empty());
    EXPECT_FALSE(onRiseSetPage);
  }
  Delete(TEXT("DateActionID"));  // reads as -1
  item.OnTapUp(5, 5, true);
  EXPECT_TRUE(Started().empty());
  for (DWORD id = kFirstSlotAction; id <= kLastSlotAction; ++id) {
    SetDword(TEXT("DateActionID"), id);
    item.OnTapUp(5, 5, true);
    EXPECT_EQ(Started(), std::vector<std::u16string>{SlotFile(static_cast<int>(id) - 1)});
  }
}

TEST_F(TapsTest, AnActionStartsTheTrimmedFileWithTheParametersAsStored) {
  SetString(TEXT("ActionFile2"), TEXT(" \t\\Windows\\two.exe  \r\n"));
  SetString(TEXT("ActionParam2"), TEXT("  -a  \"b c\" "));
  // Id 3 means slot 2, hence the values ending in 2. The file loses its surrounding spaces, tab
  // and line end, while the parameters keep theirs; the arguments checked below show the quoted "b
  // c" arriving as one argument.
  item.RunAction(3, true);
  std::vector<automation::StartRecord> starts = automation::Starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].file, TEXT("\\Windows\\two.exe"));
  EXPECT_EQ(starts[0].parameters, TEXT("  -a  \"b c\" "));
  EXPECT_EQ(starts[0].verb, TEXT(""));
  EXPECT_EQ(starts[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(starts[0].arguments, (std::vector<std::u16string>{TEXT("-a"), TEXT("b c")}));
}

TEST_F(TapsTest, TheQuestionComesBeforeTheFileIsLookedAt) {
  struct Case {
    const char* what;
    const WCHAR* file;
    bool confirmSet;
    bool confirmAllowed;
    int answer;  // 0: the default
    bool asks;
    bool runs;
  };
  // A question needs both the ActionConfirm setting and the caller's permission. It depends on
  // neither the file's presence nor its content: a blank file with confirmation on still asks, and
  // then starts nothing even after OK.
  const Case cases[] = {
      {"no confirmation", TEXT("\\Windows\\one.exe"), false, true, 0, false, true},
      {"confirmed", TEXT("\\Windows\\one.exe"), true, true, IDOK, true, true},
      {"cancelled", TEXT("\\Windows\\one.exe"), true, true, IDCANCEL, true, false},
      {"the default answer is Cancel", TEXT("\\Windows\\one.exe"), true, true, 0, true, false},
      {"not allowed to ask", TEXT("\\Windows\\one.exe"), true, false, 0, false, true},
      {"a file of spaces", TEXT("   \t "), false, true, 0, false, false},
      {"a file of spaces still asks", TEXT("   "), true, true, IDOK, true, false},
      {"no file still asks", TEXT(""), true, true, IDOK, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    automation::ClearRecords();
    SetString(TEXT("ActionFile"), c.file);
    SetDword(TEXT("ActionConfirm"), c.confirmSet ? 1 : 0);
    // An answer is queued only where the case names one. With 0 the box falls back to its default
    // button, which is Cancel because of MB_DEFBUTTON2.
    if (c.answer) automation::AnswerNextMessageBox(c.answer);
    item.RunAction(kFirstSlotAction, c.confirmAllowed);
    std::vector<automation::MessageBoxRecord> boxes = automation::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(boxes[0].owner, window);
      EXPECT_EQ(boxes[0].caption, TEXT("Selenodia"));
      EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2));
      EXPECT_EQ(boxes[0].defaultButton, IDCANCEL);
    }
    EXPECT_EQ(automation::Starts().size(), c.runs ? 1u : 0u);
    // A leftover answer would mean that the expected box never took it, and it would then answer
    // the box of a later case.
    EXPECT_EQ(automation::PendingAnswers(), 0u);
  }
}

TEST_F(TapsTest, SwitchingTwiceReturnsAndRepaintsOnlyTheUnionOfTheTwoCells) {
  // The compose buffer is all one colour, the background another: the
  // switch erases exactly the union from the background.
  std::vector<BYTE> white(static_cast<size_t>(kItemWidth * 3 + 0) * kItemHeight, 0xFF);
  // A row is 240 * 3 = 720 bytes, already a multiple of four, so the pixel data needs no row
  // padding. A different item width could need it.
  std::vector<BYTE> grey(white.size(), 0x40);
  ASSERT_TRUE(item.composeBuffer.Create(kItemWidth, -kItemHeight, 24, 0, white.data(), NULL));
  ASSERT_TRUE(item.backgroundBuffer.Create(kItemWidth, -kItemHeight, 24, 0, grey.data(), NULL));
  const RECT both = {64, 24, 230, 96};  // time (64,24)-(224,64) and rise/set (70,30)-(230,96)

  // The moon carries the switch because it answers taps on both pages, so the same tap goes there
  // and back.
  SetDword(TEXT("MoonActionID"), 1);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // The flag and the recorded ticks are reset each round, so the checks below see the effect of
    // one switch alone.
    item.pageChanged = 0;
    moon->ticks.clear();
    time->ticks.clear();
    riseSet->ticks.clear();
    item.OnTapUp(10, 30, true);  // the moon
    EXPECT_EQ(onRiseSetPage, round == 1);
    EXPECT_EQ(item.pageChanged, 1);
    RECT update = UpdateRect();
    EXPECT_EQ(update.left, both.left);
    EXPECT_EQ(update.top, both.top);
    EXPECT_EQ(update.right, both.right);
    EXPECT_EQ(update.bottom, both.bottom);
    EXPECT_EQ(moon->ticks, std::vector<bool>{false});
    // Only the view of the page being entered is ticked, unforced: rise/set in round 1, time in
    // round 2. The moon is ticked both times and the date never.
    EXPECT_EQ(riseSet->ticks, round == 1 ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_EQ(time->ticks, round == 2 ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_TRUE(date->ticks.empty());
    for (int y = 0; y < kItemHeight; ++y) {
      for (int x = 0; x < kItemWidth; ++x) {
        bool inside = x >= both.left && x < both.right && y >= both.top && y < both.bottom;
        // ASSERT stops at the first wrong pixel, which avoids up to 240 * 100 = 24000 failure
        // lines when the erased area is off.
        ASSERT_EQ(itemtest::ImagePixel(item.composeBuffer, x, y), inside ? RGB(0x40, 0x40, 0x40) : RGB(255, 255, 255))
            << x << "," << y;
      }
    }
    ValidateRect(window, NULL);
  }
  EXPECT_TRUE(Started().empty());
}

TEST_F(TapsTest, WithoutARiseSetViewThereIsNoSwitch) {
  delete item.riseSetView;
  item.riseSetView = nullptr;
  riseSet = nullptr;
  SetDword(TEXT("DateActionID"), 1);
  // The switch is tried by all three routes, a tap, RunAction and SwitchPage itself, and each must
  // leave the page, the flag and the window alone.
  item.OnTapUp(5, 5, true);
  item.RunAction(kSwitchPageAction, false);
  item.SwitchPage();
  EXPECT_FALSE(onRiseSetPage);
  EXPECT_EQ(item.pageChanged, 0);
  RECT update = UpdateRect();
  EXPECT_TRUE(update.left >= update.right || update.top >= update.bottom);
  EXPECT_TRUE(moon->ticks.empty());
  EXPECT_TRUE(time->ticks.empty());
}

// The menu as resource 135 holds it: one popup with the page switch.
HMENU MakeItemMenu() {
  HMENU menu = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, kSwitchCommand, TEXT("表示切替え"));
  // Appending with MF_POPUP hands the popup over to the menu, so DestroyMenu on the menu frees
  // both and callers must not destroy the popup themselves.
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), TEXT("Selenodia"));
  return menu;
}

struct Entry {
  UINT command;  // 0 for a separator
  std::u16string text;
  // EXPECT_EQ on two vectors of entries compares them through this operator, so order, command and
  // text all count.
  bool operator==(const Entry& o) const { return command == o.command && text == o.text; }
};

std::vector<Entry> Entries(HMENU popup) {
  std::vector<Entry> out;
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    // The buffer starts zeroed, so a separator, which has no text, yields an empty string.
    WCHAR text[64] = {0};
    GetMenuStringW(popup, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    out.push_back(Entry{GetMenuItemID(popup, i), text});
  }
  return out;
}

TEST_F(TapsTest, TheMenuHoldsTheSwitchThenASeparatorAndTheRegisteredActions) {
  for (int slot = 1; slot <= 4; ++slot) Delete(SlotName(TEXT("ActionFile"), slot).c_str());
  struct Slot {
    int slot;
    const WCHAR* file;
    const WCHAR* name;
  };
  struct Case {
    const char* what;
    bool showRiseSet;
    std::vector<Slot> slots;
    std::vector<Entry> entries;  // empty: no menu
  };
  // An action's command is 40001 plus its slot, whatever its place in the menu: slots 2 and 4
  // alone give 40003 and 40005. The separator appears only when the switch and at least one action
  // are both there. Names are trimmed, and the 17-character name of slot 3 comes out empty while
  // its entry stays.
  const Case cases[] = {
      {"no switch and no action: no menu", false, {}, {}},
      {"no switch, slots 2 and 4", false,
       {{2, TEXT("\\Windows\\two.exe"), TEXT("二")}, {4, TEXT(" \\Windows\\four.exe"), TEXT("  四 ")}},
       {{40003, TEXT("二")}, {40005, TEXT("四")}}},
      {"the switch and one action", true,
       {{3, TEXT("\\Windows\\three.exe"), TEXT("三")}},
       {{kSwitchCommand, TEXT("表示切替え")}, {0, TEXT("")}, {40004, TEXT("三")}}},
      {"the switch alone", true, {}, {{kSwitchCommand, TEXT("表示切替え")}}},
      {"files of spaces are free slots; a missing name is empty", true,
       {{1, TEXT("   "), TEXT("一")}, {2, TEXT("\\Windows\\two.exe"), nullptr}, {3, TEXT("x.exe"), TEXT("12345678901234567")}},
       {{kSwitchCommand, TEXT("表示切替え")}, {0, TEXT("")}, {40003, TEXT("")}, {40004, TEXT("")}}},
      {"all four", true,
       {{1, TEXT("a"), TEXT("A")}, {2, TEXT("b"), TEXT("B")}, {3, TEXT("c"), TEXT("C")}, {4, TEXT("d"), TEXT("D")}},
       {{kSwitchCommand, TEXT("表示切替え")}, {0, TEXT("")}, {40002, TEXT("A")}, {40003, TEXT("B")}, {40004, TEXT("C")}, {40005, TEXT("D")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int slot = 1; slot <= 4; ++slot) {
      Delete(SlotName(TEXT("ActionFile"), slot).c_str());
      Delete(SlotName(TEXT("ActionName"), slot).c_str());
    }
    SetDword(TEXT("ShowRiseSetPage"), c.showRiseSet ? 1 : 0);
    for (const Slot& s : c.slots) {
      SetString(SlotName(TEXT("ActionFile"), s.slot).c_str(), s.file);
      if (s.name) SetString(SlotName(TEXT("ActionName"), s.slot).c_str(), s.name);
    }
    // Each case needs a fresh menu because BuildItemMenu edits the popup it is given: it adds the
    // actions, and the switch is gone when ShowRiseSetPage is 0.
    HMENU menu = MakeItemMenu();
    HMENU popup = TodayItem::BuildItemMenu(menu, 0);
    if (c.entries.empty()) {
      EXPECT_EQ(popup, (HMENU)NULL);
    } else {
      // The result is the menu's own popup and not a copy, so it is valid only until DestroyMenu
      // below.
      ASSERT_EQ(popup, GetSubMenu(menu, 0));
      EXPECT_EQ(Entries(popup), c.entries);
    }
    DestroyMenu(menu);
  }
  // A menu without a popup at the position gives none.
  HMENU menu = MakeItemMenu();
  // The menu has a single popup at position 0, so position 1 is the first one that fails.
  EXPECT_EQ(TodayItem::BuildItemMenu(menu, 1), (HMENU)NULL);
  DestroyMenu(menu);
}

TEST_F(TapsTest, AMenuThatCannotBeLoadedShowsNothing) {
  // This program's own resources hold no menu 135.
  EXPECT_EQ(item.ShowItemMenu(20, 20), 0);
  EXPECT_TRUE(automation::Menus().empty());
}

}  // namespace
