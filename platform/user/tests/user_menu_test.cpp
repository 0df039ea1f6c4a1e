// Menus: building and editing them, menu templates, and popup tracking
// answered by default, by script, by keys and by taps.
#include "user_test_support.h"

#include "user/internal.h"

namespace {

using namespace usertest;
namespace automation = selenodia::automation;

// Fixture whose tests list the menus they create in menus_, so that a menu left behind by one test
// is gone before the next. A sub-menu attached to a listed menu needs no entry of its own, because
// it is destroyed with its parent.
class MenuTest : public WindowTest {
 protected:
  void TearDown() override {
    // Some tests destroy a listed menu themselves, so each handle is checked first. The menus go
    // before the base class takes down the windows.
    for (HMENU m : menus_)
      if (IsMenu(m)) DestroyMenu(m);
    WindowTest::TearDown();
  }
  // An id of 0 makes a separator, whose text may be null; any other id makes a text item. The menu
  // is already listed for TearDown, so callers must not add it again.
  HMENU Popup(std::initializer_list<std::pair<UINT, const char16_t*>> items) {
    HMENU m = CreatePopupMenu();
    menus_.push_back(m);
    for (auto& [id, text] : items) AppendMenuW(m, id ? MF_STRING : MF_SEPARATOR, id, text);
    return m;
  }
  std::vector<HMENU> menus_;
};

// Template bytes: little-endian WORDs and UTF-16 texts with terminators.
struct Bytes {
  std::string b;
  // Appends the low byte first and drops bits above the sixteenth: 40001 is 0x9C41 and becomes the
  // bytes 41 9C. Returning the object lets a whole template be written as one chain.
  Bytes& W(unsigned w) {
    b.push_back(static_cast<char>(w & 0xff));
    b.push_back(static_cast<char>(w >> 8));
    return *this;
  }
  Bytes& T(std::u16string_view s) {
    // The terminator is written even for an empty text, which thus takes one zero WORD.
    for (char16_t c : s) W(c);
    return W(0);
  }
};

TEST_F(MenuTest, BuildingAndEditing) {
  HMENU m = Popup({{40001, u"表示切替え"}});
  EXPECT_EQ(GetMenuItemCount(m), 1);
  EXPECT_TRUE(AppendMenuW(m, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenuW(m, MF_STRING, 40003, u"Three"));
  EXPECT_TRUE(AppendMenuW(m, MF_STRING, 40005, u""));
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), 40001u);
  EXPECT_EQ(GetMenuItemID(m, 1), 0u);
  EXPECT_EQ(GetMenuItemID(m, 9), static_cast<UINT>(-1));
  // Removing by command works once, since the id is gone afterwards. The later items move up,
  // which puts the separator at position 0 for the next deletion and then 40003.
  EXPECT_TRUE(DeleteMenu(m, 40001, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(m, 40001, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(m), 3);
  EXPECT_TRUE(DeleteMenu(m, 0, MF_BYPOSITION));  // the separator
  EXPECT_EQ(GetMenuItemID(m, 0), 40003u);
  EXPECT_FALSE(DeleteMenu(m, 5, MF_BYPOSITION));
  WCHAR text[8];
  // The returned length leaves out the terminator: "Three" gives 5 but fills six of the eight
  // characters.
  EXPECT_EQ(GetMenuStringW(m, 40003, text, 8, MF_BYCOMMAND), 5);
  EXPECT_EQ(std::u16string(text), u"Three");

  // A sub-menu: found by GetSubMenu, searched by command, destroyed with its item.
  HMENU bar = CreateMenu();
  menus_.push_back(bar);
  // Not added to menus_, since the bar owns it from the MF_POPUP append on.
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 7, u"Seven");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Sub");
  EXPECT_EQ(GetSubMenu(bar, 0), sub);
  EXPECT_EQ(GetSubMenu(bar, 1), nullptr);
  EXPECT_EQ(GetSubMenu(m, 0), nullptr);
  // The command is looked up through the bar although the item sits in the sub-menu. The return
  // value is the state before the call, so MF_ENABLED here shows that the item was found and had
  // not been grayed yet.
  EXPECT_EQ(EnableMenuItem(bar, 7, MF_GRAYED), static_cast<DWORD>(MF_ENABLED));
  // Deleting by command also descends, emptying the sub-menu but leaving its entry in the bar.
  // Only the deletion by position that follows removes the entry and destroys the sub-menu with
  // it.
  EXPECT_TRUE(DeleteMenu(bar, 7, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(sub), 0);
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(DestroyMenu(m));
  EXPECT_EQ(GetMenuItemCount(m), -1);
  EXPECT_FALSE(AppendMenuW(m, MF_STRING, 1, u"x"));
}

TEST_F(MenuTest, TemplateWithPopup) {
  // One popup holding an item, a separator and a grayed item, then a top-level item.
  Bytes t;
  // The header is two WORDs, version 0 and offset 0, so the items start right after it.
  t.W(0).W(0);
  // A popup entry has no id WORD: its text follows the flags directly, and then come its children.
  t.W(MF_POPUP).T(u"Menu");
  t.W(0).W(40001).T(u"表示切替え");
  t.W(0).W(0).T(u"");
  // MF_END marks the last item of its own level, so this one closes the popup and the next entry
  // belongs to the top level again.
  t.W(MF_GRAYED | MF_END).W(40002).T(u"Off");
  t.W(MF_END).W(9).T(u"Last");
  HMENU m = selenodia::user::ParseMenuTemplate(t.b.data(), t.b.size());
  ASSERT_NE(m, nullptr);
  menus_.push_back(m);
  ASSERT_EQ(GetMenuItemCount(m), 2);
  HMENU popup = GetSubMenu(m, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetMenuItemCount(popup), 3);
  EXPECT_EQ(GetMenuItemID(popup, 0), 40001u);
  EXPECT_EQ(GetMenuItemID(popup, 1), 0u);
  // The previous state returned here proves that the parser kept MF_GRAYED from the template.
  EXPECT_EQ(EnableMenuItem(popup, 40002, MF_ENABLED), static_cast<DWORD>(MF_GRAYED));
  EXPECT_EQ(GetMenuItemID(m, 1), 9u);
  WCHAR text[16];
  GetMenuStringW(popup, 0, text, 16, MF_BYPOSITION);
  EXPECT_EQ(std::u16string(text), u"表示切替え");
}

TEST_F(MenuTest, MalformedTemplatesAreRefused) {
  Bytes good;
  // A valid template of 22 bytes from which the cut cases are made. Dropping three, for example,
  // leaves 19, which loses the last terminator and half of the final letter.
  good.W(0).W(0).W(MF_POPUP | MF_END).T(u"P").W(MF_END).W(1).T(u"One");
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases{
      {"empty", ""},
      {"header only half", good.b.substr(0, 2)},
      {"cut in a text", good.b.substr(0, good.b.size() - 3)},
      {"cut before the last item's id", good.b.substr(0, 14)},
      {"extended layout", Bytes().W(1).W(4).W(0).W(0).b},
      {"offset past the end", Bytes().W(0).W(50).b},
      {"no item ends the level", Bytes().W(0).W(0).W(0).W(1).T(u"a").W(0).W(2).T(u"b").b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HMENU m = selenodia::user::ParseMenuTemplate(c.bytes.data(), c.bytes.size());
    // Should a malformed template be accepted after all, its menu is still cleaned up while the
    // test fails.
    if (m) menus_.push_back(m);
    EXPECT_EQ(m, nullptr);
  }
  // The uncut bytes must parse, otherwise the refusals above could come from a mistake in the base
  // template.
  HMENU m = selenodia::user::ParseMenuTemplate(good.b.data(), good.b.size());
  ASSERT_NE(m, nullptr);
  menus_.push_back(m);
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCE(4321)), nullptr);
}

TEST_F(MenuTest, HeadlessWithoutAnswerTheMenuIsDismissedAndRecorded) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  HMENU m = Popup({{40001, u"表示切替え"}, {0, nullptr}, {40002, u"Run"}});
  Drain();
  // With TPM_RETURNCMD the result is the chosen command, so 0 means that nothing was chosen.
  EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD, 30, 40, owner, nullptr), 0);
  std::vector<automation::MenuRecord> rec = automation::Menus();
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].owner, owner);
  EXPECT_EQ(rec[0].at.x, 30);
  EXPECT_EQ(rec[0].at.y, 40);
  ASSERT_EQ(rec[0].items.size(), 3u);
  EXPECT_EQ(rec[0].items[0].command, 40001u);
  EXPECT_EQ(rec[0].items[0].text, u"表示切替え");
  EXPECT_EQ(rec[0].items[1].flags, static_cast<unsigned>(MF_SEPARATOR));
  EXPECT_EQ(rec[0].items[2].command, 40002u);
  EXPECT_EQ(rec[0].chosen, 0u);
  EXPECT_FALSE(rec[0].scripted);
  EXPECT_EQ(Of(owner, WM_INITMENUPOPUP).size(), 1u);
}

