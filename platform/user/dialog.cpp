/*
 * dialog.cpp: dialogs made from DIALOG / DIALOGEX templates, the dialog
 * window procedure, modal dialogs, and the dialog manager (control lookup,
 * the dialog's keys, Tab order).
 *
 * A dialog is a window of the dialog class "#32770" (or of the template's
 * class, which must have the room) whose first extra bytes hold its
 * message result, dialog procedure and user value. A dialog is made in
 * three steps: its window with the template's font and its state, then
 * the template's controls, then WM_INITDIALOG. The font gives the dialog
 * units; it is the dialog's and is deleted with it. Windows have no
 * non-client area here, so a top-level dialog with a frame or caption
 * draws them inside its window and its controls sit inside them (the
 * insets).
 */
#include <algorithm>
#include <cstring>

#include "kernel/kernel.h"
#include "selenodia/screen.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

// One per dialog, owned by the map in Dialogs() from the end of CreateDialogWindow until
// ForgetDialog takes it out. The other functions reach it through StateOf.
struct DialogState {
  HFONT font = nullptr;
  // True only for a font made from the template. The stock system font used otherwise must not be
  // deleted with the dialog.
  bool ownsFont = false;
  // Pixels for 4 horizontal and 8 vertical dialog units, the divisors in DluToPixels.
  SIZE base{1, 1};
  POINT inset{0, 0};  // where the template's (0, 0) lies in the window
  int frame = 0;
  int captionHeight = 0;
  bool modal = false;
  // Set by EndDialog while the window still exists. RunDialog's loop polls it, and InitDialog does
  // not show a dialog that has it set.
  bool ended = false;
  INT_PTR result = 0;
  // May name a control since destroyed, hidden or disabled, so WM_SETFOCUS checks it before use.
  HWND lastFocus = nullptr;
  // The id given by DM_SETDEFID. 0 means none was given, and DM_GETDEFID then looks for a default
  // push button itself.
  UINT defId = 0;
  bool fullScreen = false;  // a top-level dialog last placed over the whole screen
};

// Allocated once and never freed, so no destructor runs at exit while windows may still be going
// away. Hold Mutex() for each access.
std::unordered_map<HWND, std::unique_ptr<DialogState>>& Dialogs() {
  static auto* m = new std::unordered_map<HWND, std::unique_ptr<DialogState>>;
  return *m;
}

// The lock covers only the lookup. The pointer is good until ForgetDialog erases the entry, so
// look it up again after running code that can destroy the dialog, as InitDialog and RunDialog do.
DialogState* StateOf(HWND hwnd) {
  Lock lock(Mutex());
  auto it = Dialogs().find(hwnd);
  return it == Dialogs().end() ? nullptr : it->second.get();
}

/* ---- Templates ---------------------------------------------------------- */

struct Reader {
  const uint8_t* p;
  size_t size;
  size_t pos = 0;
  // Goes false on the first read past the end and is never set back, so a caller can do many reads
  // and test once.
  bool ok = true;
  WORD Word() {
    // Cannot wrap, because every step keeps pos at or below size. Moving pos to the end on failure
    // makes the later reads fail too, even with one byte left over.
    if (size - pos < 2) {
      ok = false;
      pos = size;
      return 0;
    }
    // Built byte by byte, low byte first, so the data needs no alignment: 0x34 0x12 gives 0x1234.
    WORD w = static_cast<WORD>(p[pos] | (p[pos + 1] << 8));
    pos += 2;
    return w;
  }
  DWORD Dword() {
    // A statement of its own, so that the low word is surely read before the high one.
    DWORD lo = Word();
    return lo | (static_cast<DWORD>(Word()) << 16);
  }
  BYTE Byte() {
    if (pos >= size) {
      ok = false;
      return 0;
    }
    return p[pos++];
  }
  // Ends at the terminating zero or at the end of the data, where Word() clears ok. Without that
  // test a text lacking its zero would loop forever.
  std::u16string Text() {
    std::u16string s;
    for (;;) {
      WORD c = Word();
      if (!ok || c == 0) return s;
      s.push_back(static_cast<char16_t>(c));
    }
  }
  /* A name or an ordinal (0xFFFF, then the number); 0x0000 for none. */
  void NameOrOrdinal(std::u16string* name, WORD* ordinal) {
    *ordinal = 0;
    name->clear();
    // Only peeks at the marker: if it is not 0xFFFF, the same word is the first character of the
    // name (or its terminating zero) and Text() has to read it.
    if (size - pos >= 2 && p[pos] == 0xFF && p[pos + 1] == 0xFF) {
      pos += 2;
      *ordinal = Word();
      return;
    }
    *name = Text();
  }
  // Rounds the offset from the template's start, not the address: 5 becomes 8 and 8 stays 8. The
  // cap at size keeps the subtraction in Word() from wrapping.
  void Align4() { pos = std::min(size, (pos + 3) & ~static_cast<size_t>(3)); }
};

// Template coordinates are 16-bit signed values: 0xFFFF is -1, not 65535.
short Signed(WORD w) { return static_cast<short>(w); }

/* The pixel height of a font of `points` at the screen's dpi. */
int PointsToPixels(int points) { return MulDiv(points, screen::Dpi(), 72); }

/* Base units of a font: (extent of the 52 letters / 26 + 1) / 2 and the
 * font's height. */
