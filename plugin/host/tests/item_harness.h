// Test and benchmark harness of the Today item: over the device and the
// Today screen stand-in of today_screen.h, a window for an item object of
// the test's own, and BMP files made pixel by pixel.
#ifndef SELENODIA_ITEM_HARNESS_H
#define SELENODIA_ITEM_HARNESS_H

#include <windows.h>
#include <todaycmn.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "today_screen.h"

struct TodayItem;

namespace itemtest {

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

/* A pixel of the device screen, 0x00BBGGRR. */
COLORREF ScreenPixel(int x, int y);

/* Grey (r = g = b) of a pixel, or -1 when the channels differ. */
int Grey(COLORREF colour);

}  // namespace itemtest

#endif
