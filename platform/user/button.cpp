/*
 * button.cpp: the button control ("BUTTON"): push buttons, default push
 * buttons, check boxes, radio buttons and group boxes.
 *
 * A push button is a light grey face in a black frame, the default one
 * (BS_DEFPUSHBUTTON) and the focused one framed twice as thick; while the
 * stylus holds it down it turns dark blue. A check box is a framed white
 * square left of its text, with a check mark when checked (a grey square
 * for BST_INDETERMINATE); a radio button is a round one. The focused check
 * box or radio button has a dotted frame round its text.
 *
 * A click is a stylus down and up inside the button, or Space pressed and
 * released while it has the focus, or BM_CLICK. A click of an auto check
 * box toggles it (BS_AUTO3STATE cycles through the third state), of an
 * auto radio button checks it and clears the other auto radio buttons of
 * its group; then the parent gets WM_COMMAND with BN_CLICKED. BM_SETCHECK
 * changes the state without notifying.
 */
#include <algorithm>

#include "user/internal.h"

namespace selenodia::user {

namespace {

// State of one button window, allocated on WM_CREATE, reached through the window's extra bytes and
// freed on WM_DESTROY.
struct Button {
  HFONT font = nullptr;
  UINT check = BST_UNCHECKED;
  bool pressed = false;  // drawn pushed in
  bool tracking = false; // the stylus went down on it
  bool spaceDown = false;
  bool focused = false;
};

DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON || type == BS_OWNERDRAW; }
bool IsCheck(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

/* The auto radio buttons of the group holding `button`, in order. */
std::vector<HWND> RadioGroup(HWND button) {
  std::vector<HWND> group;
  bool found = false;
  for (HWND c : Children(GetParent(button))) {
    if ((GetWindowLongW(c, GWL_STYLE) & WS_GROUP) && !group.empty()) {
      if (found) break;
      group.clear();
    }
    if (ClassNameOf(c) == u"BUTTON" && (GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
      group.push_back(c);
    if (c == button) found = true;
  }
  return found ? group : std::vector<HWND>();
}

// Applies the automatic state change first and notifies last, so a parent that sends BM_GETCHECK
// while handling BN_CLICKED reads the new state. Types without automatic behaviour just notify.
void Click(HWND hwnd, Button& b) {
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
      b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      Redraw(hwnd);
      break;
    case BS_AUTO3STATE:
      // Goes from unchecked (0) to checked (1) to indeterminate (2) and back to 0.
      b.check = (b.check + 1) % 3;
      Redraw(hwnd);
      break;
    case BS_AUTORADIOBUTTON:
      // The others are cleared through BM_SETCHECK, which redraws without notifying, so one click
      // yields a single BN_CLICKED.
      for (HWND other : RadioGroup(hwnd))
        if (other != hwnd) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
      b.check = BST_CHECKED;
      Redraw(hwnd);
      break;
    default: break;
  }
  // Stays the last step: the parent may destroy the button in its handler, which frees b.
  NotifyParent(hwnd, BN_CLICKED);
}

void PaintPush(HWND hwnd, HDC dc, const Button& b, const RECT& client, const std::u16string& text) {
  DWORD style = StyleOf(hwnd);
  bool disabled = (style & WS_DISABLED) != 0;
  FillSolid(dc, client, GetSysColor(b.pressed ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  bool thick = b.focused || (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME), Scale(thick ? 2 : 1));
  SIZE s = MeasureText(text, b.font);
  COLORREF color = disabled ? GetSysColor(COLOR_GRAYTEXT)
                            : GetSysColor(b.pressed ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  FontScope scope(dc, b.font);
  // Centres the text: 40 pixels of text in a client 100 wide start at 30. Text wider than the
  // client gets a negative start and loses both ends.
  DrawTextAt(dc, static_cast<int>(client.right - s.cx) / 2, static_cast<int>(client.bottom - s.cy) / 2, text, color);
}

void PaintCheck(HWND hwnd, HDC dc, const Button& b, const RECT& client, const std::u16string& text, bool radio) {
  DWORD style = StyleOf(hwnd);
  bool disabled = (style & WS_DISABLED) != 0;
  int lineH = TextHeight(b.font);
  // Limited to the client height, so a low control gets a smaller box instead of a clipped one.
  int box = std::min<int>(Scale(12), static_cast<int>(client.bottom));
  int top = static_cast<int>(client.bottom - box) / 2;
  RECT square{0, top, box, top + box};
  COLORREF ink = GetSysColor(COLOR_WINDOWFRAME);
  COLORREF mark = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
  if (radio) {
    HBRUSH fill = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    HPEN pen = CreatePen(PS_SOLID, Scale(1), ink);
    HGDIOBJ oldBrush = SelectObject(dc, fill), oldPen = SelectObject(dc, pen);
    RoundRect(dc, square.left, square.top, square.right, square.bottom, box, box);
    // A GDI object must not be deleted while it is selected into a DC, so the old ones go back
    // first.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(fill);
    DeleteObject(pen);
    if (b.check == BST_CHECKED) {
      // A third of the box on either side: a box of 12 has an inset of 4 and a dot from 4 to 8.
      // Corner ellipses as large as the dot make it round.
      int inset = box / 3;
      HBRUSH dot = CreateSolidBrush(mark);
      HPEN none = static_cast<HPEN>(GetStockObject(NULL_PEN));
      oldBrush = SelectObject(dc, dot);
      oldPen = SelectObject(dc, none);
      RoundRect(dc, square.left + inset, square.top + inset, square.right - inset, square.bottom - inset,
                box - 2 * inset, box - 2 * inset);
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(dot);
    }
  } else {
    FillSolid(dc, square, GetSysColor(COLOR_WINDOW));
    Frame(dc, square, ink, Scale(1));
    int inset = Scale(2);
    RECT inner{square.left + inset, square.top + inset, square.right - inset, square.bottom - inset};
    if (b.check == BST_CHECKED) CheckMark(dc, inner, mark, Scale(2));
    else if (b.check == BST_INDETERMINATE) FillSolid(dc, inner, GetSysColor(COLOR_GRAYTEXT));
  }
  int textX = box + Scale(4);
  int textY = static_cast<int>(client.bottom - lineH) / 2;
  {
    FontScope scope(dc, b.font);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    // A colour is set here for disabled text alone; enabled text keeps the one the DC already has.
    if (disabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    if (!text.empty())
      ExtTextOutW(dc, textX, textY, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  }
  if (b.focused && !text.empty()) {
    SIZE s = MeasureText(text, b.font);
    // Encloses the text with a small margin at the sides, but stops at the client's right edge
    // when the text is longer than the control.
    RECT focus{textX - Scale(1), textY, std::min<LONG>(client.right, textX + s.cx + Scale(1)), textY + lineH};
    DottedFrame(dc, focus, GetSysColor(COLOR_WINDOWTEXT));
  }
}

void PaintGroup(HDC dc, const Button& b, const RECT& client, const std::u16string& text) {
  int lineH = TextHeight(b.font);
  RECT frame{0, lineH / 2, client.right, client.bottom};
  Frame(dc, frame, GetSysColor(COLOR_BTNSHADOW), Scale(1));
  if (text.empty()) return;
  FontScope scope(dc, b.font);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SetBkMode(dc, OPAQUE);
  ExtTextOutW(dc, Scale(6), 0, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

void Paint(HWND hwnd, Button& b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD type = TypeOf(hwnd);
  // Push buttons ask with WM_CTLCOLORBTN; check boxes, radio buttons and
  // group boxes stand on their parent and ask as statics do.
  HBRUSH brush = ControlColors(hwnd, dc, IsPush(type) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
  FillRect(dc, &client, brush);
  std::u16string text = WithoutMnemonics(WindowText(hwnd));
  if (IsCheck(type)) PaintCheck(hwnd, dc, b, client, text, false);
  else if (IsRadio(type)) PaintCheck(hwnd, dc, b, client, text, true);
  else if (type == BS_GROUPBOX) PaintGroup(dc, b, client, text);
  else PaintPush(hwnd, dc, b, client, text);
  EndPaint(hwnd, &ps);
}

// Tells whether a stylus position lies in the client area, with right and bottom excluded. The
// coordinates are read as signed, because under capture they can be negative to the left of the
// button or above it.
bool Inside(HWND hwnd, LPARAM lParam) {
  RECT client;
  GetClientRect(hwnd, &client);
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
}

}  // namespace

// Handles the control's messages. Stylus and keyboard input change the flags in Button and redraw;
// a completed click goes through Click, which the stylus, Space and BM_CLICK share.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* b = ControlState<Button>(hwnd);
  if (msg == WM_CREATE) {
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new Button));
    return 0;
  }
  if (msg == WM_DESTROY) {
    delete b;
    // Emptying the slot sends messages that arrive after WM_DESTROY to DefWindowProcW through the
    // check below, instead of to freed memory.
    SetWindowLongPtrW(hwnd, 0, 0);
    return 0;
  }
  if (!b) return DefWindowProcW(hwnd, msg, wParam, lParam);
  DWORD type = TypeOf(hwnd);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *b);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      b->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(b->font);
    case WM_SETTEXT: {
      // The default handling stores the new text, so it has to run before the redraw.
      LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
      Redraw(hwnd);
      return r;
    }
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      b->tracking = b->pressed = true;
      // With the capture, moves and the stylus-up arrive even when the stylus has left the button.
      SetCapture(hwnd);
      Redraw(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      // Sliding off the button lets it spring back and sliding on again presses it, with a redraw
      // just when that changes. Tracking stays on throughout.
      if (b->tracking && b->pressed != Inside(hwnd, lParam)) {
        b->pressed = !b->pressed;
        Redraw(hwnd);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!b->tracking) return 0;
      bool click = Inside(hwnd, lParam);
      // The flags and the capture are cleared before Click, so the parent's handler finds the
      // button at rest. Nothing uses b after Click returns.
      b->tracking = b->pressed = false;
      ReleaseCapture();
      Redraw(hwnd);
      if (click) Click(hwnd, *b);
      return 0;
    }
    case WM_KEYDOWN:
      // The spaceDown check ignores the repeated WM_KEYDOWN messages of a key held down.
      if (wParam == VK_SPACE && type != BS_GROUPBOX && !b->spaceDown) {
        b->spaceDown = b->pressed = true;
        Redraw(hwnd);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && b->spaceDown) {
        b->spaceDown = b->pressed = false;
        Redraw(hwnd);
        Click(hwnd, *b);
      }
      return 0;
    case WM_SETFOCUS:
      b->focused = true;
      Redraw(hwnd);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->focused = false;
      // Losing the focus cancels a press in progress: the later stylus-up or key-up finds its flag
      // cleared and makes no click.
      if (b->spaceDown || b->tracking) {
        b->spaceDown = b->tracking = b->pressed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      Redraw(hwnd);
      if (StyleOf(hwnd) & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    // Tells the dialog manager what kind of control this is, including whether a push button is
    // currently the default one.
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (IsRadio(type)) return DLGC_RADIOBUTTON | DLGC_BUTTON;
      if (IsCheck(type)) return DLGC_BUTTON;
      return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_GETCHECK: return (IsCheck(type) || IsRadio(type)) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      if (!IsCheck(type) && !IsRadio(type)) return 0;
      UINT state = static_cast<UINT>(wParam);
      // A type without a third state takes BST_INDETERMINATE as checked, and values beyond it
      // count as checked for the other types too.
      if (state == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) state = BST_CHECKED;
      if (state > BST_INDETERMINATE) state = BST_CHECKED;
      if (state != b->check) {
        b->check = state;
        Redraw(hwnd);
      }
      return 0;
    }
    case BM_GETSTATE:
      // Combines the check state in the low bits with the flags: checked (1) and focused (8) gives
      // 9.
      return b->check | (b->pressed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      // Changes just the pushed look; neither tracking nor a click follows from it.
      if (b->pressed != (wParam != 0)) {
        b->pressed = wParam != 0;
        Redraw(hwnd);
      }
      return 0;
    case BM_SETSTYLE: {
      DWORD style = StyleOf(hwnd);
      // Replaces the low 16 bits, where the button styles are, and keeps the window styles above:
      // 0x50010000 with wParam 1 becomes 0x50010001.
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
      if (lParam) Redraw(hwnd);
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) Click(hwnd, *b);
      return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace selenodia::user