SIZE BaseUnitsOf(HFONT font) {
  static const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent = MeasureText(std::u16string_view(kLetters, 52), font);
  int height = TextHeight(font);
  // An extent of 364 gives 364 / 26 = 14, plus 1 is 15, halved is 7. The floor of 1 keeps a font
  // that measures as nothing from collapsing the whole dialog to zero size.
  return SIZE{std::max<LONG>(1, (extent.cx / 26 + 1) / 2), std::max(1, height)};
}

RECT DluToPixels(const SIZE& base, int x, int y, int cx, int cy) {
  int left = MulDiv(x, base.cx, 4), top = MulDiv(y, base.cy, 8);
  return RECT{left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
}

// Ordinal 0 means the class was given by name. An unknown ordinal yields an empty name, which
// CreateDialogControls treats as a control that could not be made.
std::u16string ItemClassName(const DialogItem& item) {
  switch (item.classOrdinal) {
    case 0: return item.className;
    case 0x80: return u"BUTTON";
    case 0x81: return u"EDIT";
    case 0x82: return u"STATIC";
    case 0x83: return u"LISTBOX";
    case 0x84: return u"SCROLLBAR";
    case 0x85: return u"COMBOBOX";
    default: return std::u16string();
  }
}

// A captioned dialog counts as framed too, since WS_CAPTION is made of WS_BORDER and WS_DLGFRAME.
// Child dialogs never get a frame.
bool Framed(DWORD style, DWORD exStyle) {
  if (style & WS_CHILD) return false;
  return (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | DS_MODALFRAME)) || (exStyle & WS_EX_DLGMODALFRAME);
}

/* ---- Tab order ------------------------------------------------------------- */

bool Shown(HWND hwnd, HWND dialog) {
  // Visible up to (not including) the dialog, which may still be hidden.
  for (HWND h = hwnd; h && h != dialog; h = GetParent(h))
    if (!(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE)) return false;
  return true;
}

// A control under a hidden or disabled container is unusable as well. The dialog's own style is
// not looked at, so tab stops can be found before it is shown.
bool Usable(HWND hwnd, HWND dialog) {
  if (!Shown(hwnd, dialog)) return false;
  for (HWND h = hwnd; h && h != dialog; h = GetParent(h))
    if (GetWindowLongW(h, GWL_STYLE) & WS_DISABLED) return false;
  return true;
}

/* Every control of the dialog in creation order, descending into children
 * that are control parents (the pages of a sheet). */
void Flatten(HWND parent, HWND dialog, std::vector<HWND>& out) {
  for (HWND c : Children(parent)) {
    // Skips the whole subtree, so nothing below a hidden page is visited.
    if (!Usable(c, dialog)) continue;
    // The container itself is not listed, only what lies in it, so a page never becomes a tab stop
    // of its own.
    if (GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) Flatten(c, dialog, out);
    else out.push_back(c);
  }
}

// Worked out afresh on each call, so controls shown, hidden, enabled or disabled since the last
// key are taken into account.
std::vector<HWND> TabStops(HWND dialog) {
  std::vector<HWND> all, stops;
  Flatten(dialog, dialog, all);
  for (HWND c : all)
    if (GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP) stops.push_back(c);
  return stops;
}

/* The controls of the group holding `control` (from a WS_GROUP control to
 * the one before the next WS_GROUP). */
std::vector<HWND> GroupOf(HWND dialog, HWND control) {
  std::vector<HWND> all;
  Flatten(dialog, dialog, all);
  std::vector<HWND> group;
  bool found = false;
  for (HWND c : all) {
    // For A(group) B C(group) D: looking for D, the list A B is dropped at C and ends as C D;
    // looking for B, the loop stops at C with A B. Controls before the first WS_GROUP form a group
    // as well.
    if ((GetWindowLongW(c, GWL_STYLE) & WS_GROUP) && !group.empty()) {
      if (found) break;
      group.clear();
    }
    group.push_back(c);
    if (c == control) found = true;
  }
  // Empty when the control is not in the flattened list, for example because it is disabled.
  return found ? group : std::vector<HWND>();
}

// The message goes along so that a control can answer for that very key. Without a control the
// answer is 0: no key is wanted.
UINT DlgCode(HWND control, MSG* msg) {
  return control ? static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, msg ? msg->wParam : 0,
                                                   reinterpret_cast<LPARAM>(msg)))
                 : 0;
}

/* Gives a control the focus as the dialog manager does: an edit's text is
 * selected whole. */
void FocusControl(HWND control) {
  // Lets callers pass on the result of GetNextDlgTabItem, which is null in a dialog without tab
  // stops.
  if (!control) return;
  SetFocus(control);
  if (DlgCode(control, nullptr) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
}

/* The dialog (innermost first) holding `hwnd`, including itself. */
std::vector<HWND> DialogsAround(HWND hwnd) {
  // Handles are collected under the lock and used after it is released, so callers can look up
  // each dialog's state on their own.
  std::vector<HWND> out;
  Lock lock(Mutex());
  for (Window* w = Find(hwnd); w; w = w->parent ? Find(w->parent) : nullptr)
    if (w->dialog) out.push_back(w->handle);
  return out;
}

}  // namespace