TEST_F(MenuTest, ScriptedChoicesAreTapsOnTheItem) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  HMENU m = Popup({{40001, u"表示切替え"}, {0, nullptr}, {40003, u"Three"}, {40005, u""}});
  // Grayed so that one case can ask for an item that is present but cannot be chosen. Like a
  // missing command, that yields 0 and counts as a mismatch, while a scripted dismissal yields 0
  // without one.
  EnableMenuItem(m, 40005, MF_GRAYED);
  Drain();
  struct Case {
    const char* what;
    std::function<void()> script;
    UINT expect;
    bool mismatch;
  };
  const Case cases[] = {
      {"first", [] { automation::ChooseNextMenuCommand(40001); }, 40001, false},
      {"after the separator", [] { automation::ChooseNextMenuCommand(40003); }, 40003, false},
      {"grayed", [] { automation::ChooseNextMenuCommand(40005); }, 0, true},
      {"missing", [] { automation::ChooseNextMenuCommand(12345); }, 0, true},
      {"dismissed", [] { automation::DismissNextMenu(); }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case expects exactly one record, so those of the case before must go.
    automation::ClearRecords();
    c.script();
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenuEx(m, TPM_RETURNCMD, 200, 300, owner, nullptr)), c.expect);
    ASSERT_EQ(automation::Menus().size(), 1u);
    EXPECT_TRUE(automation::Menus()[0].scripted);
    EXPECT_EQ(automation::Menus()[0].mismatch, c.mismatch);
    EXPECT_EQ(automation::Menus()[0].chosen, c.expect);
    // The scripted answer is used up even on a mismatch, so it cannot answer a later menu.
    EXPECT_EQ(automation::PendingAnswers(), 0u);
  }
  // Without TPM_RETURNCMD the choice comes to the owner as WM_COMMAND.
  Log().clear();
  automation::ChooseNextMenuCommand(40003);
  // The return value now only reports success; the command is looked for after the queue has been
  // pumped.
  EXPECT_TRUE(TrackPopupMenuEx(m, 0, 10, 10, owner, nullptr));
  automation::PumpUntilIdle();
  ASSERT_EQ(Of(owner, WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(Of(owner, WM_COMMAND)[0].wParam), 40003);
  EXPECT_FALSE(TrackPopupMenuEx(m, TPM_RETURNCMD, 10, 10, reinterpret_cast<HWND>(0x5555), nullptr));
}

