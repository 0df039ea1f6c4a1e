/*
 * metrics.cpp: the shell's user interface metrics. The system font is the
 * user's text size (the device's "fontsize", 9 points by default) at the
 * screen's dpi, as the GDI makes it; the percentage is of the standard
 * 9 points.
 */
#include <aygshell.h>

#include "gdi/gdi.h"
#include "selenodia/screen.h"

SELENODIA_API HRESULT WINAPI SHGetUIMetrics(SHUIMETRIC metric, PVOID buffer, DWORD size, DWORD* required) {
  DWORD value;
  switch (metric) {
    case SHUIM_FONTSIZE_POINT: value = static_cast<DWORD>(selenodia::screen::FontPoints()); break;
    case SHUIM_FONTSIZE_PIXEL: value = static_cast<DWORD>(selenodia::gdi::SystemFontPixelHeight()); break;
    case SHUIM_FONTSIZE_PERCENTAGE:
      value = static_cast<DWORD>((selenodia::screen::FontPoints() * 200 + 9) / 18);
      break;
    default: return E_INVALIDARG;
  }
  if (required) *required = sizeof(DWORD);
  if (!buffer) return E_INVALIDARG;
  if (size < sizeof(DWORD)) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  *static_cast<DWORD*>(buffer) = value;
  return S_OK;
}
