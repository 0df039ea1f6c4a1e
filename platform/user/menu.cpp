/*
 * menu.cpp: menus, menu templates, and the popup menu's modal tracking.
 *
 * A menu is a list of items (text with a command, separator, or sub-menu);
 * a sub-menu belongs to the item holding it and is destroyed with it.
 * TrackPopupMenuEx shows the popup as a topmost window drawn in the
 * device's plain style (white, framed, the item under the stylus in dark
 * blue), answers a stylus tap on an item or the Return key with that item,
 * and is dismissed by a tap outside it or the Escape key.
 */
#include <algorithm>

#include "kernel/kernel.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

// Copying an Item copies only the sub-menu's handle, so the snapshots taken for painting and
// tracking own nothing. Sub-menus are destroyed through Destroy alone.
struct Item {
  UINT flags = 0;
  UINT_PTR id = 0;  // command, or the sub-menu for MF_POPUP
  std::u16string text;
};

struct Menu {
  bool popup = false;
  std::vector<Item> items;
};

// A handle is a key into the table, not an address. Handles count up in steps of 4 (0x20000, then
// 0x20004) and are not given out again after a menu is destroyed, so a stale handle misses the
// lookup instead of reaching a newer menu.
struct Menus {
  std::unordered_map<HMENU, std::unique_ptr<Menu>> table;
  uintptr_t next = 0x20000;
};

// Allocated on first use and never deleted, so the table stays usable while other static objects
// are torn down.
Menus& M() {
  static auto* m = new Menus;
  return *m;
}

// Takes no lock itself: the caller must hold Mutex() for the lookup and for as long as it uses the
// pointer. Each menu has its own allocation, so adding other menus does not move it.
Menu* FindMenu(HMENU h) {
  auto it = M().table.find(h);
  return it == M().table.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
  Lock lock(Mutex());
  HMENU h = reinterpret_cast<HMENU>(M().next);
  M().next += 4;
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  M().table.emplace(h, std::move(m));
  return h;
}

void Destroy(HMENU h) {
  Menu* m = FindMenu(h);
  if (!m) return;
  // The items are moved out and the entry erased before the recursion, because the nested calls
  // erase from the same table and m is gone after the erase. A sub-menu handle that is no longer
  // in the table is simply passed over.
  std::vector<Item> items = std::move(m->items);
  M().table.erase(h);
  for (const Item& it : items)
    if (it.flags & MF_POPUP) Destroy(reinterpret_cast<HMENU>(it.id));
}

bool IsSeparator(const Item& it) { return (it.flags & MF_SEPARATOR) != 0; }

/* Finds an item by command (searching sub-menus) or position. */
bool Locate(HMENU h, UINT which, UINT flags, Menu** menu, size_t* index) {
  Menu* m = FindMenu(h);
  if (!m) return false;
  // By position only h's own items count, and the index may not equal the item count. By command
  // the sub-menus are searched too, so *menu can come back as a menu other than h, and callers
  // must index through it.
  if (flags & MF_BYPOSITION) {
    if (which >= m->items.size()) return false;
    *menu = m;
    *index = which;
    return true;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    // An item that opens a sub-menu is never matched by its own id, which is a handle. The search
    // goes depth first in item order, so with duplicate commands the first one met wins, even if
    // it sits inside a sub-menu ahead of a later item of h.
    if (it.flags & MF_POPUP) {
      if (Locate(reinterpret_cast<HMENU>(it.id), which, flags, menu, index)) return true;
    } else if (!IsSeparator(it) && it.id == which) {
      *menu = m;
      *index = i;
      return true;
    }
  }
  return false;
}

