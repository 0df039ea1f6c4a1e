// Property sheets: the order of the page protocol with five pages that
// log their messages, OK and Cancel, the sheet's layout with its menu bar,
// keys, the input panel, and reference screenshots.
#include <aygshell.h>
#include <commctrl.h>
#include <commdlg.h>
#include <imm.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "dialog_test_support.h"
#include "reference_picture.h"
#include "selenodia/png.h"

namespace {

using namespace dialogtest;
namespace fs = std::filesystem;

// The log shared by the page procedure and the sheet callback, in arrival order. Page entries read
// "2:init", callback entries "cb:init", so a single list shows how the two interleave.
std::vector<std::string>& Events() {
  static std::vector<std::string> e;
  return e;
}

// The PSN codes are negative numbers held in an unsigned field. The cast in the default case
// prints PSN_HELP as "notify -205" instead of a value above four billion, so an unexpected
// notification is readable in a failed comparison.
std::string Name(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    case PSN_QUERYCANCEL: return "querycancel";
    default: return "notify " + std::to_string(static_cast<int>(code));
  }
}

// Pages that refuse PSN_KILLACTIVE.
std::set<int>& Refusing() {
  static std::set<int> s;
  return s;
}

// What a page does at WM_INITDIALOG besides logging.
std::function<void(HWND page, int index)>& OnInit() {
  // Hooks set here often capture a test's locals by reference, so one must not outlive its test.
  // An empty function means no extra work.
  static std::function<void(HWND, int)> f;
  return f;
}

// Logs a page's life under its index. The index arrives once, at WM_INITDIALOG, and is kept in the
// window for the later messages and for CurrentIndex.
INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // For a property page, lParam at WM_INITDIALOG points to the page's PROPSHEETPAGEW, whose own
    // lParam is the index MakePages put there.
    auto* psp = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, psp->lParam);
    Events().push_back(std::to_string(psp->lParam) + ":init");
    if (OnInit()) OnInit()(hwnd, static_cast<int>(psp->lParam));
    return TRUE;
  }
  // A message that comes before WM_INITDIALOG reads 0 here, the same as page 0. The value is used
  // only for WM_DESTROY and WM_NOTIFY.
  int page = static_cast<int>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (msg == WM_DESTROY) Events().push_back(std::to_string(page) + ":destroy");
  if (msg == WM_NOTIFY) {
    const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
    Events().push_back(std::to_string(page) + ":" + Name(n->hdr.code));
    bool refuse = n->hdr.code == PSN_KILLACTIVE && Refusing().count(page);
    // A dialog procedure's return value says only that the message was handled; the answer to the
    // notification goes into DWL_MSGRESULT. TRUE for PSN_KILLACTIVE keeps the page. FALSE is
    // written in the other cases, so that an earlier refusal does not linger as the answer to
    // PSN_APPLY or PSN_QUERYCANCEL.
    SetWindowLongW(hwnd, DWL_MSGRESULT, refuse ? TRUE : FALSE);
    return TRUE;
  }
  return FALSE;
}

struct CallbackSeen {
  // Starts as a value that is not null, since null is what the test expects from the callback. A
  // callback that never ran would otherwise pass.
  HWND versionHwnd = reinterpret_cast<HWND>(1);
  LPARAM initParam = 0;
  HWND menuBar = nullptr;
};
CallbackSeen& Seen() {
  static CallbackSeen s;
  return s;
}

// Runs twice as a sheet opens: once to state the control version wanted, and once when the sheet's
// window exists and can own a menu bar.
int CALLBACK SheetCallback(HWND hwnd, UINT msg, LPARAM lParam) {
  if (msg == PSCB_GETVERSION) {
    Events().push_back("cb:version");
    Seen().versionHwnd = hwnd;
    return COMCTL32_VERSION;
  }
  if (msg == PSCB_INITIALIZED) {
    Events().push_back("cb:init");
    // Kept so that a test can compare it with the address of the header given to PropertySheetW.
    Seen().initParam = lParam;
    SHMENUBARINFO mb{};
    mb.cbSize = 36;  // the device's record, as device code passes it
    mb.hwndParent = hwnd;
    mb.dwFlags = SHCMBF_EMPTYBAR;
    // The handle is kept only on success, so layout tests that measure the bar find null if it was
    // not made.
    if (SHCreateMenuBar(&mb)) Seen().menuBar = mb.hwndMB;
  }
  return 0;
}