// With nested dialogs each one around the control remembers it, so both a page and the sheet
// holding it can give the focus back. A dialog never remembers itself, as WM_SETFOCUS would then
// have no control to pass the focus to.
void RememberDialogFocus(HWND to) {
  if (!to) return;
  for (HWND d : DialogsAround(to))
    if (d != to)
      if (DialogState* st = StateOf(d)) st->lastFocus = to;
}

namespace {

/* ---- Painting ----------------------------------------------------------- */

/* Paints the dialog's background where it is invalid (a window repaints
 * without an erase when something below it drew), then its caption and
 * frame. */
void PaintDialog(HWND hwnd, const DialogState& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  // Sent to the dialog itself, so its procedure can choose the background; a null answer falls
  // back to the window colour.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(hwnd)));
  FillRect(dc, &ps.rcPaint, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
  if (st.captionHeight > 0) {
    // The bar lies inside the frame, which is why the template's (0, 0) is moved down by frame
    // plus captionHeight.
    RECT bar{st.frame, st.frame, client.right - st.frame, st.frame + st.captionHeight};
    FillSolid(dc, bar, GetSysColor(COLOR_ACTIVECAPTION));
    WCHAR caption[256];
    int n = GetWindowTextW(hwnd, caption, 256);
    // Centres the text vertically: CaptionHeight() is the text height plus Scale(8), so half of
    // that padding is left above it.
    DrawTextAt(dc, bar.left + Scale(6), bar.top + (st.captionHeight - SystemTextHeight()) / 2,
               std::u16string_view(caption, static_cast<size_t>(n)), GetSysColor(COLOR_CAPTIONTEXT));
  }
  // Drawn last, over the edges of the background fill.
  if (st.frame > 0) Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME), st.frame);
  EndPaint(hwnd, &ps);
}

/* Messages whose answer is the dialog procedure's own result. */
bool AnswersDirectly(UINT msg) {
  // The WM_CTLCOLOR messages are numbered in a row, so the range covers them all. Their answer is
  // a brush handle, returned by the procedure directly and not through DWLP_MSGRESULT.
  return msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC);
}

// Asks by message, so a dialog procedure may answer DM_GETDEFID itself. Null both when there is no
// default id and when no direct child has it.
HWND DefaultButton(HWND dialog) {
  LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(def) != DC_HASDEFID) return nullptr;
  return GetDlgItem(dialog, LOWORD(def));
}

