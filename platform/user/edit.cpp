/*
 * edit.cpp: the single-line edit control ("EDIT").
 *
 * It holds its text, a selection (an anchor and the caret) and a limit on
 * what the user may type (EM_LIMITTEXT; 30000 characters at first, 0 for
 * the largest). Typing replaces the selection; text that would go past
 * the limit is refused, and so is text wider than the control without
 * ES_AUTOHSCROLL, each with EN_MAXTEXT (only what fits of a replacement
 * is taken). With ES_AUTOHSCROLL the text scrolls to keep the caret in
 * view. Keys: Left, Right, Home and End move the caret (with Shift they
 * extend the selection), Delete and Backspace remove the selection or one
 * character. A stylus down takes the focus and puts the caret at the
 * nearest character boundary; dragging selects. WM_SETTEXT is not limited
 * and leaves the caret at the start. Each change of the text sends
 * EN_UPDATE and EN_CHANGE; the focus sends EN_SETFOCUS and EN_KILLFOCUS.
 * The caret (a vertical line) and the selection show while the control
 * has the focus. ES_NUMBER takes digits only, ES_UPPERCASE and
 * ES_LOWERCASE convert, ES_PASSWORD shows '*', ES_READONLY refuses edits.
 */
#include <algorithm>
#include <cstdlib>

#include "user/internal.h"

namespace selenodia::user {

namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr size_t kLargestLimit = 0x7FFFFFFE;

struct Edit {
  std::u16string text;
  size_t anchor = 0, caret = 0;
  size_t limit = kDefaultLimit;
  int scroll = 0;  // pixels of text left of the view
  HFONT font = nullptr;
  bool focused = false;
  bool dragging = false;
};

size_t SelMin(const Edit& e) { return std::min(e.anchor, e.caret); }
size_t SelMax(const Edit& e) { return std::max(e.anchor, e.caret); }

std::u16string Displayed(HWND hwnd, const Edit& e) {
  if (StyleOf(hwnd) & ES_PASSWORD) return std::u16string(e.text.size(), u'*');
  return e.text;
}

/* The text area inside the border and the margins (client coordinates). */
RECT TextArea(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  int border = (StyleOf(hwnd) & WS_BORDER) ? Scale(1) : 0;
  int margin = Scale(2);
  return RECT{client.left + border + margin, client.top + border, client.right - border - margin,
              client.bottom - border};
}

/* x positions of the character boundaries 0..n, from the text's start. */
std::vector<int> Boundaries(HWND hwnd, const Edit& e) {
  std::u16string shown = Displayed(hwnd, e);
  std::vector<int> ext = TextExtents(shown, e.font);
  std::vector<int> out(1, 0);
  out.insert(out.end(), ext.begin(), ext.end());
  return out;
}

/* Where the text starts inside the text area: scrolled, or placed by
 * ES_CENTER / ES_RIGHT when it fits. */
int TextOrigin(HWND hwnd, const Edit& e, const std::vector<int>& bounds) {
  RECT area = TextArea(hwnd);
  int width = static_cast<int>(area.right - area.left), textW = bounds.back();
  DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
  if (textW < width && align == ES_CENTER) return static_cast<int>(area.left) + (width - textW) / 2;
  if (textW < width && align == ES_RIGHT) return static_cast<int>(area.right) - textW;
  return static_cast<int>(area.left) - e.scroll;
}

void ScrollToCaret(HWND hwnd, Edit& e) {
  if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
    e.scroll = 0;
    return;
  }
  std::vector<int> bounds = Boundaries(hwnd, e);
  RECT area = TextArea(hwnd);
  int width = std::max(1, static_cast<int>(area.right - area.left) - Scale(1));
  int x = bounds[std::min(e.caret, bounds.size() - 1)];
  if (x - e.scroll < 0) e.scroll = x;
  else if (x - e.scroll > width) e.scroll = x - width;
  // No empty room at the right while there is text scrolled off at the left.
  e.scroll = std::max(0, std::min(e.scroll, std::max(0, bounds.back() - width)));
}

