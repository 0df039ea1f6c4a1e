/*
 * propsheet.cpp: property sheet pages and the modal property sheet
 * (prsht.h), and the record of menu bars made for windows.
 *
 * The sheet is a dialog: a caption strip with its OK and Cancel buttons at
 * the top, the page shown below it, the tabs along the bottom. Pages are
 * child dialogs (DS_CONTROL, so the sheet's Tab order runs through the
 * page shown) placed under the caption at their template's size. The tab
 * strip is the sheet's own control: a tap on a tab, or Left and Right
 * while it has the focus, changes the page; when the tabs do not fit, two
 * arrows at its right scroll them.
 */
#include <algorithm>
#include <cstring>

#include <commctrl.h>

#include "user/internal.h"

namespace selenodia::user {

namespace {

/* ---- Pages -------------------------------------------------------------------- */

struct Page {
  // Bytes past the end of PROPSHEETPAGEW are kept too, so a caller that appended its own fields
  // finds them again in the record its callback and dialog procedure are given.
  std::vector<uint8_t> record;  // the caller's record, dwSize bytes
  // The record's pszTemplate is pointed at this copy, so it must live as long as the record and
  // stay unchanged.
  std::u16string templateName;  // when pszTemplate is a name
  std::u16string titleText;     // when pszTitle is a string
  PROPSHEETPAGEW* Record() { return reinterpret_cast<PROPSHEETPAGEW*>(record.data()); }
};

struct Pages {
  // The table owns the pages. They are held by pointer because their address must not move:
  // records point into the strings beside them, and page dialogs are created with a pointer to the
  // record.
  std::unordered_map<HPROPSHEETPAGE, std::unique_ptr<Page>> table;
  // Handles are numbers stepped by 4, not addresses, so the handle of a destroyed page is simply
  // not found.
  uintptr_t next = 0x30000;
};

Pages& P() {
  static auto* p = new Pages;
  return *p;
}

// The lock covers the lookup only. The pointer returned is good until DestroyPropertySheetPage
// takes the page out of the table.
Page* FindPage(HPROPSHEETPAGE h) {
  Lock lock(Mutex());
  auto it = P().table.find(h);
  return it == P().table.end() ? nullptr : it->second.get();
}

/* The page's dialog template, given in memory or named in its module. */
bool PageTemplate(Page& page, DialogTemplate* t) {
  PROPSHEETPAGEW* r = page.Record();
  if (r->dwFlags & PSP_DLGINDIRECT) return r->pResource && ParseDialogTemplate(r->pResource, SIZE_MAX / 2, t);
  return LoadDialogTemplate(r->hInstance, r->pszTemplate, t);
}

/* The page's tab text: its title (a string, or a string resource), else
 * the template's caption. */
std::u16string TitleOf(Page& page) {
  PROPSHEETPAGEW* r = page.Record();
  if (r->dwFlags & PSP_USETITLE) {
    if (!IS_INTRESOURCE(r->pszTitle)) return page.titleText;
    WCHAR buffer[256];
    int n = LoadStringW(r->hInstance, static_cast<UINT>(reinterpret_cast<uintptr_t>(r->pszTitle)), buffer, 256);
    // A string that cannot be loaded gives an empty title. The clamp keeps a negative count from
    // turning into a huge size_t.
    return std::u16string(buffer, static_cast<size_t>(std::max(0, n)));
  }
  DialogTemplate t;
  // Without PSP_USETITLE the template is parsed just for its caption. If that fails the title is
  // empty, and the page still gets a tab, as wide as the padding.
  return PageTemplate(page, &t) ? t.caption : u"";
}

/* ---- The sheet -------------------------------------------------------------- */

struct Sheet {
  // The sheet's state lives on the stack of PropertySheetW, which enters it in Sheets() and takes
  // it out before returning. The vectors `pages`, `windows` and `titles` run in parallel: one
  // index means the same page in all three.
  HWND hwnd = nullptr;
  PROPSHEETHEADERW header{};
  std::vector<HPROPSHEETPAGE> pages;
  std::vector<HWND> windows;  // null until made
  std::vector<std::u16string> titles;
  // Stays -1 until a page has been activated, so code using it as an index checks it first.
  int current = -1;
  HWND tabs = nullptr, ok = nullptr, cancel = nullptr;
  int firstTab = 0;  // the leftmost tab in view
  int version = 0;
  // Written by Layout and read by MakePage, so Layout has to run once before the first page is
  // made.
  POINT pageOrigin{0, 0};
};

std::unordered_map<HWND, Sheet*>& Sheets() {
  static auto* m = new std::unordered_map<HWND, Sheet*>;
  return *m;
}

// Null for a window that is not a sheet, and also while the sheet's dialog is still being created,
// since it is registered only afterwards. The window procedures fall back to default handling
// then.
Sheet* SheetOf(HWND hwnd) {
  Lock lock(Mutex());
  auto it = Sheets().find(hwnd);
  return it == Sheets().end() ? nullptr : it->second;
}

std::unordered_map<HWND, HWND>& MenuBars() {
  static auto* m = new std::unordered_map<HWND, HWND>;
  return *m;
}

// Sends a notification to one page and waits for its answer. A page not made yet answers 0, which
// callers read as consent. The handler may destroy the sheet, so a caller that goes on using its
// window has to check it.
LRESULT Notify(Sheet& s, int index, UINT code, LPARAM lParam = 0) {
  HWND page = s.windows[static_cast<size_t>(index)];
  if (!page) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.hwnd;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lParam;
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

/* Makes the dialog of page `index`, hidden, under the caption; false when
 * it cannot be made. */
bool MakePage(Sheet& s, int index) {
  if (s.windows[static_cast<size_t>(index)]) return true;
  Page* page = FindPage(s.pages[static_cast<size_t>(index)]);
  DialogTemplate t;
  if (!page || !PageTemplate(*page, &t)) return false;
  // Whatever frame the template asks for, the page becomes a bare child: WS_POPUP, WS_CAPTION and
  // WS_VISIBLE, for example, turn into WS_CHILD and DS_CONTROL. Taking out WS_VISIBLE keeps the
  // page hidden until Activate shows it.
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_SYSMENU |
                         WS_VISIBLE | DS_MODALFRAME | DS_CENTER | DS_ABSALIGN)) |
            WS_CHILD | DS_CONTROL;
  // The template's own position is dropped, and the page is moved to `pageOrigin` once it exists.
  // Its size stays the template's.
  t.x = t.y = 0;
  PROPSHEETPAGEW* r = page->Record();
  HWND hwnd = CreateDialogFromTemplate(r->hInstance, t, s.hwnd, r->pfnDlgProc, reinterpret_cast<LPARAM>(r), false);
  if (!hwnd) return false;
  SetWindowPos(hwnd, nullptr, s.pageOrigin.x, s.pageOrigin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Recorded only after success, so a failed page stays null and a later call tries it again.
  s.windows[static_cast<size_t>(index)] = hwnd;
  return true;
}

/* ---- Tabs ----------------------------------------------------------------------- */

int TabHeight() { return SystemTextHeight() + Scale(8); }
int TabWidth(const std::u16string& title) { return static_cast<int>(MeasureText(title).cx) + 2 * Scale(6); }

struct TabLayout {
  std::vector<RECT> rects;  // client coordinates of the strip; empty rect: out of view
  bool arrows = false;
  RECT left{}, right{};
};

// Works out the tab rectangles without changing the sheet, so painting, hit testing, scrolling and
// TapSheetTab agree. With a strip of 200 by 20 and three tabs 80 wide, the total of 240 needs
// arrows; these take 20 each and leave a limit of 160. From `first` 0, tabs 0 and 1 show at 0 to
// 80 and 80 to 160, and tab 2 gets an empty rectangle. From `first` 1, tabs 1 and 2 show.
TabLayout LayoutTabs(const Sheet& s, int first) {
  TabLayout l;
  RECT client{};
  if (s.tabs) GetClientRect(s.tabs, &client);
  std::vector<int> widths;
  int total = 0;
  for (const std::u16string& t : s.titles) {
    widths.push_back(TabWidth(t));
    total += widths.back();
  }
  int width = static_cast<int>(client.right);
  int h = static_cast<int>(client.bottom);
  l.arrows = total > width;
  int limit = width;
  if (l.arrows) {
    int a = h;
    l.right = RECT{width - a, 0, width, h};
    l.left = RECT{width - 2 * a, 0, width - a, h};
    limit = width - 2 * a;
  } else {
    // When everything fits, a scroll position left from a narrower strip is ignored, so no tab is
    // hidden.
    first = 0;
  }
  int x = 0;
  for (size_t i = 0; i < s.titles.size(); ++i) {
    int w = widths[i];
    if (static_cast<int>(i) < first || x + w > limit) {
      l.rects.push_back(RECT{});
      // Without this a narrow tab could show after a wide one that was left out. With widths 100,
      // 90 and 30 and a limit of 160, the second would end at 190 and is skipped, but the third
      // would still fit at 130.
      if (static_cast<int>(i) >= first) x = limit + 1;  // nothing after it shows either
      continue;
    }
    l.rects.push_back(RECT{x, 0, x + w, h - Scale(2)});
    x += w;
  }
  return l;
}

bool Shows(const TabLayout& l, int index) {
  const RECT& r = l.rects[static_cast<size_t>(index)];
  return r.right > r.left;
}

/* Scrolls the tabs so that `index` is in view. */
void RevealTab(Sheet& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.titles.size())) return;
  // A tab left of the view becomes the leftmost. One to the right is reached by scrolling a tab at
  // a time, stopping at the latest when it is itself the leftmost, even if it is too wide to show.
  if (index < s.firstTab) s.firstTab = index;
  while (s.firstTab < index && !Shows(LayoutTabs(s, s.firstTab), index)) ++s.firstTab;
}