// The log, the refusals, the hook and the callback's record are function statics that outlast a
// test, so this fixture resets them before each one.
class Sheets : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Events().clear();
    Refusing().clear();
    OnInit() = nullptr;
    Seen() = CallbackSeen{};
  }
  void TearDown() override {
    DialogTest::TearDown();
    OnInit() = nullptr;
  }
  // Five pages (dialogs 201 to 205); pages 0 and 3 are made with the sheet.
  std::vector<HPROPSHEETPAGE> MakePages(std::vector<int> templates = {201, 202, 203, 204, 205}) {
    static const char16_t* titles[] = {u"全般", u"Act.登録", u"Act.割当", u"観測地", u"バージョン情報"};
    std::vector<HPROPSHEETPAGE> pages;
    for (size_t i = 0; i < templates.size(); ++i) {
      PROPSHEETPAGEW psp{};
      psp.dwSize = sizeof psp;
      // PSP_PREMATURE has a page's dialog made together with the sheet instead of when it is first
      // shown. That is why "0:init" and "3:init" come before "cb:init" in the logs, whatever the
      // start page.
      psp.dwFlags = PSP_USETITLE | ((i == 0 || i == 3) ? PSP_PREMATURE : 0);
      psp.hInstance = module_;
      psp.pszTemplate = MAKEINTRESOURCEW(templates[i]);
      // Titles repeat after five, so a longer list of templates stays inside the array.
      psp.pszTitle = titles[i % 5];
      psp.pfnDlgProc = PageProc;
      // The page's identity in the log is its position, not its template: dialog 201 logs as 0 and
      // dialog 204 as 3.
      psp.lParam = static_cast<LPARAM>(i);
      pages.push_back(CreatePropertySheetPageW(&psp));
    }
    return pages;
  }
  // Returns only when the sheet has closed, so the steps that act on the open sheet must be queued
  // before the call. The tests get 1 after OK and 0 after a cancel.
  INT_PTR Run(std::vector<HPROPSHEETPAGE>& pages, UINT start, DWORD flags = PSH_USECALLBACK | PSH_MAXIMIZE) {
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = flags;
    h.hInstance = module_;
    h.pszCaption = u"Selenodia";
    h.nPages = static_cast<UINT>(pages.size());
    h.nStartPage = start;
    // Points into the caller's vector, which must stay alive and unchanged while the sheet runs.
    h.phpage = pages.data();
    h.pfnCallback = SheetCallback;
    // The header is a member, not a local, so its address is still there to compare with the
    // callback's lParam after the sheet has closed.
    header_ = h;
    return PropertySheetW(&header_);
  }
  // Events from now on.
  static std::vector<std::string> Take() {
    // Copies and then empties the log, so each caller sees just what happened since the last call.
    std::vector<std::string> e = Events();
    Events().clear();
    return e;
  }
  PROPSHEETHEADERW header_{};
};

using Strings = std::vector<std::string>;

// Means something only while a sheet is open, that is, inside a queued step.
HWND CurrentPage() { return PropSheet_GetCurrentPageHwnd(automation::ActiveDialog()); }
int CurrentIndex() { return static_cast<int>(GetWindowLongPtrW(CurrentPage(), DWLP_USER)); }

