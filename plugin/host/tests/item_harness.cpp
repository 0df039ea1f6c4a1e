// The item harness: a window for a test's own item, BMP files and the
// screen's pixels.
#include "item_harness.h"

#include <map>

#include "selenodia/screen.h"
#include "today_item.h"

namespace itemtest {
namespace {

// Ties a test's own TodayItem to a real child window, and makes test images whose grey levels tell
// which glyph was drawn. CreateItemWindow enters the pair in a shared map; ItemProc looks the item
// up there for each message and hands it painting and position changes. LiveItem adds a Today
// window and the shell event around this, while ScreenPixel and Grey read the result back.
const WCHAR kItemClass[] = TEXT("ItemTestItem");

std::map<HWND, TodayItem*>& Items() {
  static std::map<HWND, TodayItem*> items;
  return items;
}

// Messages sent while CreateWindowExW is still running find no map entry and take the default
// path, so the item sees none of them.
LRESULT CALLBACK ItemProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto found = Items().find(window);
  TodayItem* item = found == Items().end() ? nullptr : found->second;
  if (item && message == WM_PAINT) {
    item->OnItemPaint();
    return 0;
  }
  // Returning without DefWindowProcW means that no WM_SIZE or WM_MOVE follows.
  if (item && message == WM_WINDOWPOSCHANGED) {
    item->OnWindowPosChanged(reinterpret_cast<const WINDOWPOS*>(lParam));
    return 0;
  }
  // Claims the background as erased, so old pixels stay until the item paints over them.
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_DESTROY) Items().erase(window);
  return DefWindowProcW(window, message, wParam, lParam);
}

void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string Bmp24(int width, int height, const std::function<COLORREF(int, int)>& pixel) {
  // BMP rows are padded to a multiple of four bytes: width 5 needs 15, and (15 + 3) & ~3 gives 16.
  const int stride = (width * 3 + 3) & ~3;
  const size_t offset = 54;
  std::string file(offset + size_t(stride) * size_t(height), '\0');
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, uint32_t(file.size()));
  Put32(file, 10, uint32_t(offset));
  Put32(file, 14, 40);
  Put32(file, 18, uint32_t(width));
  Put32(file, 22, uint32_t(height));
  Put16(file, 26, 1);
  Put16(file, 28, 24);
  Put32(file, 34, uint32_t(stride * height));
  for (int y = 0; y < height; ++y) {
    // A positive height means bottom-up rows, so y = 0 is written last in the file.
    const size_t row = offset + size_t(height - 1 - y) * size_t(stride);
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      file[row + size_t(x) * 3] = char(GetBValue(c));
      file[row + size_t(x) * 3 + 1] = char(GetGValue(c));
      file[row + size_t(x) * 3 + 2] = char(GetRValue(c));
    }
  }
  return file;
}

// Digits 0 to 9 give 20 to 200 and the colon 240, all within a byte.
int GlyphLevel(int glyph) { return glyph == 10 ? 0 : 20 + glyph * 20; }

std::string DigitStrip(int glyphWidth, int colonWidth, int height) {
  return Bmp24(glyphWidth * 11 + colonWidth, height, [=](int x, int) {
    // The clamp keeps a colon wider than a digit in one piece: with glyphWidth 10, x = 125 gives
    // 12, taken as 11.
    const int glyph = x / glyphWidth < 11 ? x / glyphWidth : 11;
    const BYTE level = BYTE(GlyphLevel(glyph));
    return RGB(level, level, level);
  });
}

std::string MarkerPair(int glyphWidth, int height) {
  return Bmp24(glyphWidth * 2, height, [=](int x, int) {
    const BYTE level = x < glyphWidth ? 90 : 180;
    return RGB(level, level, level);
  });
}

HWND CreateItemWindow(TodayItem* item, HWND parent, int top, int width, int height) {
  RegisterOnce(kItemClass, ItemProc);
  HWND window = CreateWindowExW(0, kItemClass, TEXT("item"), WS_CHILD | WS_VISIBLE, 0, top, width,
                                height, parent, NULL, NULL, NULL);
  Items()[window] = item;
  return window;
}

void PrepareBareItem(TodayItem& item, HWND parent) {
  item.window = CreateItemWindow(&item, parent, 0, GetSystemMetrics(SM_CXSCREEN), 0);
  HDC dc = GetDC(item.window);
  item.memoryDc = CreateCompatibleDC(dc);
  ReleaseDC(item.window, dc);
  item.originalBitmap = static_cast<HBITMAP>(GetCurrentObject(item.memoryDc, OBJ_BITMAP));
  item.skin.LoadSkinFiles(TEXT("\\Windows\\"), WideString(), SkinMetrics::ForDpi(96, 96));
}

LiveItem::LiveItem() : item(new TodayItem) {
  // Manual-reset and already signalled, so a wait on this event returns at once.
  shellReady = CreateEventW(NULL, TRUE, TRUE, TEXT("SYSTEM/ShellAPIReady"));
  window = CreateItemWindow(item, today.window, 0, GetSystemMetrics(SM_CXSCREEN), 0);
}

LiveItem::~LiveItem() {
  delete item;
  CloseHandle(shellReady);
}

void LiveItem::Load() {
  item->LoadLocation(window);
  ApplyHeight();
}

void LiveItem::ApplyHeight() {
  // The resize reaches the item through ItemProc; SWP_NOMOVE makes the zero position ignored.
  SetWindowPos(window, NULL, 0, 0, GetSystemMetrics(SM_CXSCREEN), item->cachedHeight,
               SWP_NOZORDER | SWP_NOMOVE);
  Pump();
}

void LiveItem::Validate() const { ValidateRect(window, NULL); }

bool LiveItem::Invalid(RECT* rect) const { return GetUpdateRect(window, rect, FALSE) != FALSE; }

COLORREF ScreenPixel(int x, int y) { return selenodia::screen::PixelAt(x, y); }

int Grey(COLORREF colour) {
  const int r = GetRValue(colour);
  return r == GetGValue(colour) && r == GetBValue(colour) ? r : -1;
}

}  // namespace itemtest
