/*
 * DeviceResolutionAware.h: the DRA helpers device code uses to draw alike
 * on screens of every dpi and orientation. Coordinates are designed for
 * 96 dpi; SCALEX/SCALEY turn them into pixels of the device screen (the
 * screen's LOGPIXELSX/LOGPIXELSY), UNSCALEX/UNSCALEY back. The HIDPI
 * macros are the rounding MulDiv of those helpers, for constant
 * expressions. The platform has no image lists, so ImageList_LoadImage is
 * not here.
 */
#ifndef SELENODIA_DEVICERESOLUTIONAWARE_H
#define SELENODIA_DEVICERESOLUTIONAWARE_H

#include "windows.h"

#define HIDPISIGN(x) (((x) < 0) ? -1 : 1)
#define HIDPIABS(x) (((x) < 0) ? -(x) : (x))
/* x * y / z rounded half away from zero. */
#define HIDPIMulDiv(x, y, z) ((((HIDPIABS(x) * (y)) + (HIDPIABS(z) / 2)) / (z)) * HIDPISIGN(x))

#if defined(__cplusplus) && !defined(RC_INVOKED)
namespace DRA {

enum DisplayMode { Landscape = -1, Square = 0, Portrait = 1 };

/* GetDeviceCaps of the screen. */
inline int GetScreenCaps(int index) {
  HDC dc = GetDC(NULL);
  int value = GetDeviceCaps(dc, index);
  ReleaseDC(NULL, dc);
  return value;
}

inline int LogPixelsX() { return GetScreenCaps(LOGPIXELSX); }
inline int LogPixelsY() { return GetScreenCaps(LOGPIXELSY); }

inline int SCALEX(int x) { return HIDPIMulDiv(x, LogPixelsX(), 96); }
inline int SCALEY(int y) { return HIDPIMulDiv(y, LogPixelsY(), 96); }
inline int UNSCALEX(int x) { return HIDPIMulDiv(x, 96, LogPixelsX()); }
inline int UNSCALEY(int y) { return HIDPIMulDiv(y, 96, LogPixelsY()); }

/* True on a screen of more than 96 dpi (a 192-dpi VGA screen, a 128-dpi
 * square one): there a bitmap drawn for 96 dpi is stretched. */
inline bool IsHighResolution() { return LogPixelsX() > 96; }

/* The screen's shape now (it changes with the orientation). */
inline DisplayMode GetDisplayMode() {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  return cx > cy ? Landscape : cx < cy ? Portrait : Square;
}

}  // namespace DRA
#endif

#endif /* SELENODIA_DEVICERESOLUTIONAWARE_H */