// Start page 2 is not premature, so it is made after the callback. Page 3 already exists and is
// only activated. Index 7 is past the five pages and falls back to page 0.
TEST_F(Sheets, OpeningAtAStartPageAndOneOutOfRange) {
  struct Case {
    UINT start;
    Strings opening;
  } cases[] = {
      {2, {"cb:version", "0:init", "3:init", "cb:init", "2:init", "2:setactive"}},
      {3, {"cb:version", "0:init", "3:init", "cb:init", "3:setactive"}},
      {7, {"cb:version", "0:init", "3:init", "cb:init", "0:setactive"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // The sheet of the previous case logged its reset and destroy events after the step took the
    // opening; they would head this case's list.
    Events().clear();
    Strings opening;
    // The log is taken inside the step because closing the sheet adds more events, which do not
    // belong to the opening.
    automation::QueueModalStep([&] { opening = Take(); });
    std::vector<HPROPSHEETPAGE> pages = MakePages();
    EXPECT_EQ(Run(pages, c.start), 0) << "headless, a sheet without steps is cancelled";
    EXPECT_EQ(opening, c.opening);
  }
  EXPECT_EQ(Seen().versionHwnd, nullptr) << "the version is asked before the sheet exists";
  EXPECT_EQ(Seen().initParam, reinterpret_cast<LPARAM>(&header_));
}

TEST_F(Sheets, ChangingTabsLeavesThePageShownAndMakesTheNewOneOnce) {
  std::vector<Strings> seen;
  std::vector<int> current;
  std::vector<int> visiblePages;
  std::vector<HWND> made;
  // Collects page windows as they are made, so that the visibility count covers hidden pages as
  // well as the one shown.
  OnInit() = [&](HWND page, int) { made.push_back(page); };
  auto note = [&] {
    seen.push_back(Take());
    current.push_back(CurrentIndex());
    // Must come to 1 after each change. With tab 1 chosen, pages 0, 3 and 1 exist and just one may
    // be visible.
    visiblePages.push_back(static_cast<int>(std::count_if(made.begin(), made.end(), IsWindowVisible)));
  };
  // Drops the opening events, so the first noted list starts with the tab change.
  automation::QueueModalStep([&] { Take(); });
  automation::QueueModalStep([&] {
    EXPECT_TRUE(automation::ChooseTab(1));
    note();
  });
  automation::QueueModalStep([&] {
    EXPECT_TRUE(automation::ChooseTab(3));
    note();
  });
  automation::QueueModalStep([&] {
    EXPECT_TRUE(automation::ChooseTab(1));
    note();
  });
  automation::QueueModalStep([&] {
    EXPECT_TRUE(automation::ChooseTab(4));  // scrolled into view first
    note();
  });
  // Five pages have indexes 0 to 4. This step does not call note, which is why four lists are
  // expected.
  automation::QueueModalStep([&] { EXPECT_FALSE(automation::ChooseTab(5)); });
  std::vector<HPROPSHEETPAGE> pages = MakePages();
  Run(pages, 0);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (Strings{"0:killactive", "1:init", "1:setactive"}));
  // No "3:init": page 3 was made with the sheet. The next list has no second "1:init" either,
  // since a page that was left is hidden, not destroyed.
  EXPECT_EQ(seen[1], (Strings{"1:killactive", "3:setactive"}));
  EXPECT_EQ(seen[2], (Strings{"3:killactive", "1:setactive"}));
  EXPECT_EQ(seen[3], (Strings{"1:killactive", "4:init", "4:setactive"}));
  EXPECT_EQ(current, (std::vector<int>{1, 3, 1, 4}));
  EXPECT_EQ(visiblePages, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(Sheets, APageRefusingKillActiveKeepsItsTabAndTheSheetOpen) {
  Refusing().insert(1);
  Strings tab, firstOk, ok;
  int after = -1;
  automation::QueueModalStep([&] { Take(); });
  automation::QueueModalStep([&] {
    automation::ChooseTab(4);
    // Only the refusal is expected here. Page 4 must not even be made, as the sheet asks the shown
    // page first.
    tab = Take();
    after = CurrentIndex();
  });
  automation::QueueModalStep([&] {
    automation::PressOk();
    firstOk = Take();
    // Lifts the refusal after the first OK, so the OK of the next step can close the sheet.
    Refusing().clear();
  });
  automation::QueueModalStep([&] { automation::PressOk(); });
  std::vector<HPROPSHEETPAGE> pages = MakePages();
  EXPECT_EQ(Run(pages, 1), 1);
  // Taken after Run has returned, so it holds the destroy events as well as those of the OK.
  ok = Take();
  EXPECT_EQ(tab, (Strings{"1:killactive"}));
  EXPECT_EQ(after, 1);
  EXPECT_EQ(firstOk, (Strings{"1:killactive"})) << "no apply while the page refuses";
  // OK: the page shown is left, then every page made is applied, in page
  // order; then the pages go with the sheet, in the order they were made.
  EXPECT_EQ(ok, (Strings{"1:killactive", "0:apply", "1:apply", "3:apply", "0:destroy", "3:destroy", "1:destroy"}));
}

TEST_F(Sheets, CancelAppliesNothing) {
  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"the Cancel button", [] { automation::PressCancel(); }},
      {"Escape", [] { automation::Key(VK_ESCAPE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events().clear();
    // Makes page 2, so that pages 0, 2 and 3 exist when the sheet is cancelled. Pages 1 and 4 were
    // never made and must log nothing.
    automation::QueueModalStep([&] { automation::ChooseTab(2); });
    automation::QueueModalStep([&] {
      Take();
      c.act();
    });
    std::vector<HPROPSHEETPAGE> pages = MakePages();
    EXPECT_EQ(Run(pages, 0), 0);
    // Only the page shown is asked whether to cancel. The resets go in page order, 0, 2, 3, but
    // the windows are destroyed in the order they were made, 0, 3, 2.
    EXPECT_EQ(Take(), (Strings{"2:querycancel", "0:reset", "2:reset", "3:reset", "0:destroy", "3:destroy",
                               "2:destroy"}));
  }
}

TEST_F(Sheets, ReturnIsOkAndTheTabsTakeArrows) {
  Strings applied;
  automation::QueueModalStep([&] {
    // Tab reaches the tab strip after the page's controls and the buttons.
    HWND tabs = PropSheet_GetTabControl(automation::ActiveDialog());
    // Limited to eight presses, so a tab order that never reaches the strip fails the check below
    // instead of looping for ever.
    for (int i = 0; i < 8 && GetFocus() != tabs; ++i) automation::Key(VK_TAB);
    EXPECT_EQ(GetFocus(), tabs);
    automation::Key(VK_RIGHT);
    EXPECT_EQ(CurrentIndex(), 1);
    Take();
    // Moves the focus from the tab strip to the first tab stop of the page, so that Return is
    // pressed from within a page.
    SetFocus(GetNextDlgTabItem(CurrentPage(), nullptr, FALSE));
    automation::Key(VK_RETURN);
  });
  std::vector<HPROPSHEETPAGE> pages = MakePages();
  EXPECT_EQ(Run(pages, 0), 1);
  applied = Take();
  ASSERT_GE(applied.size(), 4u);
  // Compares the first four events only, because the destroy events follow them. The size check
  // above keeps the iterator inside the list.
  EXPECT_EQ((Strings{applied.begin(), applied.begin() + 4}), (Strings{"1:killactive", "0:apply", "1:apply", "3:apply"}));
}

TEST_F(Sheets, PagesAndTheirHandlesGoWithTheSheetAndNothingLeaks) {
  // The counts are taken before any page handle exists, so they cover what the handles hold as
  // well as the windows.
  auto gdi = selenodia::gdi::LiveObjectCounts().Total();
  size_t windows = automation::WindowCount();
  // Static because the callback below is a plain function pointer and its lambda can capture
  // nothing. It is set to 0 apart from its definition, which runs only once if the test is
  // repeated.
  static int released = 0;
  released = 0;
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  psp.dwFlags = PSP_USECALLBACK;
  psp.hInstance = module_;
  psp.pszTemplate = MAKEINTRESOURCEW(201);
  psp.pfnDlgProc = PageProc;
  psp.pfnCallback = [](HWND, UINT msg, PROPSHEETPAGEW*) -> UINT {
    released += msg == PSPCB_RELEASE;
    // A nonzero answer to PSPCB_CREATE lets the page be made; 0 would prevent it.
    return 1;
  };
  std::vector<HPROPSHEETPAGE> pages = MakePages();
  pages.push_back(CreatePropertySheetPageW(&psp));
  automation::QueueModalStep([&] {
    // Visits all six tabs, since the pages other than 0 and 3 have no window until they are shown.
    for (int i = 0; i < 6; ++i) automation::ChooseTab(i);
    // The sheet, OK, Cancel, the tabs and the menu bar; six pages and their 14 controls.
    EXPECT_EQ(automation::WindowCount(), windows + 5 + 6 + 14);
    automation::PressOk();
  });
  EXPECT_EQ(Run(pages, 0), 1);
  EXPECT_EQ(automation::WindowCount(), windows);
  EXPECT_EQ(selenodia::gdi::LiveObjectCounts().Total(), gdi) << "the pages' fonts are gone";
  EXPECT_EQ(released, 1);
  // The handles died with the sheet, so destroying them again must fail and must not run the
  // release callback a second time.
  for (HPROPSHEETPAGE h : pages) EXPECT_FALSE(DestroyPropertySheetPage(h)) << "the sheet destroyed its pages";
  EXPECT_EQ(released, 1);
  // Pages never given to a sheet are destroyed by their maker.
  HPROPSHEETPAGE loose = CreatePropertySheetPageW(&psp);
  ASSERT_NE(loose, nullptr);
  EXPECT_TRUE(DestroyPropertySheetPage(loose));
  EXPECT_EQ(released, 2);
  PROPSHEETPAGEW small = psp;
  small.dwSize = 40;  // the device's size is not this platform's record
  EXPECT_EQ(CreatePropertySheetPageW(&small), nullptr);
  PROPSHEETHEADERW bad{};
  bad.dwSize = sizeof bad;
  EXPECT_EQ(PropertySheetW(&bad), -1) << "no pages";
  EXPECT_EQ(PropertySheetW(nullptr), -1);
}

// Every sheet gets a menu bar from the shell; what the platform keeps of
// a menu bar goes with its window, however many sheets come and go (a
// Today screen opens an item's options again and again).
TEST_F(Sheets, AMenuBarLeavesNothingBehindWithItsWindow) {
  // Returns nothing, as ASSERT_TRUE needs; a failed assertion leaves this one cycle, not the whole
  // test.
  auto cycle = [] {
    HWND owner = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = owner;
    info.dwFlags = SHCMBF_EMPTYBAR;
    ASSERT_TRUE(SHCreateMenuBar(&info));
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(info.hwndMB)) << "the bar goes with its owner";
  };
  // A few rounds first, so that memory allocated once on first use is already counted in the
  // starting figure.
  for (int i = 0; i < 20; ++i) cycle();
  const struct mallinfo2 before = mallinfo2();
  for (int i = 0; i < 2000; ++i) cycle();
  const struct mallinfo2 after = mallinfo2();
  // Each bar kept an entry of a table (over 60 KB for 2000 of them).
  EXPECT_LT(static_cast<long>(after.uordblks + after.hblkhd) - static_cast<long>(before.uordblks + before.hblkhd),
            4096);
}

// A menu bar made from a menu resource (SHCMBF_HMENU): its soft keys post
// the left item's command and the command chosen from the right item's
// menu, opened above the key at the screen's right; a resource that is
// not there makes no bar.
TEST_F(DialogTest, AMenuBarFromAMenuHasTwoSoftKeys) {
  // Static so that the window procedure, a lambda without captures, can reach it.
  static std::vector<UINT> commands;
  commands.clear();
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  };
  wc.lpszClassName = u"SoftKeyOwner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"SoftKeyOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 294, nullptr, nullptr,
                               nullptr, nullptr);
  made_.push_back(owner);
  SHMENUBARINFO info{};
  info.cbSize = 36;
  info.hwndParent = owner;
  info.dwFlags = SHCMBF_HMENU;
  info.nToolBarId = IDM_SOFT_KEYS;
  info.hInstRes = module_;
  ASSERT_TRUE(SHCreateMenuBar(&info));
  RECT bar{};
  GetWindowRect(info.hwndMB, &bar);
  // The bar ends below its owner: the owner's 294 rows and a bar of 26 rows fill the 320 of the
  // screen.
  EXPECT_EQ(bar.bottom, 320);
  EXPECT_EQ(bar.right, 240);

  SendMessageW(info.hwndMB, WM_KEYDOWN, VK_TSOFT1, 0);
  // Queued before the second key is pressed, because that key opens the menu which the choice
  // answers.
  automation::ChooseNextMenuCommand(IDM_SECOND);
  SendMessageW(info.hwndMB, WM_KEYDOWN, VK_TSOFT2, 0);
  // The commands are posted, not sent, so they reach the owner only when the queue is pumped.
  automation::PumpUntilIdle();
  EXPECT_EQ(commands, (std::vector<UINT>{IDM_DONE, IDM_SECOND}));
  std::vector<automation::MenuRecord> menus = automation::Menus();
  // One menu, not two: the left key gives its command without opening any.
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].at.x, 240);
  EXPECT_EQ(menus[0].at.y, bar.top);
  ASSERT_EQ(menus[0].items.size(), 2u);
  EXPECT_EQ(menus[0].items[0].text, u"First");

  info.nToolBarId = IDM_SOFT_KEYS + 1;
  EXPECT_FALSE(SHCreateMenuBar(&info));
}

