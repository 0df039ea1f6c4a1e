/*
 * combo.cpp: the combo box ("COMBOBOX") as a drop-down list
 * (CBS_DROPDOWNLIST; the other kinds behave the same), and its list.
 *
 * The control is a one-line field showing the selected entry, with an
 * arrow at its right; the height given at creation is the height of the
 * field and its opened list together, and the window itself takes the
 * field's height (the font's height and a margin), following WM_SETFONT.
 * Entries are strings with a value each (CB_ADDSTRING keeps the order
 * unless CBS_SORT, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
 * CB_SETCURSEL, CB_GETLBTEXT, ...). A stylus down on the field opens the
 * list (CBN_DROPDOWN) under it, or above it when the screen has no room
 * below: a tap on an entry chooses it, a tap outside or Escape closes the
 * list, Up, Down and Return choose with keys. Choosing another entry than
 * the selected one sends CBN_SELCHANGE; then CBN_SELENDOK (CBN_SELENDCANCEL
 * when closed without a choice) and CBN_CLOSEUP. With the list closed, Up
 * and Down (and Left, Right, Home, End) change the selection with
 * CBN_SELCHANGE, and F4 opens the list. CB_SETCURSEL never notifies.
 */
#include <algorithm>

#include "user/internal.h"

namespace selenodia::user {

namespace {

// Keeps a combo's entries and selection in a Combo that hangs from the window between WM_CREATE
// and WM_DESTROY, and runs its list as a modal popup. ComboProc() edits that state directly or
// goes through Select() and Open(). Open() hands copies of the texts to RunDropDownList(), whose
// List lives on the stack while the modal loop runs. ListProc() records the outcome in done and
// chosen, the loop's hook sees done, and the chosen index returns to Open(), which selects it and
// notifies the parent. The row arithmetic and the scroll strip sit outside the unnamed namespaces.
struct Entry {
  std::u16string text;
  LPARAM data = 0;
};

struct Combo {
  std::vector<Entry> entries;
  // Either -1 for no selection or an index into entries. Inserting and deleting shift it, so that
  // it stays with the same entry.
  int selected = -1;
  HFONT font = nullptr;
  int droppedHeight = 0;  // the height given at creation
  bool dropped = false;
  bool focused = false;
};

int RowHeight(const Combo& c) { return TextHeight(c.font) + Scale(2); }
int FieldHeight(const Combo& c) { return TextHeight(c.font) + Scale(6); }

/* The window takes the field's height; the given height is kept for the
 * list. */
void FitField(HWND hwnd, const Combo& c) {
  RECT r;
  GetClientRect(hwnd, &r);
  // Resizes only when the height is off; width, position and stacking order stay as they are.
  if (r.bottom != FieldHeight(c))
    SetWindowPos(hwnd, nullptr, 0, 0, r.right, FieldHeight(c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Ignores case, and serves both the sorting and the searches, so "Moon" and "MOON" count as equal
// in each.
int Compare(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()); }

void Paint(HWND hwnd, Combo& c) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = StyleOf(hwnd);
  bool disabled = (style & WS_DISABLED) != 0;
  HBRUSH brush = ControlColors(hwnd, dc, WM_CTLCOLORLISTBOX);
  COLORREF textColor = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
  FillRect(dc, &client, brush);
  int border = Scale(1);
  // The arrow's button is as wide as it is high. With a client area of 100 by 20 and a border of 1
  // it is 18 wide and spans 81 to 99, with the dividing line from 80 to 81.
  int button = static_cast<int>(client.bottom) - 2 * border;
  RECT arrow{client.right - border - button, border, client.right - border, client.bottom - border};
  FillSolid(dc, arrow, GetSysColor(COLOR_BTNFACE));
  FillSolid(dc, RECT{arrow.left - border, arrow.top, arrow.left, arrow.bottom}, GetSysColor(COLOR_WINDOWFRAME));
  DownArrow(dc, arrow, disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT));
  Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME), border);
  RECT field{border + Scale(1), border + Scale(1), arrow.left - border - Scale(1), client.bottom - border - Scale(1)};
  // The field gives up its highlight while the list is open, since the list highlights a row of
  // its own.
  bool highlight = c.focused && !c.dropped && !disabled;
  if (highlight) FillSolid(dc, field, GetSysColor(COLOR_HIGHLIGHT));
  if (c.selected >= 0 && c.selected < static_cast<int>(c.entries.size())) {
    const std::u16string& text = c.entries[static_cast<size_t>(c.selected)].text;
    FontScope scope(dc, c.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    int y = static_cast<int>(client.bottom - TextHeight(c.font)) / 2;
    if (!text.empty())
      ExtTextOutW(dc, field.left + Scale(2), y, ETO_CLIPPED, &field, text.data(), static_cast<UINT>(text.size()),
                  nullptr);
  }
  EndPaint(hwnd, &ps);
}

// Clamps the index instead of refusing it, so the arrow keys can pass one step too far: Up on
// entry 0 asks for -1, gets 0, and returns without a redraw or a notification. An empty combo
// keeps its selection of -1.
void Select(HWND hwnd, Combo& c, int index, bool notify) {
  int n = static_cast<int>(c.entries.size());
  if (n == 0) return;
  index = std::clamp(index, 0, n - 1);
  if (index == c.selected) return;
  c.selected = index;
  Redraw(hwnd);
  if (notify) NotifyParent(hwnd, CBN_SELCHANGE);
}

void Open(HWND hwnd, Combo& c) {
  if (c.dropped) return;
  // Sent before the texts are gathered, so a parent that fills the combo in answer to it sees its
  // new entries in the list.
  NotifyParent(hwnd, CBN_DROPDOWN);
  // The parent's handler may destroy the window, and WM_DESTROY deletes the Combo behind c, so c
  // must not be touched before this check.
  if (!IsWindow(hwnd)) return;
  std::vector<std::u16string> texts;
  // The list works on these copies, so entries changed while it is open do not disturb the rows it
  // shows.
  for (const Entry& e : c.entries) texts.push_back(e.text);
  RECT field;
  GetWindowRect(hwnd, &field);
  int row = RowHeight(c);
  // Rows that fit in what the creation height leaves under the field: 100 given, a field of 18 and
  // rows of 14 make 82 / 14 = 5. A height too small for any row still gives one.
  int visible = std::max(1, (c.droppedHeight - FieldHeight(c)) / std::max(1, row));
  c.dropped = true;
  Redraw(hwnd);
  int chosen = RunDropDownList(hwnd, field, texts, c.selected, visible, row, c.font);
  // Messages are handled while the list runs, so the window and c may be gone by now as well.
  if (!IsWindow(hwnd)) return;
  c.dropped = false;
  Redraw(hwnd);
  if (chosen >= 0) {
    // Picking the entry already selected sends no CBN_SELCHANGE, but CBN_SELENDOK still follows.
    Select(hwnd, c, chosen, true);
    NotifyParent(hwnd, CBN_SELENDOK);
  } else {
    NotifyParent(hwnd, CBN_SELENDCANCEL);
  }
  NotifyParent(hwnd, CBN_CLOSEUP);
}

}  // namespace

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* c = ControlState<Combo>(hwnd);
  if (msg == WM_CREATE) {
    c = new Combo;
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // Has to be saved before FitField() shrinks the window, after which the given height can no
    // longer be read from it.
    c->droppedHeight = cs ? cs->cy : 0;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(c));
    FitField(hwnd, *c);
    return 0;
  }
  if (msg == WM_DESTROY) {
    delete c;
    SetWindowLongPtrW(hwnd, 0, 0);
    return 0;
  }
  // Messages that arrive before WM_CREATE or after WM_DESTROY find no state and get the default
  // handling.
  if (!c) return DefWindowProcW(hwnd, msg, wParam, lParam);
  int count = static_cast<int>(c->entries.size());
  // Tests the full WPARAM as well as its int value: where WPARAM has 64 bits, 0x100000002 would be
  // cut to 2 and pass for an index. A -1 fails too, so callers that give it a meaning test for it
  // themselves.
  auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count && i < 0x80000000u; };
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *c);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      c->font = reinterpret_cast<HFONT>(wParam);
      FitField(hwnd, *c);
      if (lParam) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
    case WM_GETTEXT:
      return CopyText(c->selected >= 0 ? std::u16string_view(c->entries[static_cast<size_t>(c->selected)].text) : u"",
                      wParam, lParam);
    case WM_GETTEXTLENGTH:
      return c->selected >= 0 ? static_cast<LRESULT>(c->entries[static_cast<size_t>(c->selected)].text.size()) : 0;
    case WM_SETTEXT: return CB_ERR;  // a drop-down list shows its entries only
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETFOCUS:
      c->focused = true;
      Redraw(hwnd);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      c->focused = false;
      Redraw(hwnd);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      // Focus comes first, so the parent hears CBN_SETFOCUS before CBN_DROPDOWN.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      Open(hwnd, *c);
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP:
        // With nothing selected, Up goes to the first entry, as Down does through -1 + 1 = 0.
        case VK_LEFT: Select(hwnd, *c, c->selected < 0 ? 0 : c->selected - 1, true); break;
        case VK_DOWN:
        case VK_RIGHT: Select(hwnd, *c, c->selected + 1, true); break;
        case VK_HOME: Select(hwnd, *c, 0, true); break;
        case VK_END: Select(hwnd, *c, count - 1, true); break;
        case VK_F4: Open(hwnd, *c); break;
        default: break;
      }
      return 0;
    // Asks the dialog code to pass arrow keys and characters on to the control rather than use
    // them to move the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const auto* text = reinterpret_cast<const WCHAR*>(lParam);
      Entry e{text ? std::u16string(text) : std::u16string(), 0};
      size_t at = c->entries.size();
      if (msg == CB_INSERTSTRING) {
        // An index of -1 appends, and an index equal to the count does the same. CBS_SORT has no
        // say over CB_INSERTSTRING.
        if (static_cast<int>(wParam) != -1) {
          if (!valid(wParam) && static_cast<int>(wParam) != count) return CB_ERR;
          at = static_cast<size_t>(wParam);
        }
      } else if (StyleOf(hwnd) & CBS_SORT) {
        // Passes over entries that compare equal, so equal strings stay in the order they were
        // added: "b" added to "a", "b", "c" lands at 2. The scan relies on the entries before it
        // being in order already.
        at = 0;
        while (at < c->entries.size() && Compare(c->entries[at].text, e.text) <= 0) ++at;
      }
      c->entries.insert(c->entries.begin() + static_cast<long>(at), e);
      // An entry put at or before the selected one pushes it down: with 2 selected, inserting at 1
      // makes it 3. No selection stays -1, since at is never below 0.
      if (c->selected >= static_cast<int>(at)) ++c->selected;
      Redraw(hwnd);
      return static_cast<LRESULT>(at);
    }
    case CB_DELETESTRING: {
      if (!valid(wParam)) return CB_ERR;
      int at = static_cast<int>(wParam);
      c->entries.erase(c->entries.begin() + at);
      // Deleting the selected entry leaves nothing selected, and the parent is not told.
      if (c->selected == at) c->selected = -1;
      else if (c->selected > at) --c->selected;
      Redraw(hwnd);
      return static_cast<LRESULT>(c->entries.size());
    }
    case CB_RESETCONTENT:
      c->entries.clear();
      c->selected = -1;
      Redraw(hwnd);
      return CB_OKAY;
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return c->selected;
    case CB_SETCURSEL:
      // Any index out of range clears the selection and returns CB_ERR, and that includes a -1
      // passed on purpose to clear it.
      if (!valid(wParam)) {
        c->selected = -1;
        Redraw(hwnd);
        return CB_ERR;
      }
      c->selected = static_cast<int>(wParam);
      Redraw(hwnd);
      return c->selected;
    case CB_GETLBTEXT: {
      if (!valid(wParam)) return CB_ERR;
      const std::u16string& text = c->entries[wParam].text;
      // The caller's buffer must hold the text and its closing zero, one unit more than
      // CB_GETLBTEXTLEN returns. A null buffer just yields the length.
      if (auto* out = reinterpret_cast<WCHAR*>(lParam)) {
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
      }
      return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN: return valid(wParam) ? static_cast<LRESULT>(c->entries[wParam].text.size()) : CB_ERR;
    case CB_GETITEMDATA: return valid(wParam) ? c->entries[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!valid(wParam)) return CB_ERR;
      c->entries[wParam].data = lParam;
      return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING: {
      const auto* text = reinterpret_cast<const WCHAR*>(lParam);
      if (!text || count == 0) return CB_ERR;
      std::u16string wanted(text);
      int start = static_cast<int>(wParam);
      // Out of range means no starting entry, so the search begins at entry 0.
      if (start < -1 || start >= count) start = -1;
      for (int k = 1; k <= count; ++k) {
        // Starts after the given entry, wraps round and tries that entry last: with four entries
        // and a start of 2 the order is 3, 0, 1, 2.
        int i = (start + k) % count;
        const std::u16string& t = c->entries[static_cast<size_t>(i)].text;
        // The exact search compares whole texts. The other two cut the entry to the wanted length
        // first, so "lun" finds "Lunar".
        bool match = msg == CB_FINDSTRINGEXACT ? Compare(t, wanted) == 0
                                               : t.size() >= wanted.size() &&
                                                     Compare(t.substr(0, wanted.size()), wanted) == 0;
        if (!match) continue;
        if (msg == CB_SELECTSTRING) {
          // Set directly and not through Select(), so no CBN_SELCHANGE goes out.
          c->selected = i;
          Redraw(hwnd);
        }
        return i;
      }
      return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) Open(hwnd, *c);
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped ? TRUE : FALSE;
    // An index of -1 asks for the field itself; the rows all share one height.
    case CB_GETITEMHEIGHT: return static_cast<int>(wParam) == -1 ? FieldHeight(*c) : RowHeight(*c);
    case CB_GETDROPPEDCONTROLRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out) return CB_ERR;
      GetWindowRect(hwnd, out);
      out->bottom = out->top + c->droppedHeight;
      return CB_OKAY;
    }
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