// Fails only for MF_POPUP with an id that is not a live menu. Flags outside the list are dropped
// here, so position flags and MF_END are not stored. Needs the lock held, as it calls FindMenu.
bool MakeItem(UINT flags, UINT_PTR id, LPCWSTR text, Item* out) {
  out->flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBREAK |
                        MF_MENUBARBREAK | MF_DEFAULT);
  out->id = id;
  // A separator gets id 0 and no text whatever the caller passed.
  if (flags & MF_SEPARATOR) {
    out->id = 0;
    return true;
  }
  if (flags & MF_POPUP) {
    if (!FindMenu(reinterpret_cast<HMENU>(id))) return false;
  }
  out->text = text ? std::u16string(text) : std::u16string();
  return true;
}

/* ---- Templates -------------------------------------------------------- */

struct Reader {
  const unsigned char* p;
  size_t size;
  // Stays at or below size, which keeps the unsigned size - pos in Word from wrapping round.
  size_t pos = 0;
  // Reads two bytes, low byte first, so 0x34 0x12 gives 0x1234. Going byte by byte needs no
  // alignment of the data. On failure the position does not move.
  bool Word(WORD* w) {
    if (size - pos < 2) return false;
    *w = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
    pos += 2;
    return true;
  }
  // The text ends at a zero word, which is consumed; data that runs out before one is a failure.
  bool Text(std::u16string* s) {
    s->clear();
    for (;;) {
      WORD c;
      if (!Word(&c)) return false;
      if (c == 0) return true;
      s->push_back(static_cast<char16_t>(c));
    }
  }
};

// Reads the items of one level up to the one flagged MF_END, calling itself for each sub-menu. A
// sub-menu entry is flags, text, then its own level, with no id word; other entries are flags, id,
// text. On failure the items already added stay in the menu, and the caller destroys it.
bool ParseLevel(Reader& r, HMENU menu, int depth) {
  // Bounds the recursion that the data can cause: the top level is depth 0, so sixteen levels of
  // sub-menus are accepted and a seventeenth fails the whole template.
  if (depth > 16) return false;
  for (;;) {
    WORD flags;
    if (!r.Word(&flags)) return false;
    std::u16string text;
    if (flags & MF_POPUP) {
      if (!r.Text(&text)) return false;
      HMENU sub = NewMenu(true);
      if (!ParseLevel(r, sub, depth + 1)) {
        // The sub-menu is not attached to its parent yet, so destroying the parent would not reach
        // it.
        DestroyMenu(sub);
        return false;
      }
      AppendMenuW(menu, MF_POPUP | (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), reinterpret_cast<UINT_PTR>(sub),
                  text.c_str());
    } else {
      WORD id;
      if (!r.Word(&id) || !r.Text(&text)) return false;
      // An entry with id 0 and empty text counts as a separator even without the flag.
      bool separator = (flags & MF_SEPARATOR) || (id == 0 && text.empty());
      if (separator) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      else AppendMenuW(menu, MF_STRING | (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), id, text.c_str());
    }
    // These are the flags of the item read by this call, so an MF_END inside a sub-menu ends only
    // that sub-menu's level.
    if (flags & MF_END) return true;
  }
}

/* ---- The popup window -------------------------------------------------- */

struct Row {
  RECT rect;  // client coordinates
  size_t index;
  bool selectable;
};

// Lives on the stack of TrackPopupMenuEx and is reached from the window procedure through
// PopupState. Setting done ends the modal loop; done with chosen still 0 means the menu was
// dismissed.
struct Tracking {
  HMENU menu;
  std::vector<Row> rows;
  int hot = -1;
  bool done = false;
  UINT chosen = 0;
};

Tracking* TrackOf(HWND hwnd) { return static_cast<Tracking*>(PopupState(hwnd)); }

int RowAt(const Tracking& t, POINT p) { return IndexAt(t.rows, p); }

void Choose(HWND hwnd, Tracking& t, int row) {
  // Row -1 (no row) and rows that cannot be chosen are ignored, and the menu stays open.
  if (row < 0 || !t.rows[static_cast<size_t>(row)].selectable) return;
  Lock lock(Mutex());
  Menu* m = FindMenu(t.menu);
  if (!m) return;
  t.chosen = static_cast<UINT>(m->items[t.rows[static_cast<size_t>(row)].index].id);
  t.done = true;
  (void)hwnd;
}