TEST_F(Sheets, AFullScreenSheetEndsAboveItsMenuBarWithTabsAlongTheBottom) {
  for (const Screen& screen : {kScreen96, kScreen192}) {
    SCOPED_TRACE(screen.dpi);
    UseScreen(screen);
    // 1 at 96 dpi and 2 at 192, where the screen is 480 by 640 and the 52-pixel bar starts at 588.
    int scale = screen.dpi / 96;
    RECT sheet{}, bar{}, tabs{}, page{}, ok{}, cancel{};
    // The rectangles are read while the sheet is open and checked afterwards, when its windows no
    // longer exist.
    automation::QueueModalStep([&] {
      HWND s = automation::ActiveDialog();
      GetWindowRect(s, &sheet);
      GetWindowRect(Seen().menuBar, &bar);
      GetWindowRect(PropSheet_GetTabControl(s), &tabs);
      GetWindowRect(CurrentPage(), &page);
      GetWindowRect(GetDlgItem(s, IDOK), &ok);
      GetWindowRect(GetDlgItem(s, IDCANCEL), &cancel);
    });
    std::vector<HPROPSHEETPAGE> pages = MakePages();
    Run(pages, 0);
    int w = 240 * scale, h = 320 * scale;
    EXPECT_RECT_EQ(bar, 0, h - 26 * scale, w, h);
    EXPECT_RECT_EQ(sheet, 0, 0, w, bar.top);
    EXPECT_EQ(tabs.bottom, sheet.bottom);
    EXPECT_EQ(tabs.left, 0);
    EXPECT_EQ(tabs.right, w);
    EXPECT_EQ(page.left, 0);
    EXPECT_GT(page.top, 0);
    EXPECT_LE(page.bottom, tabs.top);
    EXPECT_EQ(ok.right, w - 2 * scale) << "OK at the right of the caption";
    EXPECT_LT(cancel.right, ok.left);
    // The button may touch the page's top edge but not overlap it.
    EXPECT_LT(ok.bottom, page.top + 1);
  }
  // Without the full-screen flag the sheet fits its pages and is centred.
  UseScreen(kScreen96);
  RECT sheet{}, page{}, bar{};
  automation::QueueModalStep([&] {
    GetWindowRect(automation::ActiveDialog(), &sheet);
    GetWindowRect(CurrentPage(), &page);
    GetWindowRect(Seen().menuBar, &bar);
  });
  std::vector<HPROPSHEETPAGE> pages = MakePages();
  Run(pages, 0, PSH_USECALLBACK);
  EXPECT_EQ(sheet.right - sheet.left, std::min<LONG>(240, page.right - page.left));
  EXPECT_GT(sheet.top, 0);
  // With the bar at 294, a sheet 200 high would start at (294 - 200) / 2 = 47.
  EXPECT_EQ(sheet.top, (bar.top - (sheet.bottom - sheet.top)) / 2) << "centred above the menu bar";
}