// Reached when the dialog procedure left a message unhandled, or could not be asked. The state may
// be null, since messages sent while CreateWindowExW is running come before it is stored, so every
// case tests it before use.
LRESULT DefaultHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* st = StateOf(hwnd);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      if (!brush) brush = GetSysColorBrush(COLOR_WINDOW);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, brush);
      return 1;
    }
    case WM_PAINT:
      if (!st) break;
      PaintDialog(hwnd, *st);
      return 0;
    case WM_CLOSE: {
      // Closing only turns into the cancel command; ending or destroying the dialog is left to its
      // procedure. A disabled cancel button blocks it, while a dialog without one still gets the
      // command, with a null lParam.
      HWND cancel = GetDlgItem(hwnd, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_SETFONT: return 0;  // the template's font was given at creation
    case DM_GETDEFID: {
      if (!st) return 0;
      // The id goes in the low word and DC_HASDEFID in the high word, which tells a found id from
      // the plain 0 returned for none.
      if (st->defId) return MAKELRESULT(st->defId, DC_HASDEFID);
      for (HWND c : Children(hwnd))
        if (ClassNameOf(c) == u"BUTTON" && (GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
          return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID:
      // Storing 0 brings back the search for a default push button. No button's style is changed
      // here.
      if (st) st->defId = static_cast<UINT>(wParam);
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND next;
      // With a non-zero low word in lParam, wParam is the control's handle; otherwise wParam is a
      // direction, non-zero meaning the previous tab stop.
      if (LOWORD(lParam)) next = reinterpret_cast<HWND>(wParam);
      else next = GetNextDlgTabItem(hwnd, FocusInside(hwnd), wParam != 0);
      FocusControl(next);
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      if (!st) break;
      RECT r;
      GetWindowRect(hwnd, &r);
      // Recorded when the dialog is placed, because on a metric change ScreenWidth() and
      // ScreenHeight() already give the new screen and the old fit could no longer be tested.
      st->fullScreen = !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && r.left == 0 && r.top == 0 &&
                       r.right == ScreenWidth() && r.bottom == ScreenHeight();
      break;  // and on to WM_SIZE
    }
    case WM_SETFOCUS: {
      // Returns to the control that last had the focus if it is still inside and usable, else to
      // the first tab stop. With neither, the dialog keeps the focus.
      HWND to = st && st->lastFocus && IsInside(st->lastFocus, hwnd) && Usable(st->lastFocus, hwnd)
                    ? st->lastFocus
                    : GetNextDlgTabItem(hwnd, nullptr, FALSE);
      if (to && to != hwnd) SetFocus(to);
      return 0;
    }
    default:
      // The message number comes from a function call, so it cannot be a case label.
      if (msg == UiMetricChangeMessage() && st && st->fullScreen) {
        // A full-screen dialog covers the new screen; WM_SIZE tells its
        // procedure to lay it out again.
        SetWindowPos(hwnd, nullptr, 0, 0, ScreenWidth(), ScreenHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// Adds nothing of its own: a window procedure of another class gets the same dialog behaviour by
// passing its messages to DefDlgProcW.
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcW(hwnd, msg, wParam, lParam);
}

namespace {

/* ---- Making a dialog: font and state, controls, WM_INITDIALOG ----------- */

/* The dialog window of template t, hidden, with its state: the template's
 * font (the system font without one) and the base units, frame and
 * caption it gives; the dialog procedure set and told the font. Null when
 * it could not be made (the error set) or the procedure destroyed it. */
HWND CreateDialogWindow(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, bool modal) {
  if (parent && !WindowOrError(parent)) return nullptr;
  bool child = (t.style & WS_CHILD) != 0;
  // Refused before the font is made, so there is nothing to release yet.
  if (child && !parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HFONT font = nullptr;
  bool ownsFont = false;
  if (t.hasFont) {
    LOGFONTW lf{};
    // A negative height asks for the character height without the internal leading. 8 points at 96
    // dpi is 8 * 96 / 72 = 10.67, so -11.
    lf.lfHeight = -PointsToPixels(t.pointSize);
    lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
    lf.lfItalic = t.italic;
    lf.lfCharSet = t.charset;
    // At most LF_FACESIZE - 1 characters are copied; the zeroed structure supplies the terminator.
    size_t n = std::min<size_t>(t.face.size(), LF_FACESIZE - 1);
    std::copy_n(t.face.data(), n, lf.lfFaceName);
    font = CreateFontIndirectW(&lf);
    ownsFont = font != nullptr;
  }
  // Also reached when the template's font could not be created: the dialog is still made, with a
  // stock font it does not own.
  if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  auto state = std::make_unique<DialogState>();
  state->font = font;
  state->ownsFont = ownsFont;
  state->base = BaseUnitsOf(font);
  state->modal = modal;
  if (Framed(t.style, t.exStyle)) state->frame = Scale(1);
  // WS_CAPTION is two bits, so both are compared; a plain border alone must not bring a caption.
  if (!child && (t.style & WS_CAPTION) == WS_CAPTION) state->captionHeight = CaptionHeight();
  state->inset = POINT{state->frame, state->frame + state->captionHeight};

  RECT r = DluToPixels(state->base, t.x, t.y, t.cx, t.cy);
  // The template's size is that of the inside, so frame and caption are added around it. With base
  // 8 x 16, a frame of 1 and a caption of 24, 200 x 100 units become 400 x 200 pixels and a window
  // of 402 x 226.
  int width = (r.right - r.left) + 2 * state->frame;
  int height = (r.bottom - r.top) + 2 * state->frame + state->captionHeight;
  int x = r.left, y = r.top;
  if (!child) {
    // Both styles centre the dialog on the screen; the mouse position is not consulted.
    if (t.style & (DS_CENTER | DS_CENTERMOUSE)) {
      x = (ScreenWidth() - width) / 2;
      y = (ScreenHeight() - height) / 2;
    } else if (parent && !(t.style & DS_ABSALIGN)) {
      // The template's position counts from the parent's client area unless DS_ABSALIGN makes it a
      // screen position.
      POINT origin{0, 0};
      ClientToScreen(parent, &origin);
      x += origin.x;
      y += origin.y;
    }
    // Kept on the screen where it fits.
    x = std::max(0, std::min(x, ScreenWidth() - width));
    // The outer max wins for a dialog larger than the screen: height 800 on a screen of 768 gives
    // min(y, -32), then 0, so the top with the caption stays in view.
    y = std::max(0, std::min(y, ScreenHeight() - height));
  }
  DWORD exStyle = t.exStyle;
  // Lets Flatten of an enclosing dialog descend into this one, so its controls join the outer Tab
  // order.
  if (t.style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
  LPCWSTR cls = kDialogClass;
  std::u16string className;
  if (!t.className.empty()) {
    className = t.className;
    cls = className.c_str();
  } else if (t.classOrdinal) {
    cls = MAKEINTRESOURCEW(t.classOrdinal);
  }
  // Created without WS_VISIBLE so that nothing shows before the controls exist and WM_INITDIALOG
  // has run. InitDialog or RunDialog shows it later.
  HWND hwnd = CreateWindowExW(exStyle, cls, t.caption.c_str(), t.style & ~WS_VISIBLE, x, y, width, height, parent,
                              nullptr, instance, nullptr);
  if (!hwnd) {
    // Until the state is in the map, ForgetDialog cannot find the font, so each failure path here
    // deletes it by hand.
    if (ownsFont) DeleteObject(font);
    return nullptr;
  }
  {
    // The dialog's slots are the first DLGWINDOWEXTRA extra bytes of its
    // class: a class with fewer (a control's) has no room for them, and
    // its procedure does not pass messages on to the dialog procedure.
    Lock lock(Mutex());
    Window* w = Find(hwnd);
    if (!w || w->extra.size() < static_cast<size_t>(DLGWINDOWEXTRA)) {
      // Released first because destroying a window runs window procedures. The error is set last
      // so that the cleanup cannot overwrite it.
      lock.unlock();
      DestroyWindow(hwnd);
      if (ownsFont) DeleteObject(font);
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    w->dialog = true;
    // From here on the font belongs to the stored state and is deleted by ForgetDialog, not by
    // this function.
    Dialogs()[hwnd] = std::move(state);
  }
  // DefDlgProcW calls the procedure only when both this slot and the state are set, so the
  // procedure sees no message from the window's creation. WM_SETFONT below can be its first.
  SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (t.hasFont) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

/* The template's controls, placed in dialog units inside the dialog's
 * frame and caption, each told the dialog's font. False when a control
 * could not be made (unless DS_NOFAILCREATE; the dialog is then destroyed)
 * or the dialog procedure destroyed the dialog meanwhile. */
bool CreateDialogControls(HWND hwnd, HINSTANCE instance, const DialogTemplate& t) {
  // Kept here: the procedure may end or destroy the dialog from any message.
  const DialogState* st = StateOf(hwnd);
  if (!st) return false;
  // Copies, since creating a control or setting its font may run the procedure, which may destroy
  // the dialog and the state with it.
  SIZE base = st->base;
  POINT inset = st->inset;
  HFONT font = st->font;
  for (const DialogItem& item : t.items) {
    if (!IsWindow(hwnd)) return false;
    std::u16string itemClass = ItemClassName(item);
    // The inset is added after the conversion, in pixels. With base 8 x 16 and inset (1, 25), an
    // item at (10, 10) lands at (21, 45).
    RECT ir = DluToPixels(base, item.x, item.y, item.cx, item.cy);
    HWND control = nullptr;
    if (!itemClass.empty())
      control = CreateWindowExW(item.exStyle, itemClass.c_str(), item.textOrdinal ? u"" : item.text.c_str(),
                                item.style | WS_CHILD, ir.left + inset.x, ir.top + inset.y,
                                ir.right - ir.left, ir.bottom - ir.top, hwnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                                const_cast<void*>(item.data));
    // Also true for an unknown class ordinal, for which no creation was tried.
    if (!control) {
      if (t.style & DS_NOFAILCREATE) continue;
      // Destroyed before the error is set, so the caller sees the reason and not whatever the
      // destruction left behind.
      DestroyWindow(hwnd);
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return false;
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return true;
}

/* Sends WM_INITDIALOG (with the first tab stop and `param`), gives the
 * focus to the first tab stop when the procedure asks for it (not in a
 * child dialog), and shows a modeless dialog whose template says
 * WS_VISIBLE. The dialog, or null when the procedure destroyed it. */
HWND InitDialog(HWND hwnd, const DialogTemplate& t, LPARAM param, bool modal) {
  bool child = (t.style & WS_CHILD) != 0;
  HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  // The procedure's answer comes back unchanged through DefDlgProcW. Non-zero asks for the default
  // focus; zero means it has placed the focus itself.
  LRESULT wantsFocus = SendMessageW(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(hwnd)) return nullptr;
  if (wantsFocus && !child) {
    first = GetNextDlgTabItem(hwnd, nullptr, FALSE);  // WM_INITDIALOG may have changed the controls
    FocusControl(first);
  }
  // Looked up again after the messages above. A dialog already ended in WM_INITDIALOG stays
  // hidden, and a modal one is left for RunDialog to show.
  DialogState* after = StateOf(hwnd);
  if ((t.style & WS_VISIBLE) && !modal && after && !after->ended) ShowWindow(hwnd, SW_SHOWNORMAL);
  return hwnd;
}

}  // namespace

/* ---- Internal interface ---------------------------------------------------- */

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate* out) {
  // The caller's template is filled only at the very end, so after a failure *out is unchanged.
  if (!data || !out) return false;
  Reader r{static_cast<const uint8_t*>(data), size};
  DialogTemplate t;
  WORD first = r.Word(), second = r.Word();
  WORD count;
  // The words 1 and 0xFFFF mark the extended form. In the plain form the same two words are the
  // low and high halves of the style.
  if (first == 1 && second == 0xFFFF) {
    t.ex = true;
    r.Dword();  // help id
    t.exStyle = r.Dword();
    t.style = r.Dword();
  } else {
    t.style = first | (static_cast<DWORD>(second) << 16);
    t.exStyle = r.Dword();
  }
  count = r.Word();
  t.x = Signed(r.Word());
  t.y = Signed(r.Word());
  t.cx = Signed(r.Word());
  t.cy = Signed(r.Word());
  std::u16string menu;
  WORD menuOrdinal;
  // The menu is not used, but it has to be read to reach the class name behind it.
  r.NameOrOrdinal(&menu, &menuOrdinal);
  r.NameOrOrdinal(&t.className, &t.classOrdinal);
  t.caption = r.Text();
  // The font fields are present only with this style; reading them without it would eat the first
  // item.
  if (t.style & DS_SETFONT) {
    t.hasFont = true;
    t.pointSize = r.Word();
    if (t.ex) {
      t.weight = r.Word();
      t.italic = r.Byte();
      t.charset = r.Byte();
    } else {
      t.charset = DEFAULT_CHARSET;
    }
    t.face = r.Text();
  }
  // One test covers the whole header, because ok stays false after any short read.
  if (!r.ok) return false;
  for (WORD i = 0; i < count; ++i) {
    r.Align4();
    DialogItem item;
    // The two forms store the style and the extended style in opposite order.
    if (t.ex) {
      item.helpId = r.Dword();
      item.exStyle = r.Dword();
      item.style = r.Dword();
    } else {
      item.style = r.Dword();
      item.exStyle = r.Dword();
    }
    item.x = Signed(r.Word());
    item.y = Signed(r.Word());
    item.cx = Signed(r.Word());
    item.cy = Signed(r.Word());
    // The id takes 32 bits in the extended form and 16 in the plain one; reading the wrong width
    // would shift everything after it.
    item.id = t.ex ? r.Dword() : r.Word();
    r.NameOrOrdinal(&item.className, &item.classOrdinal);
    r.NameOrOrdinal(&item.text, &item.textOrdinal);
    WORD extra = r.Word();
    // Compared with what is left, not by adding to pos, so a large count cannot overflow. It also
    // keeps pos within size for the next item.
    if (!r.ok || extra > r.size - r.pos) return false;
    // Points into the template's memory and is later passed to CreateWindowExW, so that memory
    // must outlive the creation of the controls.
    if (extra) item.data = r.p + r.pos;
    r.pos += extra;
    t.items.push_back(std::move(item));
  }
  *out = std::move(t);
  return true;
}

// The error tells the two failures apart: no such resource, or a resource that cannot be parsed.
bool LoadDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogTemplate* out) {
  const void* data = nullptr;
  size_t size = 0;
  if (!name || !kernel::FindResourceData(instance, RT_DIALOG, name, &data, &size)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  if (!ParseDialogTemplate(data, size, out)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

// When the controls fail, the dialog is already destroyed, so there is nothing to clean up here. A
// modal dialog comes back still hidden and has to go on to RunDialog.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc,
                              LPARAM param, bool modal) {
  HWND dialog = CreateDialogWindow(instance, t, parent, proc, modal);
  if (!dialog || !CreateDialogControls(dialog, instance, t)) return nullptr;
  return InitDialog(dialog, t, param, modal);
}

// Supplies its own question and watch to the other overload and reports the answer to the watch.
// The watch gets the result cut to int; the caller gets it whole.
INT_PTR RunDialog(HWND dialog, HWND owner) {
  ModalQuestion question;
  question.owner = owner;
  std::unique_ptr<ModalWatch> watch = WatchModal(question);
  INT_PTR result = RunDialog(dialog, owner, question, *watch);
  watch->Ended(ModalAnswer(static_cast<int>(result)));
  return result;
}

INT_PTR RunDialog(HWND dialog, HWND owner, const ModalQuestion& question, ModalWatch& watch) {
  if (!IsWindow(dialog)) return -1;
  // Remembers whether the owner was enabled, so one that was already disabled, say by an outer
  // modal dialog, is not enabled at the end.
  bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  // A dialog whose state is gone counts as ended; otherwise the loop would wait for an EndDialog
  // that can no longer come.
  auto ended = [dialog] {
    DialogState* st = StateOf(dialog);
    return !st || st->ended;
  };
  // A dialog ended during WM_INITDIALOG is never shown; its result is simply returned.
  if (!ended()) {
    ShowWindow(dialog, SW_SHOW);
    ModalHooks hooks;
    hooks.children = true;
    hooks.done = ended;
    hooks.filter = [dialog](MSG& m) { return IsDialogMessageW(dialog, &m) != FALSE; };
    RunModal(dialog, question, watch, hooks);
  }
  INT_PTR result = IDCANCEL;  // what a dialog that never ended answers
  // Read before DestroyWindow below, since the state does not outlive the dialog.
  if (DialogState* st = StateOf(dialog); st && st->ended) result = st->result;
  // Enabled before the dialog is destroyed, so the owner can already take input when the dialog
  // goes.
  if (ownerEnabled) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

int CaptionHeight() { return SystemTextHeight() + Scale(8); }

// Lays the buttons out from the right edge, ok outermost. Unscaled, with width 400 and a text 20
// wide: the button is 32 wide at 366 to 398, and cancel then ends at 364.
void PlaceCaptionButtons(HWND ok, HWND cancel, int width, int captionHeight) {
  int pad = Scale(2), right = width - pad;
  for (HWND b : {ok, cancel}) {
    SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), FALSE);
    WCHAR text[64];
    int n = GetWindowTextW(b, text, 64);
    int bw = static_cast<int>(MeasureText(std::u16string_view(text, static_cast<size_t>(n))).cx) + Scale(12);
    SetWindowPos(b, nullptr, right - bw, pad, bw, captionHeight - 2 * pad, SWP_NOZORDER | SWP_NOACTIVATE);
    right -= bw + pad;
  }
}

// {0, 0} means no dialog; real base units are at least 1 each way.
SIZE DialogBaseUnits(HWND dialog) {
  DialogState* st = StateOf(dialog);
  return st ? st->base : SIZE{0, 0};
}

// Null also when the dialog itself has the focus, which makes GetNextDlgTabItem start from an end
// of the list.
HWND FocusInside(HWND dialog) {
  HWND f = GetFocus();
  return f && f != dialog && IsInside(f, dialog) ? f : nullptr;
}

// Searches all descendants level by level, unlike GetDlgItem, which sees direct children only. A
// visible match wins at once; otherwise the first hidden one is returned.
HWND FindControl(HWND dialog, int id) {
  HWND hidden = nullptr;
  std::vector<HWND> todo = Children(dialog);
  // Runs by index because the loop appends to the vector, which would invalidate iterators.
  for (size_t i = 0; i < todo.size(); ++i) {
    HWND c = todo[i];
    if (GetDlgCtrlID(c) == id) {
      if (IsWindowVisible(c)) return c;
      if (!hidden) hidden = c;
    }
    for (HWND g : Children(c)) todo.push_back(g);
  }
  return hidden;
}

// The state is taken out under the lock and the font deleted after it is released. A second call,
// or one for a window that is no dialog, does nothing.
void ForgetDialog(HWND hwnd) {
  std::unique_ptr<DialogState> st;
  {
    Lock lock(Mutex());
    auto it = Dialogs().find(hwnd);
    if (it == Dialogs().end()) return;
    st = std::move(it->second);
    Dialogs().erase(it);
  }
  if (st->ownsFont) DeleteObject(st->font);
}

// Climbs to the outermost window and answers only if that is a dialog, so a control on a nested
// page gives the outer dialog, not the page.
HWND DialogAncestor(HWND hwnd) {
  Lock lock(Mutex());
  Window* w = Find(hwnd);
  while (w && w->parent) w = Find(w->parent);
  return w && w->dialog ? w->handle : nullptr;
}

// A running modal dialog comes first; otherwise the list of top-level windows is searched from its
// end for a visible dialog.
HWND ActiveDialogWindow() {
  if (HWND m = TopModalDialog()) return m;
  Lock lock(Mutex());
  std::vector<HWND> tops = TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (Window* w = Find(*it); w && w->dialog && Visible(w)) return *it;
  return nullptr;
}

void NotifyParent(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

}  // namespace selenodia::user

using namespace selenodia::user;

SELENODIA_API HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                                             LPARAM param) {
  DialogTemplate t;
  if (!LoadDialogTemplate(instance, name, &t)) return nullptr;
  return CreateDialogFromTemplate(instance, t, parent, proc, param, false);
}

SELENODIA_API HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent,
                                                     DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  // An in-memory template carries no size: it is read as far as it goes.
  if (!ParseDialogTemplate(tmpl, SIZE_MAX / 2, &t)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return CreateDialogFromTemplate(instance, t, parent, proc, param, false);
}

SELENODIA_API INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc,
                                             LPARAM param) {
  DialogTemplate t;
  if (!LoadDialogTemplate(instance, name, &t)) return -1;
  HWND dialog = CreateDialogFromTemplate(instance, t, parent, proc, param, true);
  // -1 also covers a dialog that its procedure destroyed during creation, not only one that could
  // not be made.
  return dialog ? RunDialog(dialog, parent) : -1;
}

SELENODIA_API INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND parent,
                                                     DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  if (!ParseDialogTemplate(tmpl, SIZE_MAX / 2, &t)) {
    SetLastError(ERROR_INVALID_DATA);
    return -1;
  }
  HWND dialog = CreateDialogFromTemplate(instance, t, parent, proc, param, true);
  return dialog ? RunDialog(dialog, parent) : -1;
}

// Only marks and hides the dialog. RunDialog destroys a modal one after its loop; a modeless one
// lives on, hidden, until someone destroys it.
SELENODIA_API BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  DialogState* st = StateOf(dialog);
  if (!st) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Stored before ShowWindow, which can run the procedure, and before WakeAll, which makes the
  // waiting loop test the flag again.
  st->ended = true;
  st->result = result;
  ShowWindow(dialog, SW_HIDE);
  WakeAll();
  return TRUE;
}

SELENODIA_API LRESULT WINAPI DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC));
  if (proc && StateOf(hwnd)) {
    // Cleared so that a handled message without a result returns 0, not an earlier message's
    // value. A nested message clears it as well, so a procedure should set DWLP_MSGRESULT just
    // before it returns.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(hwnd, msg, wParam, lParam);
    // The window's slots went with it, so DWLP_MSGRESULT must not be read any more.
    if (!IsWindow(hwnd)) return AnswersDirectly(msg) ? handled : 0;
    if (AnswersDirectly(msg)) {
      // WM_INITDIALOG is final even with 0, as that is a valid answer. A colour message answered
      // with 0 goes on to the default, which supplies a brush.
      if (handled || msg == WM_INITDIALOG) return handled;
    } else if (handled) {
      return GetWindowLongPtrW(hwnd, DWLP_MSGRESULT);
    }
  }
  return DefaultHandling(hwnd, msg, wParam, lParam);
}

// TRUE means the message has been dealt with, including messages translated and dispatched here,
// so the caller must not dispatch it again. FALSE is returned only when the message is not for
// this dialog.
SELENODIA_API BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !dialog || !IsWindow(dialog) || !msg->hwnd || !IsInside(msg->hwnd, dialog)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    HWND focus = FocusInside(dialog);
    UINT code = DlgCode(focus, msg);
    switch (msg->wParam) {
      case VK_TAB:
        // Leaving the switch sends the key on to the control through the dispatch at the end.
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
        FocusControl(GetNextDlgTabItem(dialog, focus, KeyIsDown(VK_SHIFT)));
        return TRUE;
      case VK_RETURN: {
        if (code & DLGC_WANTALLKEYS) break;
        // A focused push button is clicked itself, ahead of the dialog's default button.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
          SendMessageW(focus, BM_CLICK, 0, 0);
          return TRUE;
        }
        HWND def = DefaultButton(dialog);
        // Enter is swallowed while the default button is disabled; it does not fall back to IDOK,
        // which is for dialogs without one.
        if (def && !IsWindowEnabled(def)) return TRUE;
        UINT id = def ? static_cast<UINT>(GetDlgCtrlID(def)) : IDOK;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(def));
        return TRUE;
      }
      case VK_ESCAPE: {
        if (code & DLGC_WANTALLKEYS) break;
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // Sent even without a cancel button, then with a null lParam, so a procedure can handle
        // IDCANCEL either way.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
      }
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        if (!focus || (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))) break;
        // Arrows move within the focus's group.
        std::vector<HWND> group = GroupOf(dialog, focus);
        auto it = std::find(group.begin(), group.end(), focus);
        if (group.size() < 2 || it == group.end()) return TRUE;
        long i = it - group.begin(), n = static_cast<long>(group.size());
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        // Wraps at both ends. Adding n - 1 steps back without going negative: from 0 in a group of
        // 3, (0 + 2) % 3 = 2.
        HWND next = group[static_cast<size_t>((i + (back ? n - 1 : 1)) % n)];
        FocusControl(next);
        // Moving onto a radio button also chooses it, by a click, so its parent is told as for the
        // mouse.
        if (DlgCode(next, nullptr) & DLGC_RADIOBUTTON) SendMessageW(next, BM_CLICK, 0, 0);
        return TRUE;
      }
      default: break;
    }
  } else if (msg->message == WM_CHAR) {
    // The characters of the dialog's own keys are not typed.
    HWND focus = FocusInside(dialog);
    UINT code = DlgCode(focus, msg);
    bool own = (msg->wParam == u'\t' && !(code & DLGC_WANTTAB)) ||
               ((msg->wParam == u'\r' || msg->wParam == 0x1B) && !(code & DLGC_WANTALLKEYS));
    if (own) return TRUE;
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

// Wraps around, and a lone tab stop is its own neighbour. A control that is no tab stop, or null,
// gives the first stop, or the last when going back.
SELENODIA_API HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops = TabStops(dialog);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  long i = it - stops.begin(), n = static_cast<long>(stops.size());
  return stops[static_cast<size_t>((i + (previous ? n - 1 : 1)) % n)];
}