void Paint(HWND hwnd, Tracking& t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  FillSolid(dc, client, RGB(255, 255, 255));
  Frame(dc, client, RGB(0, 0, 0), Scale(1));
  std::vector<Item> items;
  {
    Lock lock(Mutex());
    // The items are copied so that the drawing runs without the lock. If the menu has been
    // destroyed the copy stays empty and only the white frame is drawn.
    if (Menu* m = FindMenu(t.menu)) items = m->items;
  }
  int pad = Scale(6);
  int th = SystemTextHeight();
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const Row& row = t.rows[i];
    // The rows were laid out when tracking began, and the menu may have lost items since.
    if (row.index >= items.size()) continue;
    const Item& it = items[row.index];
    if (IsSeparator(it)) {
      int y = (row.rect.top + row.rect.bottom) / 2;
      FillSolid(dc, RECT{row.rect.left + Scale(2), y, row.rect.right - Scale(2), y + 1}, RGB(128, 128, 128));
      continue;
    }
    bool hot = static_cast<int>(i) == t.hot;
    if (hot) FillSolid(dc, row.rect, RGB(0, 0, 128));
    COLORREF color = (it.flags & (MF_GRAYED | MF_DISABLED)) ? RGB(128, 128, 128)
                     : hot                                  ? RGB(255, 255, 255)
                                                            : RGB(0, 0, 0);
    int ty = row.rect.top + (row.rect.bottom - row.rect.top - th) / 2;
    if (it.flags & MF_CHECKED) {
      int s = Scale(4);
      int cy = (row.rect.top + row.rect.bottom) / 2;
      // The lower edge is the upper edge plus s, not cy + s / 2, so an odd size is kept: with s =
      // 5 and cy = 20 the mark runs from 18 to 23.
      FillSolid(dc, RECT{row.rect.left + Scale(4), cy - s / 2, row.rect.left + Scale(4) + s, cy - s / 2 + s}, color);
    }
    DrawTextAt(dc, row.rect.left + pad + Scale(8), ty, it.text, color);
    if (it.flags & MF_POPUP) DrawTextAt(dc, row.rect.right - pad - Scale(6), ty, u">", color);
  }
  EndPaint(hwnd, &ps);
}

// Moves the highlight to the next selectable row, wrapping at the ends and skipping separators and
// disabled items. It tries at most n rows, so a menu with nothing to choose leaves the highlight
// alone.
void MoveHot(HWND hwnd, Tracking& t, int step) {
  int n = static_cast<int>(t.rows.size());
  if (n == 0) return;
  int h = t.hot;
  for (int k = 0; k < n; ++k) {
    // With no highlight yet, Down starts at the first row and Up at the last. Adding n keeps the
    // remainder from going negative: from row 0 of 4, a step of -1 gives (0 - 1 + 4) % 4 = 3.
    h = h < 0 ? (step > 0 ? 0 : n - 1) : (h + step + n) % n;
    if (t.rows[static_cast<size_t>(h)].selectable) {
      t.hot = h;
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    }
  }
}

LRESULT CALLBACK MenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Tracking* t = TrackOf(hwnd);
  // The state is tied to the window only after it is created and untied before it is destroyed, so
  // messages sent during either go to the default procedure.
  if (!t) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Holds a point only for the mouse messages; the other cases do not use p or inside.
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT client;
  GetClientRect(hwnd, &client);
  bool inside = p.x >= 0 && p.y >= 0 && p.x < client.right && p.y < client.bottom;
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *t);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so no separate erase is needed.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
      if (msg == WM_LBUTTONDOWN && !inside) {
        t->done = true;  // a tap outside dismisses the menu
        return 0;
      }
      int row = inside ? RowAt(*t, p) : -1;
      if (row >= 0 && !t->rows[static_cast<size_t>(row)].selectable) row = -1;
      if (row != t->hot) {
        t->hot = row;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      // The row under the release decides, not the one first pressed, so a stylus can slide to
      // another item before lifting. A release outside leaves the menu open.
      if (inside) Choose(hwnd, *t, RowAt(*t, p));
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP: MoveHot(hwnd, *t, -1); break;
        case VK_DOWN: MoveHot(hwnd, *t, 1); break;
        case VK_RETURN: Choose(hwnd, *t, t->hot); break;
        case VK_ESCAPE: t->done = true; break;
        default: break;
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

const WCHAR kMenuClass[] = u"#32768";

}  // namespace