TEST_F(Sheets, TheInputPanelFollowsTheEditsOfPagesWithSipPref) {
  OnInit() = [](HWND page, int index) {
    // Only page 0 gets the SIPPREF control. It is a hidden 1 by 1 child outside the page's area,
    // so it does not alter what the page shows.
    if (index == 0)
      CreateWindowExW(0, WC_SIPPREF, u"", WS_CHILD, -1, -1, 1, 1, page, reinterpret_cast<HMENU>(IDC_SIPPREF),
                      nullptr, nullptr);
  };
  std::vector<bool> shown;
  automation::QueueModalStep([&] {
    shown.push_back(automation::InputPanelShown());  // the page's edit has the focus
    automation::ClickControl(IDC_CHECK);
    shown.push_back(automation::InputPanelShown());
    automation::ClickControl(IDC_EDIT);
    shown.push_back(automation::InputPanelShown());
    automation::ChooseTab(1);  // an edit of a page without SIPPREF
    automation::ClickControl(IDC_EDIT);
    shown.push_back(automation::InputPanelShown());
    automation::ChooseTab(0);
    shown.push_back(automation::InputPanelShown());
  });
  std::vector<HPROPSHEETPAGE> pages = MakePages();
  unsigned changes = automation::InputPanelChanges();
  Run(pages, 0);
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true}));
  EXPECT_FALSE(automation::InputPanelShown()) << "gone with the sheet";
  // Shown at the opening, hidden for the check box, shown for the edit, hidden on page 1, shown
  // back on page 0 and hidden with the sheet: six changes.
  EXPECT_EQ(automation::InputPanelChanges() - changes, 6u);
}