bool SelectPage(Sheet& s, int index);

void PaintTabs(HWND hwnd, Sheet& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  // No context was handed out here, so there is nothing for EndPaint to give back.
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  // The whole background is filled here because the strip's WM_ERASEBKGND draws nothing.
  FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
  COLORREF ink = GetSysColor(COLOR_WINDOWFRAME);
  int line = Scale(1);
  FillSolid(dc, RECT{0, 0, client.right, line}, ink);  // the page's lower edge
  TabLayout l = LayoutTabs(s, s.firstTab);
  bool focused = GetFocus() == hwnd;
  for (size_t i = 0; i < l.rects.size(); ++i) {
    if (!Shows(l, static_cast<int>(i))) continue;
    RECT r = l.rects[i];
    bool selected = static_cast<int>(i) == s.current;
    // The fill starts one line lower, so the page's edge stays visible above the tabs not
    // selected.
    FillSolid(dc, RECT{r.left, r.top + line, r.right, r.bottom}, GetSysColor(selected ? COLOR_WINDOW : COLOR_BTNFACE));
    FillSolid(dc, RECT{r.left, r.top, r.left + line, r.bottom}, ink);
    FillSolid(dc, RECT{r.right - line, r.top, r.right, r.bottom}, ink);
    FillSolid(dc, RECT{r.left, r.bottom - line, r.right, r.bottom}, ink);
    // The selected tab hangs from the page, with no edge between them.
    if (selected) FillSolid(dc, RECT{r.left + line, 0, r.right - line, line}, GetSysColor(COLOR_WINDOW));
    SIZE t = MeasureText(s.titles[i]);
    int tx = static_cast<int>(r.left + r.right - t.cx) / 2, ty = static_cast<int>(r.top + r.bottom - t.cy) / 2;
    DrawTextAt(dc, tx, ty, s.titles[i], GetSysColor(COLOR_WINDOWTEXT));
    if (selected && focused)
      DottedFrame(dc, RECT{tx - line, ty, tx + t.cx + line, ty + t.cy}, GetSysColor(COLOR_WINDOWTEXT));
  }
  if (l.arrows) {
    for (const RECT& a : {l.left, l.right}) {
      FillSolid(dc, a, GetSysColor(COLOR_BTNFACE));
      Frame(dc, a, ink, line);
    }
    // Triangles pointing left and right.
    for (int side = 0; side < 2; ++side) {
      const RECT& a = side ? l.right : l.left;
      // The triangle is a quarter of the button's height in columns, at least 2. A button 20 high
      // gives 5 columns with reaches 5 down to 1, so 10 down to 2 pixels tall.
      int n = std::max(2, static_cast<int>(a.bottom - a.top) / 4);
      int cx = static_cast<int>(a.left + a.right) / 2, cy = static_cast<int>(a.top + a.bottom) / 2;
      for (int i = 0; i < n; ++i) {
        // The tallest column is drawn first, at the triangle's base. With `cx` 10 and 5 columns,
        // the right arrow runs from x 8 to 12 and the left arrow from 12 to 8.
        int x = side ? cx - n / 2 + i : cx + n / 2 - i;
        int reach = n - i;
        FillSolid(dc, RECT{x, cy - reach, x + 1, cy + reach}, GetSysColor(COLOR_BTNTEXT));
      }
    }
  }
  // Releases the context and has windows later in painting order repaint where the strip could
  // draw, so this must follow the last drawing call.
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK TabsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Sheet* s = SheetOf(GetParent(hwnd));
  if (!s) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT: PaintTabs(hwnd, *s); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      TabLayout l = LayoutTabs(*s, s->firstTab);
      // Right and bottom edges are left out, so a point on the border of two adjoining tabs
      // belongs to one of them only.
      auto in = [&](const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
      if (l.arrows && in(l.left)) {
        if (s->firstTab > 0) --s->firstTab;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      if (l.arrows && in(l.right)) {
        int last = static_cast<int>(l.rects.size()) - 1;
        // Scrolling stops as soon as the last tab is in view.
        if (!Shows(l, last)) ++s->firstTab;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      for (size_t i = 0; i < l.rects.size(); ++i)
        if (Shows(l, static_cast<int>(i)) && in(l.rects[i])) {
          SelectPage(*s, static_cast<int>(i));
          return 0;
        }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_LEFT && s->current > 0) SelectPage(*s, s->current - 1);
      else if (wParam == VK_RIGHT && s->current + 1 < static_cast<int>(s->pages.size()))
        SelectPage(*s, s->current + 1);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    // Asks the dialog code to leave the arrow keys to the strip; otherwise they would move the
    // focus between controls and WM_KEYDOWN would not see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

namespace {

/* ---- Protocol --------------------------------------------------------------- */

void FocusFirst(Sheet& s, HWND page) {
  HWND first = page ? GetNextDlgTabItem(page, nullptr, FALSE) : nullptr;
  // The search can come back with nothing, or with a control outside the page when the page has no
  // tab stop. The tab strip takes the focus then, so the arrow keys go on changing pages.
  if (!first || !IsInside(first, page)) first = s.tabs;
  SetFocus(first);
  // Edit controls report DLGC_HASSETSEL; their whole text is selected, so typing replaces it.
  if (first && (SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) SendMessageW(first, EM_SETSEL, 0, -1);
}

/* Makes (if needed), activates and shows page `index`. */
bool Activate(Sheet& s, int index) {
  // The page shown before is not hidden here; callers do that first. On failure `current` is
  // unchanged, which SelectPage relies on to go back.
  if (!MakePage(s, index)) return false;
  // Sent while the page is still hidden, so it can fill its controls before they appear. Until the
  // handler returns, `current` still names the previous page.
  Notify(s, index, PSN_SETACTIVE);
  if (!IsWindow(s.hwnd)) return false;
  s.current = index;
  ShowWindow(s.windows[static_cast<size_t>(index)], SW_SHOW);
  RevealTab(s, index);
  InvalidateRect(s.tabs, nullptr, FALSE);
  FocusFirst(s, s.windows[static_cast<size_t>(index)]);
  return true;
}

/* The page shown agrees to be left. */
bool KillActive(Sheet& s) {
  // With no page shown there is nobody to ask, and the first selection goes ahead.
  if (s.current < 0) return true;
  return Notify(s, s.current, PSN_KILLACTIVE) == 0;
}

bool SelectPage(Sheet& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.pages.size()) || index == s.current) return false;
  // The old page is asked while it is still shown, so a refusal leaves the sheet as it was.
  if (!KillActive(s)) return false;
  int old = s.current;
  if (old >= 0) ShowWindow(s.windows[static_cast<size_t>(old)], SW_HIDE);
  if (!Activate(s, index)) {
    // The old page was told it was being left, so going back activates it in full, with its own
    // PSN_SETACTIVE, and does not merely show it again.
    if (old >= 0 && IsWindow(s.hwnd)) Activate(s, old);
    return false;
  }
  return true;
}

void Ok(Sheet& s) {
  // The page shown may refuse first, before any page is told to apply.
  if (!KillActive(s)) return;
  for (size_t i = 0; i < s.pages.size(); ++i) {
    // Pages never made have nothing to apply and are passed over.
    if (!s.windows[i]) continue;
    LRESULT r = Notify(s, static_cast<int>(i), PSN_APPLY, TRUE);
    if (r == PSNRET_INVALID_NOCHANGEPAGE) return;
    // This page rejects its values, so it is brought to the front and the sheet stays open. Pages
    // earlier in the order have already applied theirs by then.
    if (r == PSNRET_INVALID) {
      if (s.current >= 0 && s.current != static_cast<int>(i)) ShowWindow(s.windows[static_cast<size_t>(s.current)], SW_HIDE);
      if (s.current != static_cast<int>(i)) Activate(s, static_cast<int>(i));
      return;
    }
  }
  EndDialog(s.hwnd, 1);
}

void Cancel(Sheet& s) {
  // Only the page shown can refuse the cancel. After that, every page made gets PSN_RESET, whose
  // result is ignored.
  if (s.current >= 0 && Notify(s, s.current, PSN_QUERYCANCEL) != 0) return;
  for (size_t i = 0; i < s.pages.size(); ++i)
    if (s.windows[i]) Notify(s, static_cast<int>(i), PSN_RESET);
  EndDialog(s.hwnd, 0);
}

void Layout(Sheet& s);

/* PSH_MAXIMIZE: the sheet covers the screen down to its menu bar. */
bool FullScreen(const Sheet& s) { return (s.header.dwFlags & PSH_MAXIMIZE) != 0; }

INT_PTR CALLBACK SheetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Sheet* s = SheetOf(hwnd);
  if (!s) return FALSE;
  // A dialog procedure returns only whether it handled the message, so the real result goes to the
  // sender through DWLP_MSGRESULT.
  auto answer = [&](LRESULT r) {
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, r);
    return TRUE;
  };
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) Ok(*s);
      else if (LOWORD(wParam) == IDCANCEL) Cancel(*s);
      else return FALSE;
      return TRUE;
    case PSM_SETCURSEL: {
      int index = static_cast<int>(wParam);
      // A page handle takes precedence over the index in `wParam`; the index is used when there is
      // no handle or it is not one of this sheet's.
      if (lParam) {
        auto it = std::find(s->pages.begin(), s->pages.end(), reinterpret_cast<HPROPSHEETPAGE>(lParam));
        if (it != s->pages.end()) index = static_cast<int>(it - s->pages.begin());
      }
      // SelectPage returns false for the page already shown, yet the caller got what it asked for,
      // so that counts as success.
      return answer(SelectPage(*s, index) || index == s->current);
    }
    case PSM_GETCURRENTPAGEHWND:
      return answer(reinterpret_cast<LRESULT>(s->current >= 0 ? s->windows[static_cast<size_t>(s->current)] : nullptr));
    case PSM_GETTABCONTROL: return answer(reinterpret_cast<LRESULT>(s->tabs));
    case PSM_PRESSBUTTON:
      if (wParam == PSBTN_OK) Ok(*s);
      else if (wParam == PSBTN_CANCEL) Cancel(*s);
      return answer(0);
    case PSM_CHANGED:
    case PSM_UNCHANGED: return answer(0);
    default:
      // This message number comes from a function call and cannot be a case label.
      if (msg == UiMetricChangeMessage()) {
        Layout(*s);  // the screen turned: over it again, the tabs at its foot
        InvalidateRect(hwnd, nullptr, TRUE);
        return answer(0);
      }
      return FALSE;
  }
}