HMENU ParseMenuTemplate(const void* data, size_t size) {
  if (!data) return nullptr;
  Reader r{static_cast<const unsigned char*>(data), size};
  WORD version, offset;
  // The header is a version word, which must be 0, and a count of bytes to skip. By now 4 bytes
  // are read, so with 10 bytes in all an offset of 6 gives an empty menu and 7 is refused.
  if (!r.Word(&version) || !r.Word(&offset) || version != 0 || offset > size - r.pos) return nullptr;
  r.pos += offset;
  HMENU menu = NewMenu(false);
  if (r.pos >= size) return menu;  // an empty menu
  if (!ParseLevel(r, menu, 0)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

}  // namespace selenodia::user

using namespace selenodia::user;
using selenodia::user::Lock;

SELENODIA_API HMENU WINAPI CreateMenu(void) { return NewMenu(false); }
SELENODIA_API HMENU WINAPI CreatePopupMenu(void) { return NewMenu(true); }

SELENODIA_API BOOL WINAPI DestroyMenu(HMENU h) {
  Lock lock(Mutex());
  if (!FindMenu(h)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  Destroy(h);
  return TRUE;
}

SELENODIA_API BOOL WINAPI IsMenu(HMENU h) {
  Lock lock(Mutex());
  return FindMenu(h) != nullptr;
}

SELENODIA_API HMENU WINAPI GetSubMenu(HMENU h, int pos) {
  Lock lock(Mutex());
  Menu* m = FindMenu(h);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return nullptr;
  const Item& it = m->items[static_cast<size_t>(pos)];
  return (it.flags & MF_POPUP) ? reinterpret_cast<HMENU>(it.id) : nullptr;
}

SELENODIA_API int WINAPI GetMenuItemCount(HMENU h) {
  Lock lock(Mutex());
  Menu* m = FindMenu(h);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(m->items.size());
}

// Answers -1 for a sub-menu item as well as for a bad handle or position; a separator answers 0.
SELENODIA_API UINT WINAPI GetMenuItemID(HMENU h, int pos) {
  Lock lock(Mutex());
  Menu* m = FindMenu(h);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return static_cast<UINT>(-1);
  const Item& it = m->items[static_cast<size_t>(pos)];
  if (it.flags & MF_POPUP) return static_cast<UINT>(-1);
  return static_cast<UINT>(it.id);
}

SELENODIA_API BOOL WINAPI InsertMenuW(HMENU h, UINT position, UINT flags, UINT_PTR id, LPCWSTR text) {
  Lock lock(Mutex());
  Menu* m = FindMenu(h);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  Item item;
  if (!MakeItem(flags & ~MF_BYPOSITION, id, text, &item)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Appending is the default: it serves position -1 and also a command that is not found. A
  // position past the end is cut back to the end.
  size_t at = m->items.size();
  if (position != static_cast<UINT>(-1)) {
    if (flags & MF_BYPOSITION) {
      at = std::min<size_t>(position, m->items.size());
    } else {
      Menu* where;
      size_t index;
      if (Locate(h, position, MF_BYCOMMAND, &where, &index)) {
        // The command may lie in a sub-menu, and the new item then goes into that sub-menu, just
        // before it.
        m = where;
        at = index;
      }
    }
  }
  m->items.insert(m->items.begin() + static_cast<long>(at), item);
  return TRUE;
}

SELENODIA_API BOOL WINAPI AppendMenuW(HMENU h, UINT flags, UINT_PTR id, LPCWSTR text) {
  return InsertMenuW(h, static_cast<UINT>(-1), flags | MF_BYPOSITION, id, text);
}

namespace {
BOOL RemoveItem(HMENU h, UINT position, UINT flags, bool destroySub) {
  Lock lock(Mutex());
  if (!FindMenu(h)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  Menu* m;
  size_t index;
  if (!Locate(h, position, flags, &m, &index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Copied because the erase destroys the item, while its sub-menu handle is still needed below.
  Item it = m->items[index];
  m->items.erase(m->items.begin() + static_cast<long>(index));
  // RemoveMenu leaves the sub-menu alive, so its caller must destroy it or attach it again.
  if (destroySub && (it.flags & MF_POPUP)) Destroy(reinterpret_cast<HMENU>(it.id));
  return TRUE;
}
}  // namespace

SELENODIA_API BOOL WINAPI DeleteMenu(HMENU h, UINT position, UINT flags) { return RemoveItem(h, position, flags, true); }
SELENODIA_API BOOL WINAPI RemoveMenu(HMENU h, UINT position, UINT flags) {
  return RemoveItem(h, position, flags, false);
}

namespace {
/* Sets the item's `mask` flags to those of `flags` (MF_BYPOSITION there
 * says how `which` names it); answers the old ones, or -1 for no item. */
DWORD SetItemFlags(HMENU h, UINT which, UINT flags, UINT mask) {
  Lock lock(Mutex());
  Menu* m;
  size_t index;
  if (!Locate(h, which, flags & MF_BYPOSITION, &m, &index)) return static_cast<DWORD>(-1);
  Item& it = m->items[index];
  DWORD old = it.flags & mask;
  // Only the bits in mask change: enabling a grayed, checked item clears the gray and keeps the
  // check.
  it.flags = (it.flags & ~mask) | (flags & mask);
  return old;
}
}  // namespace

SELENODIA_API DWORD WINAPI EnableMenuItem(HMENU h, UINT which, UINT enable) {
  return SetItemFlags(h, which, enable, MF_GRAYED | MF_DISABLED);
}

SELENODIA_API DWORD WINAPI CheckMenuItem(HMENU h, UINT which, UINT check) {
  return SetItemFlags(h, which, check, MF_CHECKED);
}

SELENODIA_API int WINAPI GetMenuStringW(HMENU h, UINT which, LPWSTR out, int max, UINT flags) {
  Lock lock(Mutex());
  Menu* m;
  size_t index;
  if (!Locate(h, which, flags & MF_BYPOSITION, &m, &index)) return 0;
  const std::u16string& text = m->items[index].text;
  // Without a buffer the full length is answered. Otherwise at most max - 1 units are copied and a
  // zero added: five units with max 4 copy three and answer 3.
  if (!out || max <= 0) return static_cast<int>(text.size());
  size_t n = std::min(text.size(), static_cast<size_t>(max) - 1);
  std::copy_n(text.data(), n, out);
  out[n] = 0;
  return static_cast<int>(n);
}

SELENODIA_API BOOL WINAPI TrackPopupMenuEx(HMENU h, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
  (void)params;
  std::vector<Item> items;
  {
    Lock lock(Mutex());
    Menu* m = FindMenu(h);
    if (!m) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    if (!WindowOrError(owner)) return FALSE;
    items = m->items;
  }
  // Sent with the lock released, since the owner's handler may call the menu functions itself. The
  // menu is then looked up afresh, as the handler may even have destroyed it.
  if (!(flags & TPM_NONOTIFY)) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), MAKELPARAM(0, FALSE));
  {
    // The owner may have changed the menu while it was being told.
    Lock lock(Mutex());
    Menu* m = FindMenu(h);
    if (!m) return FALSE;
    items = m->items;
  }

  // Layout: one row per item, separators thinner; the widest text sets the width.
  int pad = Scale(6);
  int rowH = SystemTextHeight() + Scale(8);
  int sepH = Scale(7);
  int textW = 0;
  for (const Item& it : items) textW = std::max<int>(textW, MeasureText(it.text).cx);
  // Leaves room beside the text for the check mark on the left and the sub-menu mark on the right,
  // the same offsets Paint uses.
  int width = std::max(textW + 2 * pad + Scale(8) + Scale(14), Scale(80));
  Tracking t;
  t.menu = h;
  int border = Scale(1);
  int top = border;
  for (size_t i = 0; i < items.size(); ++i) {
    bool sep = IsSeparator(items[i]);
    int hgt = sep ? sepH : rowH;
    // Sub-menu items are drawn but cannot be chosen or highlighted.
    bool selectable = !sep && !(items[i].flags & (MF_GRAYED | MF_DISABLED | MF_POPUP));
    t.rows.push_back(Row{RECT{border, top, width - border, top + hgt}, i, selectable});
    top += hgt;
  }
  int height = top + border;
  int left = x, upper = y;
  if (flags & TPM_CENTERALIGN) left = x - width / 2;
  else if (flags & TPM_RIGHTALIGN) left = x - width;
  if (flags & TPM_VCENTERALIGN) upper = y - height / 2;
  else if (flags & TPM_BOTTOMALIGN) upper = y - height;
  // Keeps the popup on the screen: on one 240 wide, a popup 84 wide asked for at 200 moves to 156.
  // The outer max wins for a popup larger than the screen, which then starts at 0.
  left = std::max(0, std::min(left, ScreenWidth() - width));
  upper = std::max(0, std::min(upper, ScreenHeight() - height));

  // Every item is offered, the ones that can be chosen at their row.
  ModalQuestion question;
  question.kind = ModalKind::Menu;
  question.owner = owner;
  question.at = POINT{x, y};
  for (const Row& row : t.rows) {
    const Item& it = items[row.index];
    int command = (it.flags & (MF_POPUP | MF_SEPARATOR)) ? 0 : static_cast<int>(it.id);
    UINT shown = it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP);
    question.choices.push_back(ModalChoice{command, it.text, shown, row.selectable, nullptr, row.rect});
  }
  std::unique_ptr<ModalWatch> watch = WatchModal(question);
  if (items.empty()) return FALSE;

  ModalHooks hooks;
  hooks.done = [&] { return t.done; };
  ModalPopup popup{kMenuClass, MenuProc, nullptr, RECT{left, upper, left + width, upper + height}, owner,
                    SW_SHOWNOACTIVATE};
  if (!RunModalPopup(popup, &t, question, *watch, hooks)) return FALSE;

  // The loop can also end without an answer, for instance on WM_QUIT; that counts as no choice.
  UINT chosen = t.done ? t.chosen : 0;
  watch->Ended(ModalAnswer(static_cast<int>(chosen)));
  // With TPM_RETURNCMD the command itself is the result and no WM_COMMAND is posted.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen ? TRUE : FALSE;
}

SELENODIA_API BOOL WINAPI TrackPopupMenu(HMENU h, UINT flags, int x, int y, int reserved, HWND owner,
                                         const RECT* rect) {
  (void)reserved;
  (void)rect;
  return TrackPopupMenuEx(h, flags, x, y, owner, nullptr);
}

SELENODIA_API HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  const void* data = nullptr;
  size_t size = 0;
  if (!name || !selenodia::kernel::FindResourceData(instance, RT_MENU, name, &data, &size)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // The texts are copied into the menu, so it does not depend on the resource data afterwards.
  HMENU menu = ParseMenuTemplate(data, size);
  if (!menu) SetLastError(ERROR_INVALID_DATA);
  return menu;
}