TEST_F(Sheets, InputMethodContextsAreHandedOutAndRecorded) {
  HWND d = Open(IDD_CONTROLS);
  automation::ImeRecord before = automation::Ime();
  EXPECT_EQ(ImmGetContext(nullptr), nullptr);
  HIMC himc = ImmGetContext(d);
  ASSERT_NE(himc, nullptr);
  EXPECT_EQ(automation::Ime().contextsOut, before.contextsOut + 1);
  EXPECT_TRUE(ImmReleaseContext(d, himc));
  EXPECT_FALSE(ImmReleaseContext(d, himc)) << "given back already";
  EXPECT_TRUE(ImmDisableIME(0));
  EXPECT_EQ(ImmGetContext(d), nullptr) << "switched off for the thread";
  EXPECT_TRUE(ImmEnableIME(0));
  himc = ImmGetContext(d);
  EXPECT_NE(himc, nullptr);
  // Gives back the second context, so that the count of contexts out returns to where it began.
  ImmReleaseContext(d, himc);
  automation::ImeRecord after = automation::Ime();
  EXPECT_EQ(after.contextsOut, before.contextsOut);
  // Of the two switching calls, only ImmEnableIME is expected in this list, with the 0 it was
  // given.
  ASSERT_EQ(after.enableCalls.size(), before.enableCalls.size() + 1);
  EXPECT_EQ(after.enableCalls.back(), 0u);
}

