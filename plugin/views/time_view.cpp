/*
 * time_view.cpp: the time drawn from digit glyphs. One strip holds the
 * digits 0-9, a blank glyph and the colon; in 12-hour mode a second image
 * holds the AM and PM markers side by side. Glyphs are blended by coverage
 * over the background, so a strip drawn white on black gives smooth digits.
 * Only the glyph groups that changed (hours, minutes, marker) are redrawn;
 * the colon only with force.
 */
#include "views.h"

namespace {

/* The strip's proportion: eleven digit-wide glyphs (0-9 and the blank)
 * of ten units each and a colon of five, 115 units in all. */
constexpr int kStripUnits = 115;
constexpr int kDigitUnits = 10;
constexpr int kDigitGlyphs = 11;

/* The time view's minimum cell height. */
constexpr LONG kMinimumHeight = 32;

/* The locale's indicator `type` begins with "1". */
bool LocaleFlag(LCTYPE type) {
  // A failed query returns 0 and so reads as a flag that is off, which Load takes as 12-hour mode
  // or no leading zero.
  WCHAR value[64] = {};
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, value, 64) > 0 && value[0] == TEXT('1');
}

}  // namespace

// The digit width is rounded down and the colon takes whatever is left, so eleven digit cells plus
// the colon add up to exactly the strip's width. A strip of 115 gives 10 and 5.
void TimeView::StripWidths(int stripWidth, LONG* digit, LONG* colon) {
  *digit = stripWidth * kDigitUnits / kStripUnits;
  *colon = stripWidth - kDigitGlyphs * *digit;
  // Rounding down can cost each of the eleven cells part of a pixel, and all of it lands in the
  // colon. A colon wider than half a digit therefore gives one pixel back to every cell: 100 first
  // gives 8 and 12, then 9 and 1.
  if (*digit < 2 * *colon) {
    *digit += 1;
    *colon = stripWidth - kDigitGlyphs * *digit;
  }
}

TimeView::TimeView(ItemContext* owner)
    : SkinView(owner),
      hourTensX(0),
      hourUnitsX(0),
      colonX(0),
      minuteTensX(0),
      minuteUnitsX(0),
      markerX(0),
      digitWidth(0),
      colonWidth(0),
      markerWidth(0),
      use24Hour(true),
      leadingZero(false),
      hoursDirty(false),
      minutesDirty(false),
      markerDirty(false),
      hourTens(0),
      hourUnits(0),
      colonGlyph(kColonGlyph),
      minuteTens(0),
      minuteUnits(0),
      isPm(0) {}

TimeView::~TimeView() {
  digits.Release();
  marker.Release();
}

// Must run before Layout, which needs the glyph widths, the height and the hour mode set here.
void TimeView::Load(int /*heightHint*/) {
  const SkinSettings& skin = owner->skin;
  digits.LoadBitmapFile(skin.timeDigitFile.c_str());
  const int stripWidth = digits.Width();
  if (stripWidth > 0) {
    StripWidths(stripWidth, &digitWidth, &colonWidth);
  } else {
    digitWidth = 0;
    colonWidth = 0;
  }
  // A lower strip still gets the full minimum cell. Glyphs are drawn from the top, so a strip of
  // 20 rows leaves the last 12 showing background.
  height = digits.Height() >= kMinimumHeight ? digits.Height() : kMinimumHeight;
  use24Hour = LocaleFlag(LOCALE_ITIME);
  // 0 turns the leading zero off, 2 asks the locale, and any other value turns it on.
  if (skin.timeLeadingZero == 0) {
    leadingZero = false;
  } else if (skin.timeLeadingZero == 2) {
    leadingZero = LocaleFlag(LOCALE_ITLZERO);
  } else {
    leadingZero = true;
  }
  if (!use24Hour) {
    marker.LoadBitmapFile(skin.timeMarkerFile.c_str());
    // The left half is AM and the right half PM; Paint picks one with isPm * markerWidth.
    markerWidth = marker.Width() / 2;
  }
}

void TimeView::Layout(const RECT& rect, int hAlign, int vAlign) {
  const LONG ds = owner->skin.timeDigitSpacing;
  const LONG ms = owner->skin.timeMarkerSpacing;
  // Four digit spacings are counted because the five glyphs have four gaps between them. With
  // digits of 10, a colon of 5, no digit spacing, a marker of 12 and marker spacing 3, the width
  // is 60 and the marker starts at offset 48.
  width = colonWidth + 4 * (digitWidth + ds);
  if (!use24Hour) width += markerWidth + ms;
  // The width has to be final here, since centred and end alignment subtract it.
  x = PlaceHorizontally(rect, hAlign);
  y = PlaceVertically(rect, vAlign);
  hourTensX = x;
  hourUnitsX = x + digitWidth + ds;
  colonX = x + 2 * (digitWidth + ds);
  minuteTensX = colonX + colonWidth + ds;
  minuteUnitsX = minuteTensX + digitWidth + ds;
  if (!use24Hour) markerX = minuteUnitsX + digitWidth + ms;
}