size_t IndexAtX(HWND hwnd, const Edit& e, int x) {
  std::vector<int> bounds = Boundaries(hwnd, e);
  int origin = TextOrigin(hwnd, e, bounds);
  size_t best = 0;
  int bestDistance = INT32_MAX;
  for (size_t i = 0; i < bounds.size(); ++i) {
    int d = std::abs(origin + bounds[i] - x);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void Changed(HWND hwnd, Edit& e) {
  ScrollToCaret(hwnd, e);
  NotifyParent(hwnd, EN_UPDATE);
  Redraw(hwnd);
  NotifyParent(hwnd, EN_CHANGE);
}

/* Replaces the selection with as much of `add` as the limit and (without
 * ES_AUTOHSCROLL) the width allow; EN_MAXTEXT when some was refused.
 * Answers whether the text changed. */
bool ReplaceSelection(HWND hwnd, Edit& e, std::u16string add, bool notify) {
  size_t lo = SelMin(e), hi = SelMax(e);
  size_t keep = e.text.size() - (hi - lo);
  bool refused = false;
  size_t room = e.limit > keep ? e.limit - keep : 0;
  if (add.size() > room) {
    add.resize(room);
    refused = true;
  }
  if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
    RECT area = TextArea(hwnd);
    int width = static_cast<int>(area.right - area.left);
    while (!add.empty()) {
      Edit trial = e;
      trial.text = e.text.substr(0, lo) + add + e.text.substr(hi);
      if (Boundaries(hwnd, trial).back() <= width) break;
      add.pop_back();
      refused = true;
    }
  }
  if (refused) NotifyParent(hwnd, EN_MAXTEXT);
  if (add.empty() && lo == hi) return false;
  e.text = e.text.substr(0, lo) + add + e.text.substr(hi);
  e.caret = e.anchor = lo + add.size();
  if (notify) Changed(hwnd, e);
  else {
    ScrollToCaret(hwnd, e);
    Redraw(hwnd);
  }
  return true;
}

void MoveCaret(HWND hwnd, Edit& e, size_t to, bool extend) {
  e.caret = std::min(to, e.text.size());
  if (!extend) e.anchor = e.caret;
  ScrollToCaret(hwnd, e);
  Redraw(hwnd);
}

void Paint(HWND hwnd, Edit& e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  DWORD style = StyleOf(hwnd);
  bool readOnly = (style & (ES_READONLY | WS_DISABLED)) != 0;
  HBRUSH brush = ControlColors(hwnd, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  COLORREF textColor = (style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);
  if (style & WS_BORDER) Frame(dc, client, GetSysColor(COLOR_WINDOWFRAME), Scale(1));
  RECT area = TextArea(hwnd);
  std::vector<int> bounds = Boundaries(hwnd, e);
  int origin = TextOrigin(hwnd, e, bounds);
  int lineH = TextHeight(e.font);
  int top = static_cast<int>(area.top) + (static_cast<int>(area.bottom - area.top) - lineH) / 2;
  std::u16string shown = Displayed(hwnd, e);
  RECT clip{area.left, area.top, area.right, area.bottom};
  {
    FontScope scope(dc, e.font);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColor);
    if (!shown.empty())
      ExtTextOutW(dc, origin, top, ETO_CLIPPED, &clip, shown.data(), static_cast<UINT>(shown.size()), nullptr);
    size_t lo = SelMin(e), hi = SelMax(e);
    if (lo < hi && (e.focused || (style & ES_NOHIDESEL))) {
      RECT sel{origin + bounds[lo], top, origin + bounds[hi], top + lineH};
      RECT shownSel{std::max(sel.left, clip.left), sel.top, std::min(sel.right, clip.right), sel.bottom};
      if (shownSel.left < shownSel.right) {
        FillSolid(dc, shownSel, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        std::u16string part = shown.substr(lo, hi - lo);
        ExtTextOutW(dc, sel.left, top, ETO_CLIPPED, &shownSel, part.data(), static_cast<UINT>(part.size()),
                    nullptr);
      }
    }
  }
  if (e.focused) {
    int x = origin + bounds[std::min(e.caret, bounds.size() - 1)];
    if (x >= area.left - 1 && x < area.right + 1)
      FillSolid(dc, RECT{x, top, x + Scale(1), top + lineH}, GetSysColor(COLOR_WINDOWTEXT));
  }
  EndPaint(hwnd, &ps);
}

bool Editable(HWND hwnd) { return !(StyleOf(hwnd) & ES_READONLY); }

void OnChar(HWND hwnd, Edit& e, WCHAR ch) {
  if (!Editable(hwnd)) return;
  if (ch == u'\b') {
    if (SelMin(e) == SelMax(e)) {
      if (e.caret == 0) return;
      e.anchor = e.caret - 1;
    }
    ReplaceSelection(hwnd, e, u"", true);
    return;
  }
  if (ch < 0x20 || ch == 0x7F) return;
  DWORD style = StyleOf(hwnd);
  if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return;
  if (style & ES_UPPERCASE) ch = towupper(ch);
  else if (style & ES_LOWERCASE) ch = towlower(ch);
  ReplaceSelection(hwnd, e, std::u16string(1, ch), true);
}

void OnKey(HWND hwnd, Edit& e, UINT vk) {
  bool shift = KeyIsDown(VK_SHIFT);
  switch (vk) {
    case VK_LEFT:
      if (!shift && SelMin(e) != SelMax(e)) MoveCaret(hwnd, e, SelMin(e), false);
      else MoveCaret(hwnd, e, e.caret > 0 ? e.caret - 1 : 0, shift);
      break;
    case VK_RIGHT:
      if (!shift && SelMin(e) != SelMax(e)) MoveCaret(hwnd, e, SelMax(e), false);
      else MoveCaret(hwnd, e, e.caret + 1, shift);
      break;
    case VK_HOME: MoveCaret(hwnd, e, 0, shift); break;
    case VK_END: MoveCaret(hwnd, e, e.text.size(), shift); break;
    case VK_DELETE:
      if (!Editable(hwnd)) break;
      if (SelMin(e) == SelMax(e)) {
        if (e.caret >= e.text.size()) break;
        e.anchor = e.caret + 1;
      }
      ReplaceSelection(hwnd, e, u"", true);
      break;
    default: break;
  }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* e = ControlState<Edit>(hwnd);
  if (msg == WM_CREATE) {
    e = new Edit;
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (cs && cs->lpszName) e->text = cs->lpszName;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(e));
    return 0;
  }
  if (msg == WM_DESTROY) {
    delete e;
    SetWindowLongPtrW(hwnd, 0, 0);
    return 0;
  }
  if (!e) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      Paint(hwnd, *e);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      e->font = reinterpret_cast<HFONT>(wParam);
      ScrollToCaret(hwnd, *e);
      if (lParam) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(e->font);
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const WCHAR*>(lParam);
      e->text = text ? std::u16string(text) : std::u16string();
      e->anchor = e->caret = 0;
      e->scroll = 0;
      Changed(hwnd, *e);
      return TRUE;
    }
    case WM_GETTEXT: return CopyText(e->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e->text.size());
    case WM_CHAR: OnChar(hwnd, *e, static_cast<WCHAR>(wParam)); return 0;
    case WM_KEYDOWN: OnKey(hwnd, *e, static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      size_t at = IndexAtX(hwnd, *e, GET_X_LPARAM(lParam));
      MoveCaret(hwnd, *e, at, KeyIsDown(VK_SHIFT));
      e->dragging = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->dragging) MoveCaret(hwnd, *e, IndexAtX(hwnd, *e, GET_X_LPARAM(lParam)), true);
      return 0;
    case WM_LBUTTONUP:
      if (e->dragging) {
        e->dragging = false;
        ReleaseCapture();
      }
      return 0;
    case WM_SETFOCUS:
      e->focused = true;
      Redraw(hwnd);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      Redraw(hwnd);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case EM_GETSEL: {
      auto lo = static_cast<DWORD>(SelMin(*e)), hi = static_cast<DWORD>(SelMax(*e));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = lo;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = hi;
      return MAKELRESULT(std::min<DWORD>(lo, 0xFFFF), std::min<DWORD>(hi, 0xFFFF));
    }
    case EM_SETSEL: {
      auto start = static_cast<long long>(static_cast<int>(wParam));
      auto end = static_cast<long long>(static_cast<int>(lParam));
      long long n = static_cast<long long>(e->text.size());
      if (start == -1) {
        e->anchor = e->caret;  // deselects, the caret stays
      } else {
        if (end < 0 || end > n) end = n;
        start = std::clamp(start, 0LL, n);
        e->anchor = static_cast<size_t>(start);
        e->caret = static_cast<size_t>(end);
      }
      ScrollToCaret(hwnd, *e);
      Redraw(hwnd);
      return 0;
    }
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const WCHAR*>(lParam);
      ReplaceSelection(hwnd, *e, text ? std::u16string(text) : std::u16string(), true);
      return 0;
    }
    case EM_LIMITTEXT:
      e->limit = wParam == 0 ? kLargestLimit : std::min<size_t>(wParam, kLargestLimit);
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e->limit);
    case EM_SETREADONLY: {
      DWORD style = StyleOf(hwnd);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      Redraw(hwnd);
      return TRUE;
    }
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace selenodia::user
