/*
 * clock_app.cpp: the built-in stand-in for "\Windows\clock.exe". A window
 * over the whole screen in the device's plain style: a caption bar with the
 * title and an OK button that closes it, the time (hours and minutes, in
 * the user's time format) large in the middle and the long date below it.
 * It repaints when the device writes the minute value, as the device's
 * own programs learn that the minute changed. A tap on OK, Return, Escape
 * or WM_CLOSE closes it. It follows a change of the screen's size.
 */
#include <regext.h>

#include "shell/internal.h"
#include "user/user.h"

namespace selenodia::shell {
namespace {

const WCHAR kClockClass[] = u"ClockStandIn";
// StartClock hands this number to the registry notification, which delivers it to the window; the
// WM_APP range keeps it apart from system messages.
constexpr UINT kMinuteChanged = WM_APP + 1;

// StartClock allocates one for the window and stores its pointer in GWLP_USERDATA; from then on
// the window owns it, and WM_DESTROY frees it.
struct ClockState {
  HREGNOTIFY notify = nullptr;
  // True from a press on OK until the button is released; Paint then draws OK in swapped colours.
  bool pressed = false;
};

// Returned by reference so that StartClock can store the window and WM_DESTROY can clear it, which
// keeps the clock to one window at a time.
HWND& OpenClock() {
  static HWND hwnd = nullptr;
  return hwnd;
}

int CaptionHeight() { return user::SystemTextHeight() + user::Scale(8); }

/* The OK button in client coordinates. */
RECT CloseButton(HWND hwnd) {
  RECT client;
  GetClientRect(hwnd, &client);
  int h = CaptionHeight();
  // The button stays wider than the caption is high even if the text is narrow. With a scale of 1,
  // a caption of 24 and a text 18 wide, this is max(34, 32) = 34; in a client 240 wide the button
  // runs from 204 to 238.
  int w = std::max(static_cast<int>(user::MeasureText(u"OK").cx) + user::Scale(16), h + user::Scale(8));
  return RECT{client.right - w - user::Scale(2), user::Scale(2), client.right - user::Scale(2), h - user::Scale(2)};
}

// The right and bottom edges lie outside, as is usual for a RECT.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void DrawCentred(HDC dc, const RECT& client, int y, const std::u16string& text, int height, bool bold) {
  LOGFONTW lf{};
  // A negative height asks for the height of the characters rather than of the whole cell.
  lf.lfHeight = -height;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  HFONT font = CreateFontIndirectW(&lf);
  // Without a font the text is still drawn, in whatever font the DC already holds.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size{0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  ExtTextOutW(dc, (client.right - size.cx) / 2, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  // The old font goes back first, because a font must not be deleted while it is selected into a
  // DC.
  if (old) SelectObject(dc, old);
  if (font) DeleteObject(font);
}

void Paint(HWND hwnd, const ClockState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd, &client);
  int captionH = CaptionHeight();
  user::FillSolid(dc, client, RGB(255, 255, 255));
  user::FillSolid(dc, RECT{0, 0, client.right, captionH}, RGB(0, 0, 128));
  user::DrawTextAt(dc, user::Scale(6), (captionH - user::SystemTextHeight()) / 2, user::Japanese() ? u"時計" : u"Clock",
                   RGB(255, 255, 255));
  RECT ok = CloseButton(hwnd);
  user::FillSolid(dc, ok, state.pressed ? RGB(255, 255, 255) : RGB(0, 0, 128));
  user::Frame(dc, ok, RGB(255, 255, 255), user::Scale(1));
  SIZE okSize = user::MeasureText(u"OK");
  user::DrawTextAt(dc, (ok.left + ok.right - okSize.cx) / 2, (ok.top + ok.bottom - okSize.cy) / 2, u"OK",
                   state.pressed ? RGB(0, 0, 128) : RGB(255, 255, 255));