SELENODIA_API BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  DialogState* st = StateOf(dialog);
  if (!st || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Each edge is converted on its own, and the dialog's frame and caption inset is not added.
  rect->left = MulDiv(rect->left, st->base.cx, 4);
  rect->right = MulDiv(rect->right, st->base.cx, 4);
  rect->top = MulDiv(rect->top, st->base.cy, 8);
  rect->bottom = MulDiv(rect->bottom, st->base.cy, 8);
  return TRUE;
}

SELENODIA_API LONG WINAPI GetDialogBaseUnits(void) {
  SIZE base = BaseUnitsOf(nullptr);
  return MAKELONG(base.cx, base.cy);
}

// With duplicate ids the first child wins, hidden or disabled ones included. Failure sets the last
// error, also when called from inside the dialog manager.
SELENODIA_API HWND WINAPI GetDlgItem(HWND dialog, int id) {
  for (HWND c : Children(dialog))
    if (GetDlgCtrlID(c) == id) return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

SELENODIA_API int WINAPI GetDlgCtrlID(HWND hwnd) {
  Lock lock(Mutex());
  Window* w = Find(hwnd);
  // A window without a parent has no control id and gives 0.
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

SELENODIA_API BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

SELENODIA_API UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int max) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // Leaves an empty string when the control is missing, so the caller never reads an unset
    // buffer.
    if (text && max > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(c, text, max));
}

