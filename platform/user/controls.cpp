/*
 * controls.cpp: the system colours, the static control, and the colour
 * and text helpers that every control uses.
 *
 * The colours are the device's plain style: white windows and statics,
 * black text, light grey button faces, dark blue highlight.
 *
 * A static control ("STATIC") shows its text in its font, left, centred or
 * right (SS_LEFT, SS_CENTER, SS_RIGHT), broken into lines at line feeds
 * and where a line would be wider than the control (not with
 * SS_LEFTNOWORDWRAP); '&' marks nothing and "&&" shows one '&' unless
 * SS_NOPREFIX. Before drawing it asks its parent with WM_CTLCOLORSTATIC:
 * the brush answered fills the control, and the text is drawn with the
 * colours and background mode the parent left in the device context. With
 * SS_NOTIFY a stylus down sends STN_CLICKED.
 */
#include <algorithm>

#include "gdi/gdi.h"
#include "user/internal.h"

namespace selenodia::user {

namespace {

const COLORREF kSystemColors[] = {
    RGB(200, 200, 200),  // scroll bar
    RGB(0, 0, 128),      // background
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(255, 255, 255),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(224, 224, 224),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // dark 3-D shadow
    RGB(224, 224, 224),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(255, 255, 255),  // static
    RGB(0, 0, 0),        // static text
};

int IndexOf(int color) {
  int i = color & ~SYS_COLOR_INDEX_FLAG;
  return i >= 0 && i < static_cast<int>(sizeof kSystemColors / sizeof kSystemColors[0]) ? i : -1;
}

struct Static {
  HFONT font = nullptr;
};

void PaintStatic(HWND hwnd, const Static& st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH brush = ControlColors(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, brush);
  DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  DWORD type = style & SS_TYPEMASK;
  if (type == SS_ICON || type == SS_BITMAP) {
    EndPaint(hwnd, &ps);
    return;
  }
  if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  std::u16string text = WindowText(hwnd);
  if (!(style & SS_NOPREFIX)) text = WithoutMnemonics(text);
  int width = static_cast<int>(client.right);
  std::vector<std::u16string> lines = WrapText(text, type == SS_LEFTNOWORDWRAP ? INT32_MAX / 2 : width, st.font);
  int lineHeight = TextHeight(st.font);
  FontScope scope(dc, st.font);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  int y = 0;
  for (const std::u16string& line : lines) {
    if (y >= client.bottom) break;
    int x = 0;
    if (type == SS_CENTER || type == SS_RIGHT) {
      int w = static_cast<int>(MeasureText(line, st.font).cx);
      x = type == SS_CENTER ? (width - w) / 2 : width - w;
    }
    if (!line.empty()) ExtTextOutW(dc, x, y, 0, nullptr, line.data(), static_cast<UINT>(line.size()), nullptr);
    y += lineHeight;
  }
  EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* st = ControlState<Static>(hwnd);
  switch (msg) {
    case WM_CREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new Static));
      return 0;
    case WM_DESTROY:
      delete st;
      SetWindowLongPtrW(hwnd, 0, 0);
      return 0;
    default: break;
  }
  if (!st) return DefWindowProcW(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      PaintStatic(hwnd, *st);
      return 0;
    case WM_ERASEBKGND: return 1;  // painting fills the whole control
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      if (GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT DefaultControlColors(HDC dc, UINT msg) {
  int text = COLOR_WINDOWTEXT, back = COLOR_WINDOW;
  if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORDLG) {
    text = COLOR_STATICTEXT;
    back = COLOR_STATIC;
  }
  if (msg == WM_CTLCOLORBTN) text = COLOR_BTNTEXT;
  SetTextColor(dc, GetSysColor(text));
  SetBkColor(dc, GetSysColor(back));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
}

std::u16string WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  n = GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(0, n)));
  return s;
}

std::u16string WithoutMnemonics(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      out.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == u'&') {
      out.push_back(u'&');
      ++i;
    }
  }
  return out;
}

LRESULT CopyText(std::u16string_view text, WPARAM capacity, LPARAM buffer) {
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  if (!out || capacity == 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
  std::copy_n(text.data(), n, out);
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

HBRUSH ControlColors(HWND control, HDC dc, UINT msg) {
  HWND parent = GetParent(control);
  HBRUSH brush = nullptr;
  if (parent)
    brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(control)));
  if (!brush) brush = reinterpret_cast<HBRUSH>(DefaultControlColors(dc, msg));
  return brush;
}

}  // namespace selenodia::user

using namespace selenodia::user;

SELENODIA_API DWORD WINAPI GetSysColor(int index) {
  int i = IndexOf(index);
  return i < 0 ? 0 : kSystemColors[i];
}

SELENODIA_API HBRUSH WINAPI GetSysColorBrush(int index) {
  int i = IndexOf(index);
  return i < 0 ? nullptr : selenodia::gdi::SystemBrush(kSystemColors[i]);
}