TEST_F(MenuTest, KeysAndTapsWhileItIsShown) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  HMENU m = Popup({{0, nullptr}, {41, u"Forty-one"}, {42, u"Forty-two"}});
  EnableMenuItem(m, 41, MF_GRAYED);
  Drain();
  struct Case {
    const char* what;
    // Runs once the menu is up and receives its window, from which a tap can work out where the
    // rows are.
    std::function<void(HWND)> act;
    UINT expect;
  };
  const Case cases[] = {
      // Down skips the separator and the grayed item.
      {"down, return", [](HWND) { automation::KeyDown(VK_DOWN); automation::KeyDown(VK_RETURN); }, 42},
      {"escape", [](HWND) { automation::KeyDown(VK_ESCAPE); }, 0},
      {"tap outside", [](HWND) { automation::Press(5, 5); automation::Release(5, 5); }, 0},
      {"tap on the last row",
       [](HWND popup) {
         RECT r;
         GetWindowRect(popup, &r);
         // Four pixels above the bottom edge falls in the last row, whatever the height of the
         // rows.
         automation::Press(r.left + 20, r.bottom - 4);
         automation::Release(r.left + 20, r.bottom - 4);
       },
       42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    automation::OnModalShown(c.act);
    EXPECT_EQ(static_cast<UINT>(TrackPopupMenuEx(m, TPM_RETURNCMD, 100, 100, owner, nullptr)), c.expect);
    // The input consumed by the menu does not reach the owner.
    EXPECT_TRUE(Of(owner, WM_LBUTTONDOWN).empty());
    // The log is not cleared between the cases, so these checks also cover the input of the
    // earlier ones.
    EXPECT_TRUE(Of(owner, WM_KEYDOWN).empty());
  }
}