SELENODIA_API BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // Room enough for the longest result, "-2147483648", which takes 12 characters with its
  // terminator.
  WCHAR buffer[16];
  wsprintfW(buffer, isSigned ? u"%d" : u"%u", value);
  return SetDlgItemTextW(dialog, id, buffer);
}

// Returns 0 both for the number 0 and for failure; only *translated tells them apart. Spaces
// around the number are accepted, other text is not.
SELENODIA_API UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  WCHAR buffer[32];
  if (translated) *translated = FALSE;
  if (!GetDlgItemTextW(dialog, id, buffer, 32)) return 0;
  const WCHAR* p = buffer;
  while (*p == u' ') ++p;
  bool negative = false;
  if (isSigned && *p == u'-') {
    negative = true;
    ++p;
  }
  if (*p < u'0' || *p > u'9') return 0;
  unsigned long long v = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    v = v * 10 + static_cast<unsigned>(*p - u'0');
    // Tested after each digit, so v never grows far enough to overflow 64 bits. The signed limit
    // is one above the largest positive value to let -2147483648 through.
    if (v > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
  }
  while (*p == u' ') ++p;
  // Refuses trailing text, and 2147483648 without a minus sign, which the limit in the loop let
  // pass.
  if (*p || (isSigned && !negative && v > 0x7FFFFFFFull)) return 0;
  if (translated) *translated = TRUE;
  // A negative number comes back as its two's complement bits: -5 is 0xFFFFFFFB, to be cast to int
  // by the caller.
  return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

// 0 may be the control's own answer or mean that there is no such control.
SELENODIA_API LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageW(c, msg, wParam, lParam) : 0;
}

SELENODIA_API BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageW(c, BM_SETCHECK, check, 0);
  return TRUE;
}

SELENODIA_API UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

// Ids in the range without a control are skipped. A check id outside the range clears every
// button, and the call fails only when the range holds no control at all.
SELENODIA_API BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  bool any = false;
  for (int id = first; id <= last; ++id) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) continue;
    any = true;
    SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return any ? TRUE : FALSE;
}