/* Places the buttons, the tabs and the pages; the sheet itself covers
 * the screen (down to its menu bar) when full-screen, else it is just
 * large enough and centred. */
void Layout(Sheet& s) {
  const bool full = FullScreen(s);
  int captionH = CaptionHeight();
  int tabH = TabHeight();
  int pageW = 0, pageH = 0;
  // The sheet is sized to the largest page made so far. Pages not made yet count for nothing,
  // which is why PropertySheetW lays out again after making some.
  for (HWND w : s.windows) {
    if (!w) continue;
    RECT r;
    GetClientRect(w, &r);
    pageW = std::max<int>(pageW, r.right);
    pageH = std::max<int>(pageH, r.bottom);
  }
  // The bar lies along the screen's foot, as high as it is (it may not
  // have followed a new screen yet).
  int screenBottom = ScreenHeight();
  HWND bar = MenuBarOf(s.hwnd);
  if (bar && IsWindowVisible(bar)) {
    RECT br;
    GetWindowRect(bar, &br);
    screenBottom = std::max(0, screenBottom - static_cast<int>(br.bottom - br.top));
  }
  int x = 0, y = 0, w = ScreenWidth(), h = screenBottom;
  if (!full) {
    // On a screen of 240 by 320 without a menu bar, with a page of 200 by 180, a caption of 24 and
    // tabs of 20, and Scale(160) giving 160, the sheet becomes 200 by 224 and lands at 20, 48.
    w = std::min(ScreenWidth(), std::max(pageW, Scale(160)));
    h = std::min(screenBottom, captionH + pageH + tabH);
    x = (ScreenWidth() - w) / 2;
    y = std::max(0, (screenBottom - h) / 2);
  }
  SetWindowPos(s.hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceCaptionButtons(s.ok, s.cancel, w, captionH);
  SetWindowPos(s.tabs, nullptr, 0, h - tabH, w, tabH, SWP_NOZORDER | SWP_NOACTIVATE);
  s.pageOrigin = POINT{0, captionH};
  // Pages already made are moved but keep their size; later ones take the origin just stored.
  for (HWND page : s.windows)
    if (page) SetWindowPos(page, nullptr, 0, captionH, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool IsSheet(HWND hwnd) { return SheetOf(hwnd) != nullptr; }

HWND SheetCurrentPage(HWND sheet) {
  Sheet* s = SheetOf(sheet);
  return s && s->current >= 0 ? s->windows[static_cast<size_t>(s->current)] : nullptr;
}

// Works by sending taps, so true means the taps were made, not that the page changed: the page
// shown can still refuse to be left.
bool TapSheetTab(HWND sheet, int index) {
  Sheet* s = SheetOf(sheet);
  if (!s || index < 0 || index >= static_cast<int>(s->pages.size()) || !IsWindowVisible(s->tabs)) return false;
  // The arrow taps that bring it into view, then the tab itself, reckoned
  // ahead with the scrolling each arrow tap makes.
  int first = s->firstTab;
  TabLayout l = LayoutTabs(*s, first);
  while (index < first) {
    TapClientCentre(s->tabs, l.left);
    --first;
  }
  while (!Shows(LayoutTabs(*s, first), index)) {
    TapClientCentre(s->tabs, l.right);
    ++first;
  }
  // The rectangle is computed for the scroll position expected after the arrow taps, not for the
  // one in `s->firstTab`.
  TapClientCentre(s->tabs, LayoutTabs(*s, first).rects[static_cast<size_t>(index)]);
  return true;
}

void SetMenuBar(HWND owner, HWND bar) {
  Lock lock(Mutex());
  MenuBars()[owner] = bar;
}

void ForgetMenuBar(HWND hwnd) {
  Lock lock(Mutex());
  auto& bars = MenuBars();
  // The window may be an owner or a bar, so both sides of each entry are compared. Going on from
  // the iterator that erase returns keeps the loop valid.
  for (auto it = bars.begin(); it != bars.end();) it = it->first == hwnd || it->second == hwnd ? bars.erase(it) : std::next(it);
}

HWND MenuBarOf(HWND owner) {
  Lock lock(Mutex());
  auto it = MenuBars().find(owner);
  if (it == MenuBars().end()) return nullptr;
  // An entry whose owner or bar no longer exists is dropped on lookup, so a dead handle is not
  // returned.
  if (!Find(it->second) || !Find(owner)) {
    MenuBars().erase(it);
    return nullptr;
  }
  return it->second;
}

}  // namespace selenodia::user

using namespace selenodia::user;

SELENODIA_API HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW psp) {
  // The lower bound lets every field of the structure be read from the copy; the upper one, 1 MiB,
  // limits how much is copied.
  if (!psp || psp->dwSize < sizeof(PROPSHEETPAGEW) || psp->dwSize > (1u << 20)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto page = std::make_unique<Page>();
  page->record.assign(reinterpret_cast<const uint8_t*>(psp), reinterpret_cast<const uint8_t*>(psp) + psp->dwSize);
  PROPSHEETPAGEW* r = page->Record();
  if (!(r->dwFlags & PSP_DLGINDIRECT) && r->pszTemplate && !IS_INTRESOURCE(r->pszTemplate)) {
    // The name is copied and the record redirected to the copy, so the caller may free its string
    // afterwards. A template given in memory is not copied and has to outlive the page.
    page->templateName = r->pszTemplate;
    r->pszTemplate = page->templateName.c_str();
  }
  if ((r->dwFlags & PSP_USETITLE) && r->pszTitle && !IS_INTRESOURCE(r->pszTitle)) {
    page->titleText = r->pszTitle;
    r->pszTitle = page->titleText.c_str();
  }
  // Runs on the finished copy, before a handle exists and without the lock. A zero result cancels
  // the page, which is freed with no PSPCB_RELEASE.
  if ((r->dwFlags & PSP_USECALLBACK) && r->pfnCallback && !r->pfnCallback(nullptr, PSPCB_CREATE, r)) return nullptr;
  Lock lock(Mutex());
  auto h = reinterpret_cast<HPROPSHEETPAGE>(P().next);
  P().next += 4;
  P().table.emplace(h, std::move(page));
  return h;
}

SELENODIA_API BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE h) {
  std::unique_ptr<Page> page;
  {
    Lock lock(Mutex());
    auto it = P().table.find(h);
    if (it == P().table.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Taken out of the table under the lock, but released after it, so the callback runs unlocked.
    // The handle is already invalid then, while the record lives until the function returns.
    page = std::move(it->second);
    P().table.erase(it);
  }
  PROPSHEETPAGEW* r = page->Record();
  if ((r->dwFlags & PSP_USECALLBACK) && r->pfnCallback) r->pfnCallback(nullptr, PSPCB_RELEASE, r);
  return TRUE;
}

SELENODIA_API INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW header) {
  if (!header || header->dwSize < sizeof(PROPSHEETHEADERW) || (header->dwFlags & PSH_MODELESS) ||
      header->nPages == 0 || header->nPages > 256 || (header->hwndParent && !IsWindow(header->hwndParent))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Sheet s;
  s.header = *header;
  // The pages: given as handles, or as records to make pages of.
  if (header->dwFlags & PSH_PROPSHEETPAGE) {
    const auto* at = reinterpret_cast<const uint8_t*>(header->ppsp);
    for (UINT i = 0; i < header->nPages && at; ++i) {
      const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(at);
      if (HPROPSHEETPAGE h = CreatePropertySheetPageW(record)) s.pages.push_back(h);
      if (record->dwSize < sizeof(PROPSHEETPAGEW)) break;
      // Records follow one another at their own dwSize, not at the size of the structure, so pages
      // with extra fields of different lengths can be mixed. A size too small to be a record ends
      // the walk.
      at += record->dwSize;
    }
  } else if (header->phpage) {
    for (UINT i = 0; i < header->nPages; ++i)
      if (FindPage(header->phpage[i])) s.pages.push_back(header->phpage[i]);
  }
  auto destroyPages = [&] {
    // The sheet takes over its pages, including those the caller passed as handles: once it has
    // collected them they are destroyed on every way out.
    for (HPROPSHEETPAGE h : s.pages) DestroyPropertySheetPage(h);
  };
  if (s.pages.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  bool callback = (header->dwFlags & PSH_USECALLBACK) && header->pfnCallback;
  if (callback) s.version = header->pfnCallback(nullptr, PSCB_GETVERSION, 0);

  std::u16string caption;
  if (header->pszCaption && !IS_INTRESOURCE(header->pszCaption)) caption = header->pszCaption;
  else if (header->pszCaption) {
    WCHAR buffer[256];
    int n = LoadStringW(header->hInstance, static_cast<UINT>(reinterpret_cast<uintptr_t>(header->pszCaption)),
                        buffer, 256);
    caption.assign(buffer, static_cast<size_t>(std::max(0, n)));
  }
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.caption = caption;
  HWND hwnd = CreateDialogFromTemplate(header->hInstance, t, header->hwndParent, SheetProc, 0, true);
  if (!hwnd) {
    destroyPages();
    return -1;
  }
  s.hwnd = hwnd;
  {
    Lock lock(Mutex());
    Sheets()[hwnd] = &s;
  }
  // Titles must be ready before the tabs are laid out, because the layout makes one rectangle per
  // title.
  for (HPROPSHEETPAGE h : s.pages) s.titles.push_back(TitleOf(*FindPage(h)));
  s.windows.assign(s.pages.size(), nullptr);
  bool ja = Japanese();
  s.ok = CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd,
                         reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
  s.cancel = CreateWindowExW(0, u"BUTTON", ja ? u"キャンセル" : u"Cancel",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, hwnd,
                             reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
  s.tabs = CreateWindowExW(0, kTabsClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, hwnd, nullptr,
                           nullptr, nullptr);
  // Places the controls, created with no size, and sets the origin that pages made below will use.
  Layout(s);

  // Pages made with the sheet, then the callback, then the start page.
  for (size_t i = 0; i < s.pages.size() && IsWindow(hwnd); ++i) {
    Page* page = FindPage(s.pages[i]);
    // PSP_PREMATURE pages exist before the callback runs; the others are made when first
    // activated.
    if (page && (page->Record()->dwFlags & PSP_PREMATURE)) MakePage(s, static_cast<int>(i));
  }
  if (callback && IsWindow(hwnd)) header->pfnCallback(hwnd, PSCB_INITIALIZED, reinterpret_cast<LPARAM>(header));
  INT_PTR result = -1;
  if (IsWindow(hwnd)) {
    // Repeated to take in the pages just made and a menu bar the callback may have added.
    Layout(s);
    UINT start = (header->dwFlags & PSH_USEPSTARTPAGE) ? 0 : header->nStartPage;
    // A start index out of range falls back to the first page.
    if (start >= s.pages.size()) start = 0;
    if (!Activate(s, static_cast<int>(start))) {
      // A start page that cannot be made: the first one that can.
      for (size_t i = 0; i < s.pages.size() && s.current < 0 && IsWindow(hwnd); ++i) Activate(s, static_cast<int>(i));
    }
    if (!FullScreen(s) && IsWindow(hwnd)) Layout(s);  // sized to the page now made
    if (s.current >= 0 || !IsWindow(hwnd)) result = RunDialog(hwnd, header->hwndParent);
    else DestroyWindow(hwnd);
  }
  // The window goes before the registration and the pages: messages sent during destruction still
  // find the sheet, and page dialogs are gone before the records they were given are freed.
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  {
    Lock lock(Mutex());
    Sheets().erase(hwnd);
  }
  destroyPages();
  return result;
}

SELENODIA_API void WINAPI InitCommonControls(void) {}

SELENODIA_API BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // Only the structure's size is checked; the classes asked for are not looked at.
  return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
