/*
 * fonts.cpp: the fonts and text colours of the item's views. Fonts start
 * from the system font's description and take their height from the skin
 * (points at the display's vertical dpi) or the user's interface font size;
 * colours come from the Today screen's theme or the skin's own pair.
 */
#include <aygshell.h>
#include <todaycmn.h>

#include "graphics.h"

HFONT CreateViewFont(HDC dc, LONG points, LONG weight) {
  LONG height = 0;
  if (points != 0) height = MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  return CreateFontWithHeight(dc, height, weight);
}

HFONT CreateFontWithHeight(HDC dc, LONG height, LONG weight) {
  LOGFONTW font = {};
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof(font), &font);
  if (height != 0) {
    font.lfHeight = height;
  } else {
    DWORD pixels = 0;
    if (FAILED(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &pixels, sizeof(pixels), NULL))) {
      pixels = static_cast<DWORD>(MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72));
    }
    font.lfHeight = -static_cast<LONG>(pixels);
  }
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfWeight = weight;
  static const BYTE qualities[] = {CLEARTYPE_COMPAT_QUALITY, CLEARTYPE_QUALITY,
                                   ANTIALIASED_QUALITY, DRAFT_QUALITY, DEFAULT_QUALITY};
  for (BYTE quality : qualities) {
    font.lfQuality = quality;
    HFONT made = CreateFontIndirectW(&font);
    if (made) return made;
  }
  return NULL;
}

COLORREF ViewTextColor(HWND itemWindow, bool selected, bool useTheme, COLORREF normal,
                       COLORREF highlight) {
  if (useTheme) {
    const WPARAM which = selected ? TODAYCOLOR_HIGHLIGHTEDTEXT : TODAYCOLOR_TEXT;
    return static_cast<COLORREF>(SendMessageW(GetParent(itemWindow), TODAYM_GETCOLOR, which, 0));
  }
  return selected ? highlight : normal;
}
