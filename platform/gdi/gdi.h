/*
 * gdi/gdi.h: what the rest of the platform needs from the GDI stand-in.
 *
 * The window manager gets device contexts for the screen here: GetDC and
 * BeginPaint make one with the window's screen position as origin and its
 * visible part as clipping rectangle, ReleaseDC and EndPaint delete it. The
 * shell takes the system font's pixel height from here. Tests and the soak
 * test read the live object counts; tests may point the device's faces at
 * other font files.
 *
 * All GDI state is guarded by one process-wide lock; these calls may be
 * made from any thread.
 */
#ifndef SELENODIA_GDI_GDI_H
#define SELENODIA_GDI_GDI_H

#include <windows.h>

namespace selenodia::gdi {

/* A device context drawing onto the screen surface, with logical (0,0) at
 * `origin` (screen coordinates) and everything clipped to `clip` (screen
 * coordinates; further limited to the screen). Its attributes start as a
 * new context's: black pen, white brush, system font, black text on white,
 * opaque background, TA_LEFT | TA_TOP. Counted as a DC until
 * DeleteScreenDC. */
HDC CreateScreenDC(POINT origin, const RECT& clip);

/* Deletes a context made by CreateScreenDC; anything else is ignored. */
void DeleteScreenDC(HDC hdc);

/* Moves an existing screen context (a window moved while painting); false
 * for anything but a screen context. */
bool SetScreenDCGeometry(HDC hdc, POINT origin, const RECT& clip);

/* The character height in pixels of the system font: the user's text size
 * (9 points unless the device says otherwise) at the screen's dpi, rounded
 * (12 at 96 dpi, 24 at 192 dpi for 9 points). */
int SystemFontPixelHeight();

/* The device's faces that are drawn from fixed font files (faces.cpp
 * says which and why). */
enum class DeviceFace { Tahoma, TahomaBold, JapaneseProportional, JapaneseFixed };

/* Draws `face` from the font file at `path` from now on (null: the
 * built-in file again) and forgets every realised font. A file that cannot
 * be opened falls back to fontconfig's match, said once on standard error.
 * Lets a test stand for a machine without a font package. */
void SetDeviceFaceFile(DeviceFace face, const char* path);

/* A solid brush owned by the system, like a stock object: not counted,
 * left alone by DeleteObject, the same handle for the same colour. */
HBRUSH SystemBrush(COLORREF color);

/* Live objects by kind; stock objects are not counted. */
struct ObjectCounts {
  int dcs = 0;
  int bitmaps = 0;
  int pens = 0;
  int brushes = 0;
  int fonts = 0;
  int Total() const { return dcs + bitmaps + pens + brushes + fonts; }
};
ObjectCounts LiveObjectCounts();

}  // namespace selenodia::gdi

#endif