TEST_F(MenuTest, OtherWindowsKeepWorkingAndRepaintAfterwards) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  HMENU m = Popup({{1, u"One"}, {2, u"Two"}});
  Drain();
  uint32_t frame = 0, inside = 0;
  RECT menuRect{};
  automation::OnModalShown([&](HWND popup) {
    GetWindowRect(popup, &menuRect);
    // The pixels are read while the menu is open: its top left corner shows the black frame, and a
    // point three pixels in from the opposite corner the white inside.
    frame = selenodia::screen::PixelAt(menuRect.left, menuRect.top);
    inside = selenodia::screen::PixelAt(menuRect.right - 3, menuRect.bottom - 3);
    PostMessageW(owner, WM_USER, 0, 0);  // a tick arriving while the menu is open
  });
  // Queued before the menu opens. Nothing pumps messages after TrackPopupMenuEx, so both this
  // message and the one posted from the callback must be dispatched by the menu's own loop.
  PostMessageW(owner, WM_USER + 1, 0, 0);
  // With both alignment flags the point is the lower right corner, so the menu extends up and left
  // from 120, 160.
  TrackPopupMenuEx(m, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 120, 160, owner, nullptr);
  EXPECT_EQ(frame, static_cast<uint32_t>(RGB(0, 0, 0)));
  EXPECT_EQ(inside, static_cast<uint32_t>(RGB(255, 255, 255)));
  EXPECT_EQ(menuRect.right, 120);
  EXPECT_EQ(menuRect.bottom, 160);
  EXPECT_EQ(Of(owner, WM_USER + 1).size(), 1u);
  EXPECT_EQ(Of(owner, WM_USER).size(), 1u);
  // The owner is asked to repaint where the menu was.
  RECT u;
  ASSERT_TRUE(GetUpdateRect(owner, &u, FALSE));
  EXPECT_RECT(u, menuRect.left, menuRect.top, menuRect.right, menuRect.bottom);
}

TEST_F(MenuTest, StaysOnTheScreen) {
  HWND owner = Make(nullptr, 0, 0, 240, 320);
  HMENU m = Popup({{1, u"One"}});
  Drain();
  RECT r{};
  automation::OnModalShown([&](HWND popup) { GetWindowRect(popup, &r); });
  // Only 5 by 2 pixels remain to the right of and below this point, so the menu has to be shifted
  // until its edges meet those of the 240 by 320 screen.
  TrackPopupMenuEx(m, TPM_RETURNCMD, 235, 318, owner, nullptr);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 320);
  // Rules out a menu squeezed to no width in order to fit.
  EXPECT_GT(r.right - r.left, 0);
}

}  // namespace
