// The Today screen for tests: device settings, the Today screen stand-in,
// the message pump and pixel access to images.
#include "today_screen.h"

#include <map>

#include "graphics.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"

namespace itemtest {
namespace {

// Plays the shell's side of the item protocol: the window procedure finds the TodayScreen
// belonging to its handle, logs each colour or watermark request there and answers from that
// object's fields. Tests change the fields and read the logs directly. The device settings must be
// in place before a TodayScreen is built, because its window takes the screen's size at creation.
const WCHAR kTodayClass[] = TEXT("ItemTestToday");

std::map<HWND, TodayScreen*>& Screens() {
  static std::map<HWND, TodayScreen*> screens;
  return screens;
}

LRESULT CALLBACK TodayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while CreateWindowExW is still running and after the destructor has removed the entry;
  // such messages get the default handling below.
  TodayScreen* screen = TodayScreen::FromWindow(window);
  if (screen && message == TODAYM_GETCOLOR) {
    // Logged before the switch, so an index that is answered with 0 is recorded too.
    screen->colourRequests.push_back(wParam);
    switch (wParam) {
      case TODAYCOLOR_TEXT:
        return screen->textColour;
      case TODAYCOLOR_HIGHLIGHT:
        return screen->highlightColour;
      case TODAYCOLOR_HIGHLIGHTEDTEXT:
        return screen->highlightedTextColour;
      default:
        return 0;
    }
  }
  if (screen && message == TODAYM_DRAWWATERMARK) {
    const auto* info = reinterpret_cast<const TODAYDRAWWATERMARKINFO*>(lParam);
    screen->watermarkRequests.push_back(info->rc);
    // The rectangle is in the asking window's client coordinates while the gradient follows screen
    // rows. With the window's top at 100, client row 5 gets WatermarkColour(105).
    POINT origin = {0, 0};
    ClientToScreen(info->hwnd, &origin);
    for (LONG row = info->rc.top; row < info->rc.bottom; ++row) {
      HBRUSH brush = CreateSolidBrush(screen->WatermarkColour(origin.y + row));
      const RECT band = {info->rc.left, row, info->rc.right, row + 1};
      FillRect(info->hdc, &band, brush);
      DeleteObject(brush);
    }
    return 1;
  }
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    // The empty paint validates the update region; returning without it would make WM_PAINT come
    // again and again.
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RegisterOnce(const WCHAR* name, WNDPROC proc) {
  WNDCLASSW existing = {};
  // An existing class keeps its first procedure and `proc` is ignored, so each fixture can call
  // this again for the same name.
  if (GetClassInfoW(NULL, name, &existing)) return;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = proc;
  windowClass.lpszClassName = name;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&windowClass);
}

Device::Device(const char* clock) {
  selenodia::device::SetSetting("screen", "240x320");
  selenodia::device::SetSetting("depth", "24");
  selenodia::device::SetSetting("dpi", "96");
  selenodia::device::SetSetting("tz", "Asia/Tokyo");
  selenodia::device::SetSetting("locale", "ja-JP");
  selenodia::screen::Reload();
  selenodia::clock::SetFixed(std::string_view(clock));
}

void Device::Set(const char* key, const char* value) const {
  selenodia::device::SetSetting(key, value);
  selenodia::screen::Reload();
}

void Device::SetClock(const char* iso) const { selenodia::clock::SetFixed(std::string_view(iso)); }

TodayScreen::TodayScreen() {
  RegisterOnce(kTodayClass, TodayProc);
  window = CreateWindowExW(0, kTodayClass, TEXT("Today"), WS_VISIBLE, 0, 0,
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), NULL, NULL,
                           NULL, NULL);
  Screens()[window] = this;
}

TodayScreen::~TodayScreen() {
  // Unregistering comes first, so messages sent while the window is destroyed no longer reach this
  // object. The test may already have destroyed the window, hence the check.
  Screens().erase(window);
  if (IsWindow(window)) DestroyWindow(window);
  Pump();
}

COLORREF TodayScreen::WatermarkColour(int y) const {
  if (solidWatermark) return watermarkColour;
  // Red repeats every 60 rows and green every 120, so rows 120 apart look the same. Row 40 gives
  // red 150, green 100, blue 140.
  return RGB(30 + (y * 3) % 180, 60 + (y * 7) % 120, 140);
}

TodayScreen* TodayScreen::FromWindow(HWND window) {
  auto found = Screens().find(window);
  return found == Screens().end() ? nullptr : found->second;
}

void Pump() { selenodia::automation::PumpUntilIdle(); }

COLORREF ImagePixel(const DibImage& image, int x, int y) {
  // RGB leaves the top byte zero, so this value cannot equal a real pixel. Depths other than 16
  // and 24 return it as well.
  if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) return 0xFFFFFFFF;
  const BYTE* row = image.pixels + size_t(y) * size_t(image.Stride());
  if (image.Depth() == 24) return RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
  if (image.Depth() == 16) {
    const unsigned v = unsigned(row[x * 2]) | (unsigned(row[x * 2 + 1]) << 8);
    return RGB(Expand5[(v >> 11) & 31], Expand6[(v >> 5) & 63], Expand5[v & 31]);
  }
  return 0xFFFFFFFF;
}

DWORD GdiObjects() { return GetGuiResources(NULL, GR_GDIOBJECTS); }

}  // namespace itemtest
