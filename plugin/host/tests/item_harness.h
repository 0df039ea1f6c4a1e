// Test and benchmark harness of the Today item: a temporary device set up
// as a Japanese device in Tokyo, a stand-in for the Today screen (the
// parent window that answers the theme colours and draws the watermark), a
// window for an item object of the test's own, and BMP files made pixel by
// pixel.
#ifndef SELENODIA_ITEM_HARNESS_H
#define SELENODIA_ITEM_HARNESS_H

#include <windows.h>
#include <todaycmn.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "temp_device.h"

struct TodayItem;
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

/* A 24-bit BMP file, width x height, pixel colour (0x00BBGGRR) by
 * position. */
std::string Bmp24(int width, int height, const std::function<COLORREF(int x, int y)>& pixel);

/* A digit strip `glyphWidth` x 11 + `colonWidth` wide and `height` high in
 * which glyph g (0..9, 10 blank, 11 colon) is a solid grey of
 * GlyphLevel(g). */
std::string DigitStrip(int glyphWidth, int colonWidth, int height);
/* The grey level of glyph g in DigitStrip: 0 for the blank, distinct and
 * non-zero for the others. */
int GlyphLevel(int glyph);
/* An AM/PM marker pair, each `glyphWidth` x `height`, AM grey 90, PM grey 180. */
std::string MarkerPair(int glyphWidth, int height);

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

/* A window of the test's own for `item` (not the library's item): WM_PAINT
 * and WM_WINDOWPOSCHANGED go to the item's handlers, everything else to
 * the default. Child of `parent` at (0, top), `width` x `height`. */
HWND CreateItemWindow(TodayItem* item, HWND parent, int top, int width, int height);

/* Gives `item` a window of CreateItemWindow (the screen's width, height
 * 0), a memory device context compatible with it and the built-in skin
 * values at 96 dpi, but no views: a test gives it views of its own. */
void PrepareBareItem(TodayItem& item, HWND parent);

/* The Today screen stand-in, the shell's ready event and an item of the
 * test's own in a window of CreateItemWindow. Load() runs the item's
 * LoadLocation (skin and images from the device's \Windows\ folder, where
 * an item without a library finds its files), gives the window the
 * item's height and paints. Make it after the Device. */
class LiveItem {
 public:
  LiveItem();
  ~LiveItem();
  LiveItem(const LiveItem&) = delete;
  LiveItem& operator=(const LiveItem&) = delete;

  void Load();
  /* The window takes the height of the last layout, then everything
   * queued is dispatched. */
  void ApplyHeight();
  /* Validates the whole window. */
  void Validate() const;
  /* The bounding rectangle of the window's invalid area; false when none. */
  bool Invalid(RECT* rect) const;

  TodayScreen today;
  TodayItem* item;
  HWND window = NULL;
  HANDLE shellReady = NULL;
};

/* Dispatches everything queued for this thread (paints included). */
void Pump();

/* A pixel of the device screen, 0x00BBGGRR. */
COLORREF ScreenPixel(int x, int y);

/* A pixel of a 16- or 24-bit image, 0x00BBGGRR (16-bit channels expanded
 * to 8 bits); 0xFFFFFFFF outside the image. */
COLORREF ImagePixel(const DibImage& image, int x, int y);

/* Live GDI objects of the process. */
DWORD GdiObjects();

/* Grey (r = g = b) of a pixel, or -1 when the channels differ. */
int Grey(COLORREF colour);

}  // namespace itemtest

#endif