namespace {

/* ---- The drop-down list --------------------------------------------------- */

struct List {
  // Borrowed from the caller of RunDropDownList(), so the vector must outlive the popup.
  const std::vector<std::u16string>* items;
  int hot = -1;
  int first = 0;
  int visible = 1;
  int rowHeight = 1;
  int border = 1;
  int scrollWidth = 0;  // a strip at the right when not every entry shows
  HFONT font = nullptr;
  bool done = false;
  // Stays -1 unless a row is tapped or Return is pressed, which makes every other way of closing a
  // cancel.
  int chosen = -1;
};

List* ListOf(HWND hwnd) { return static_cast<List*>(PopupState(hwnd)); }

int Count(const List& l) { return static_cast<int>(l.items->size()); }

/* Row `index` of a list `width` wide, in client coordinates. */
RECT RowRect(const List& l, int width, int index) {
  // Counts from the first row in view: with a border of 1, rows of 14 and first at 3, row 5 starts
  // at 1 + 2 * 14 = 29.
  int top = l.border + (index - l.first) * l.rowHeight;
  return RECT{l.border, top, width - l.border - l.scrollWidth, top + l.rowHeight};
}

void ShowHot(HWND hwnd, List& l) {
  l.first = FirstRowShowing(l.hot, l.first, l.visible, Count(l));
  InvalidateRect(hwnd, nullptr, FALSE);
}

void PaintList(HWND hwnd, List& l) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
  Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME), l.border);
  int textH = TextHeight(l.font);
  for (int i = l.first; i < std::min(Count(l), l.first + l.visible); ++i) {
    RECT row = RowRect(l, static_cast<int>(client.right), i);
    bool hot = i == l.hot;
    if (hot) FillSolid(dc, row, GetSysColor(COLOR_HIGHLIGHT));
    const std::u16string& text = (*l.items)[static_cast<size_t>(i)];
    FontScope scope(dc, l.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (!text.empty())
      ExtTextOutW(dc, row.left + Scale(3), row.top + (l.rowHeight - textH) / 2, ETO_CLIPPED, &row, text.data(),
                  static_cast<UINT>(text.size()), nullptr);
  }
  if (l.scrollWidth > 0) {
    RECT strip{client.right - l.border - l.scrollWidth, l.border, client.right - l.border, client.bottom - l.border};
    PaintScrollStrip(dc, strip, l.first, l.visible, Count(l));
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  List* l = ListOf(hwnd);
  // The window can get messages while no List is attached to it, during its creation for one.
  if (!l) return DefWindowProcW(hwnd, msg, wParam, lParam);
  RECT client;
  GetClientRect(hwnd, &client);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  bool inside = p.x >= 0 && p.y >= 0 && p.x < client.right && p.y < client.bottom;
  // The row under a point, or -1 on the scroll strip, on the border and below the last row shown.
  auto rowAt = [&](POINT q) {
    if (q.x >= client.right - l->border - l->scrollWidth) return -1;
    int i = l->first + (q.y - l->border) / std::max(1, l->rowHeight);
    // The test against the border is needed because integer division rounds toward zero: a point
    // just above the first row would otherwise count as being on it.
    return q.y >= l->border && i >= l->first && i < std::min(Count(*l), l->first + l->visible) ? i : -1;
  };
  switch (msg) {
    case WM_PAINT: PaintList(hwnd, *l); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
      if (!inside) {
        l->done = true;  // a tap outside closes the list
        return 0;
      }
      if (p.x >= client.right - l->border - l->scrollWidth) {
        // The strip scrolls a page up or down.
        l->first = FirstRowAfterPage(l->first, p.y < client.bottom / 2, l->visible, Count(*l));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      // A press on a row highlights it at once, just as moving onto it does.
      [[fallthrough]];
    case WM_MOUSEMOVE:
      if (inside && rowAt(p) >= 0 && rowAt(p) != l->hot) {
        l->hot = rowAt(p);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      // The choice falls on release, so the stylus can slide to another row first. A release off
      // the rows leaves the list open.
      if (inside && rowAt(p) >= 0) {
        l->chosen = rowAt(p);
        l->done = true;
      }
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP: l->hot = std::max(0, l->hot - 1); ShowHot(hwnd, *l); break;
        case VK_DOWN: l->hot = std::min(Count(*l) - 1, l->hot + 1); ShowHot(hwnd, *l); break;
        case VK_HOME: l->hot = 0; ShowHot(hwnd, *l); break;
        case VK_END: l->hot = Count(*l) - 1; ShowHot(hwnd, *l); break;
        case VK_RETURN:
          l->chosen = l->hot;
          l->done = true;
          break;
        case VK_ESCAPE:
        case VK_F4: l->done = true; break;
        default: break;
      }
      return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

const WCHAR kListClass[] = u"ComboLBox";

}  // namespace

// Scrolls no further than needed to bring the row into view. With 5 of 10 rows showing from 2, row
// 8 moves the first to 8 - 5 + 1 = 4, while row 4 changes nothing. The clamp keeps blank rows from
// showing past the end.
int FirstRowShowing(int index, int first, int visible, int count) {
  if (index < first) first = index;
  if (index >= first + visible) first = index - visible + 1;
  return std::clamp(first, 0, std::max(0, count - visible));
}

int FirstRowAfterPage(int first, bool up, int visible, int count) {
  // A page is one row short of the view, so a row carries over: with 5 of 12 rows showing, paging
  // down goes from 0 to 4, then to 7, where the end stops it.
  int page = std::max(1, visible - 1);
  return std::clamp(first + (up ? -page : page), 0, std::max(0, count - visible));
}

void PaintScrollStrip(HDC dc, const RECT& strip, int first, int visible, int count) {
  FillSolid(dc, strip, GetSysColor(COLOR_SCROLLBAR));
  int span = static_cast<int>(strip.bottom - strip.top);
  // The thumb covers the share of rows in view: on a strip 100 high, 5 of 20 rows from row 5 on
  // give 25 to 50. The count must not be zero, as it divides here.
  int top = static_cast<int>(strip.top) + span * first / count;
  int bottom = static_cast<int>(strip.top) + span * (first + visible) / count;
  // Keeps the thumb at least one pixel high in a long list.
  FillSolid(dc, RECT{strip.left + Scale(2), top, strip.right - Scale(2), std::max(bottom, top + 1)},
            GetSysColor(COLOR_BTNSHADOW));
}

int RunDropDownList(HWND owner, const RECT& field, const std::vector<std::u16string>& items, int current,
                    int visible, int rowHeight, HFONT font) {
  List l;
  l.items = &items;
  l.font = font;
  l.rowHeight = std::max(1, rowHeight);
  l.border = Scale(1);
  int count = static_cast<int>(items.size());
  // An empty list still opens with the height of one row.
  int rows = std::max(1, std::min(std::max(1, visible), std::max(1, count)));
  // As many rows as the screen holds below (or above) the field.
  int below = ScreenHeight() - static_cast<int>(field.bottom), above = static_cast<int>(field.top);
  // The roomier side limits the rows. On a screen 320 high with the field from 200 to 220 there
  // are 100 below and 200 above, so rows of 14 with a border of 1 are held to 198 / 14 = 14.
  int room = std::max(below, above) - 2 * l.border;
  rows = std::max(1, std::min(rows, room / l.rowHeight));
  l.visible = rows;
  if (count > rows) l.scrollWidth = Scale(13);
  int height = rows * l.rowHeight + 2 * l.border;
  // Below is preferred whenever the list fits there. In that example 5 rows take 72 and open
  // below, while 8 rows take 114 and start at 200 - 114 = 86, ending at the field's top.
  int top = height <= below ? static_cast<int>(field.bottom) : static_cast<int>(field.top) - height;
  l.hot = current >= 0 && current < count ? current : (count ? 0 : -1);
  // Brings the current entry into view from the start. This must precede the question below, whose
  // rectangles depend on l.first.
  if (l.hot >= 0) l.first = FirstRowShowing(l.hot, 0, rows, count);

  // Every entry is offered, at its row when it is in view.
  ModalQuestion question;
  question.kind = ModalKind::List;
  question.owner = owner;
  int width = static_cast<int>(field.right - field.left);
  for (int i = 0; i < count; ++i) {
    // Entries scrolled out of view are offered with an empty rectangle, as they have no place on
    // the screen.
    bool inView = i >= l.first && i < l.first + l.visible;
    question.choices.push_back(
        ModalChoice{i, items[static_cast<size_t>(i)], 0, true, nullptr, inView ? RowRect(l, width, i) : RECT{}});
  }
  question.current = l.hot;
  std::unique_ptr<ModalWatch> watch = WatchModal(question);

  ModalHooks hooks;
  // Refers to l on this stack frame, which ListProc() changes while RunModalPopup() runs.
  hooks.done = [&] { return l.done; };
  RECT place{field.left, top, field.right, top + height};
  ModalPopup popup{kListClass, ListProc, nullptr, place, owner, SW_SHOWNOACTIVATE};
  if (!RunModalPopup(popup, &l, question, *watch, hooks)) return -1;
  // The loop can also end without the list being done, and that counts as no choice.
  int chosen = l.done ? l.chosen : -1;
  watch->Ended(ModalAnswer(chosen));
  return chosen;
}

}  // namespace selenodia::user