// Fills whatever part is invalid with red. Any red pixel where the sheet should be means that this
// window painted through it.
LRESULT CALLBACK RedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &ps.rcPaint, red);
  DeleteObject(red);
  EndPaint(hwnd, &ps);
  return 0;
}

TEST_F(Sheets, AWindowBelowThatRepaintsDoesNotShowThroughTheSheetOrItsPage) {
  UseScreen(Screen{"240x320", "24", 96});
  WNDCLASSW wc{};
  wc.lpfnWndProc = RedProc;
  wc.lpszClassName = u"SheetTestRed";
  RegisterClassW(&wc);
  // Covers the whole 240 by 320 screen and is made before the sheet, so it lies beneath it.
  HWND below = CreateWindowExW(0, u"SheetTestRed", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                               nullptr, nullptr);
  made_.push_back(below);
  automation::PumpUntilIdle();
  std::vector<COLORREF> seen;
  automation::QueueModalStep([&] {
    // The file chooser over the whole sheet, gone again: the red window
    // repaints, and the sheet and its page over it.
    WCHAR file[MAX_PATH] = {0};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = automation::ActiveDialog();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    // Must come before GetOpenFileNameW, which does not return until the chooser is closed.
    automation::CancelNextFileChooser();
    GetOpenFileNameW(&ofn);
    automation::PumpUntilIdle();
    RECT page, tabs;
    GetWindowRect(CurrentPage(), &page);
    GetWindowRect(PropSheet_GetTabControl(automation::ActiveDialog()), &tabs);
    // Halfway down the page, then the middle of the gap between the page and the tab strip. The
    // second point tests the sheet's own background, which no page covers.
    seen.push_back(selenodia::screen::PixelAt(200, (page.top + page.bottom) / 2));  // the page
    seen.push_back(selenodia::screen::PixelAt(120, (page.bottom + tabs.top) / 2));  // the sheet under it
  });
  std::vector<HPROPSHEETPAGE> pages = MakePages();
  Run(pages, 0);
  EXPECT_EQ(seen, (std::vector<COLORREF>{RGB(255, 255, 255), RGB(255, 255, 255)}));
  // The window goes first, since a class cannot be unregistered while a window of it exists.
  DestroyWindow(below);
  UnregisterClassW(u"SheetTestRed", nullptr);
}