bool TimeView::Tick(bool force) {
  const SYSTEMTIME local = LocalTimeOf(owner->now);
  LONG h = local.wHour;
  const LONG m = local.wMinute;
  if (!use24Hour) {
    // Taken from the 24-hour value, before the folding below loses the half of the day. Hour 0
    // becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
    const LONG pm = h >= 12 ? 1 : 0;
    if (pm != isPm) {
      isPm = pm;
      markerDirty = true;
    }
    if (h > 12) h -= 12;
    if (h == 0) h = 12;
  }
  LONG tens = h / 10;
  if (tens == 0 && !leadingZero) tens = kBlankGlyph;
  const LONG units = h % 10;
  // Both hour digits share one flag, so a change in either redraws the pair; the minutes work the
  // same way.
  if (tens != hourTens || force) {
    hourTens = tens;
    hoursDirty = true;
  }
  if (units != hourUnits || force) {
    hourUnits = units;
    hoursDirty = true;
  }
  if (m / 10 != minuteTens || force) {
    minuteTens = m / 10;
    minutesDirty = true;
  }
  if (m % 10 != minuteUnits || force) {
    minuteUnits = m % 10;
    minutesDirty = true;
  }

  const HWND window = owner->window;
  // The flags stay set until Paint clears them, so a change not yet painted is invalidated again
  // by the next tick.
  if (hoursDirty) {
    const RECT cell = {hourTensX, y, hourUnitsX + digitWidth, y + height};
    InvalidateRect(window, &cell, FALSE);
  }
  if (minutesDirty) {
    const RECT cell = {minuteTensX, y, minuteUnitsX + digitWidth, y + height};
    InvalidateRect(window, &cell, FALSE);
  }
  if (markerDirty) {
    const RECT cell = {markerX, y + height - marker.Height() - 1, markerX + markerWidth, y + height};
    InvalidateRect(window, &cell, FALSE);
  }
  if (force) {
    const RECT cell = {colonX, y, colonX + colonWidth, y + height};
    InvalidateRect(window, &cell, FALSE);
  }
  return force || hoursDirty || minutesDirty || markerDirty;
}

bool TimeView::Paint(bool force) {
  DibImage& compose = owner->composeBuffer;
  const DibImage& background = owner->backgroundBuffer;
  bool drew = false;
  if (force) {
    // The background is restored first because blending adds to what is there, and the previous
    // glyph would otherwise show through.
    Copy(compose, colonX, y, colonWidth, height, background, colonX, y);
    BlendCoverage(compose, colonX, y, colonWidth, height, digits, kColonGlyph * digitWidth, 0);
    drew = true;
  }
  if (hoursDirty || force) {
    Copy(compose, hourTensX, y, hourUnitsX + digitWidth - hourTensX, height, background, hourTensX, y);
    BlendCoverage(compose, hourTensX, y, digitWidth, height, digits, hourTens * digitWidth, 0);
    BlendCoverage(compose, hourUnitsX, y, digitWidth, height, digits, hourUnits * digitWidth, 0);
    hoursDirty = false;
    drew = true;
  }
  if (minutesDirty || force) {
    Copy(compose, minuteTensX, y, minuteUnitsX + digitWidth - minuteTensX, height, background,
         minuteTensX, y);
    BlendCoverage(compose, minuteTensX, y, digitWidth, height, digits, minuteTens * digitWidth, 0);
    BlendCoverage(compose, minuteUnitsX, y, digitWidth, height, digits, minuteUnits * digitWidth, 0);
    minutesDirty = false;
    drew = true;
  }
  if (markerDirty || force) {
    const LONG markerHeight = marker.Height();
    // Leaves one free row under the marker: in a cell of 32, a marker of 10 covers rows 21 to 30.
    const LONG top = y + height - markerHeight - 1;
    Copy(compose, markerX, top, markerWidth, markerHeight, background, markerX, top);
    BlendCoverage(compose, markerX, top, markerWidth, markerHeight, marker, isPm * markerWidth, 0);
    markerDirty = false;
    drew = true;
  }
  return drew;
}