  SYSTEMTIME now;
  GetLocalTime(&now);
  // Zeroed, so a format call that writes nothing leaves an empty line.
  WCHAR time[64] = {0}, date[128] = {0};
  GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &now, nullptr, time, 64);
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &now, nullptr, date, 128);
  int timeH = user::Scale(40), dateH = user::Scale(16);
  // Centres time, gap and date as one block below the caption. With a scale of 1, a client 320
  // high and a caption of 24, top is 24 + (320 - 24 - 40 - 16 - 12) / 2 = 138, and the date starts
  // at 190.
  int top = captionH + (client.bottom - captionH - timeH - dateH - user::Scale(12)) / 2;
  DrawCentred(dc, client, top, time, timeH, true);
  DrawCentred(dc, client, top + timeH + user::Scale(12), date, dateH, false);
  EndPaint(hwnd, &ps);
}

// Null for messages that arrive during CreateWindowExW, before StartClock stores the state, and
// again once WM_DESTROY has cleared it; handlers that use the state check for that.
ClockState* StateOf(HWND hwnd) { return reinterpret_cast<ClockState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

LRESULT CALLBACK ClockProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ClockState* state = StateOf(hwnd);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_PAINT:
      // Without state the region is still validated, or WM_PAINT would keep coming.
      if (state) Paint(hwnd, *state);
      else ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done: Paint fills the whole client area itself, so erasing first would
      // only add flicker.
      return 1;
    case kMinuteChanged:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      if (state && Inside(CloseButton(hwnd), p)) {
        state->pressed = true;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      // A release counts only after a press that began on OK, and sliding off before letting go
      // cancels it.
      if (state && state->pressed) {
        state->pressed = false;
        if (Inside(CloseButton(hwnd), p)) {
          DestroyWindow(hwnd);
          return 0;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) DestroyWindow(hwnd);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      if (state) {
        // The notification is closed while its handle can still be read from the state, and the
        // window's pointer is cleared before the delete so that later messages find null.
        if (state->notify) RegistryCloseNotification(state->notify);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete state;
      }
      if (OpenClock() == hwnd) OpenClock() = nullptr;
      return 0;
    default:
      // The message number comes from a call at run time, so it cannot be a case label.
      if (msg == user::UiMetricChangeMessage()) {
        // Over the whole screen as it is now, laid out again as it paints.
        SetWindowPos(hwnd, nullptr, 0, 0, user::ScreenWidth(), user::ScreenHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

HWND StartClock(const BuiltInStart& start) {
  HWND& open = OpenClock();
  // A clock that is already open is brought forward instead of making a second one; even a hidden
  // start shows it.
  if (open && IsWindow(open)) {
    SetWindowPos(open, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(open, start.show == SW_HIDE ? SW_SHOW : start.show);
    SetForegroundWindow(open);
    SetFocus(open);
    return open;
  }
  WNDCLASSW wc{};
  if (!GetClassInfoW(nullptr, kClockClass, &wc)) {
    // Cleared again so that nothing from the failed query reaches RegisterClassW.
    wc = WNDCLASSW{};
    wc.lpfnWndProc = ClockProc;
    wc.lpszClassName = kClockClass;
    RegisterClassW(&wc);
  }
  // An owner that no longer exists is dropped, so the clock still opens, unowned.
  HWND owner = start.owner && IsWindow(start.owner) ? start.owner : nullptr;
  HWND hwnd = CreateWindowExW(0, kClockClass, user::Japanese() ? u"時計" : u"Clock", WS_POPUP, 0, 0, user::ScreenWidth(),
                              user::ScreenHeight(), owner, nullptr, nullptr, nullptr);
  if (!hwnd) return nullptr;
  auto* state = new ClockState;
  // The state must be attached before the window is shown, since painting and taps need it.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", u"Time", hwnd, kMinuteChanged, 0, nullptr,
                       &state->notify);
  open = hwnd;
  ShowWindow(hwnd, start.show);
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
  return hwnd;
}

}  // namespace selenodia::shell