// ---- Reference screenshots -------------------------------------------------

TEST_F(Sheets, ASheetWithEveryControlKindMatchesTheReferenceAt96And192Dpi) {
  struct Case {
    Screen screen;
    const char* file;
  } cases[] = {{kScreen96, "sheet-96dpi.png"}, {kScreen192, "sheet-192dpi.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    UseScreen(c.screen);
    // Fills in the first page while it is being made, so the contents are the same at both
    // resolutions.
    OnInit() = [](HWND page, int index) {
      if (index == 0) {
        SetDlgItemTextW(page, IDC_EDIT, u"\\Program Files\\Selenodia\\Default.skn");
        CheckDlgButton(page, IDC_CHECK, BST_CHECKED);
        HWND combo = GetDlgItem(page, IDC_COMBO);
        for (const char16_t* t : {u"Action1", u"Action2", u"Action3", u"Action4"})
          SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        // Indexes start at 0, so this selects "Action2".
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        CheckDlgButton(page, IDC_RADIO1, BST_CHECKED);
      }
    };
    fs::path reference = fs::path(USER_TEST_DATA) / c.file;
    fs::path shot = selenodia::test::ShotPath(reference, device_.folder());
    automation::QueueModalStep([&] {
      // The focus on the check box, so the edit shows no caret.
      SetFocus(GetDlgItem(CurrentPage(), IDC_CHECK));
      // Lets the pending paints finish, or the picture could miss the focus change.
      automation::PumpUntilIdle();
      std::string error;
      // A failure here leaves only this step; the sheet still closes and the comparison below
      // still runs.
      ASSERT_TRUE(automation::Screenshot(shot, &error)) << error;
    });
    std::vector<HPROPSHEETPAGE> pages = MakePages({IDD_KINDS, IDD_KINDS_MORE, 203, 204, 205});
    Run(pages, 0);
    EXPECT_EQ(selenodia::test::DifferenceFromReference(shot, reference), "");
  }
}

}  // namespace
