// The Today screen for tests of the item's painting and of everything over
// it: a temporary device set up as a Japanese device in Tokyo, a stand-in
// for the Today screen (the parent window that answers the theme colours
// and draws the watermark), and pixel access to images.
#ifndef SELENODIA_TODAY_SCREEN_H
#define SELENODIA_TODAY_SCREEN_H

#include <windows.h>
#include <todaycmn.h>

#include <vector>

#include "temp_device.h"

struct DibImage;

namespace itemtest {

/* A fresh device: 240x320 screen of 24 bits, 96 dpi, ja-JP, Asia/Tokyo,
 * the clock fixed at `clock` (ISO 8601). Extra settings ("dpi", "screen", ...) may follow
 * before anything draws. */
class Device : public selenodia::test::TempDevice {
 public:
  explicit Device(const char* clock = "2010-01-01T12:00:00+09:00");
  /* Stores a device setting and re-reads the screen. */
  void Set(const char* key, const char* value) const;
  /* Moves the fixed clock to `iso` (writes the minute value when the
   * minute changed). */
  void SetClock(const char* iso) const;
  /* Writes a text file below files/ (a host-relative path such as
   * "Windows/Default.skn"). */
  void WriteText(const std::string& relative, const std::string& text) const {
    WriteFile(relative, text);
  }
};

/* Sends WM_TODAYCUSTOM_* and TODAYM_* with their documented meaning. The
 * watermark of screen row y is WatermarkColour(y), so a moved item gets
 * another picture. */
class TodayScreen {
 public:
  TodayScreen();
  ~TodayScreen();
  TodayScreen(const TodayScreen&) = delete;
  TodayScreen& operator=(const TodayScreen&) = delete;

  HWND window = NULL;
  COLORREF textColour = RGB(0xFF, 0xFF, 0xFF);
  COLORREF highlightColour = RGB(0x10, 0x24, 0x8C);
  COLORREF highlightedTextColour = RGB(0xFF, 0xFF, 0x00);
  /* The watermark is one solid colour instead of the row gradient. */
  bool solidWatermark = false;
  COLORREF watermarkColour = RGB(0, 0, 0);

  /* What the items asked. */
  std::vector<WPARAM> colourRequests;
  std::vector<RECT> watermarkRequests;

  /* The watermark colour of screen row `y`. */
  COLORREF WatermarkColour(int y) const;

  static TodayScreen* FromWindow(HWND window);
};

/* Registers the window class `name` with `proc` unless it exists. */
void RegisterOnce(const WCHAR* name, WNDPROC proc);

/* Dispatches everything queued for this thread (paints included). */
void Pump();

/* A pixel of a 16- or 24-bit image, 0x00BBGGRR (16-bit channels expanded
 * to 8 bits); 0xFFFFFFFF outside the image. */
COLORREF ImagePixel(const DibImage& image, int x, int y);

/* Live GDI objects of the process. */
DWORD GdiObjects();

}  // namespace itemtest

#endif
