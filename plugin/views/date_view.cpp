/*
 * date_view.cpp: the date line. The text is the locale's long or short
 * date, or the skin's picture in the Gregorian or the alternative calendar,
 * drawn in one font across the whole cell and redrawn only when the local
 * date changes (or when forced).
 */
#include "views.h"

namespace {

/* The date font, selected into the owner's memoryDc; *previous gets the
 * font it replaced. */
HFONT SelectDateFont(const DateView* view, HGDIOBJ* previous) {
  HDC dc = view->owner->memoryDc;
  // The size is negated because a negative height asks for character height, without internal
  // leading. Load and Paint both come through here, so the measured line and the drawn text use
  // the same font.
  HFONT font = CreateViewFont(dc, -view->owner->skin.dateFontSize, 0);
  *previous = SelectObject(dc, font);
  return font;
}

// The old font goes back first, since GDI does not delete a font that is still selected into a
// device context.
void UnselectFont(HDC dc, HFONT font, HGDIOBJ previous) {
  SelectObject(dc, previous);
  DeleteObject(font);
}

}  // namespace

DateView::DateView(ItemContext* owner)
    : SkinView(owner), internalLeading(0), hAlign(0), dirty(false), shownDate() {}

void DateView::Load(int /*heightHint*/) {
  HGDIOBJ previous = NULL;
  HFONT font = SelectDateFont(this, &previous);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(owner->memoryDc, &metrics);
  // External leading is part of the cell height. The internal leading is kept apart so that the
  // item's layout can take it off the padding above the date.
  height = metrics.tmHeight + metrics.tmExternalLeading;
  internalLeading = metrics.tmInternalLeading;
  UnselectFont(owner->memoryDc, font, previous);
}

// The cell takes the full width of the rectangle. The horizontal alignment is therefore only
// stored here and applied to the text in Paint.
void DateView::Layout(const RECT& rect, int horizontal, int vertical) {
  width = rect.right - rect.left;
  hAlign = horizontal;
  x = rect.left;
  y = PlaceVertically(rect, vertical);
}

bool DateView::Tick(bool force) {
  SYSTEMTIME local = LocalTimeOf(owner->now);
  // The date starts as all zeros, which no real local date equals, so the first tick passes even
  // without force.
  if (!force && local.wYear == shownDate.wYear && local.wMonth == shownDate.wMonth &&
      local.wDay == shownDate.wDay) {
    return false;
  }
  local.wHour = 0;
  local.wMinute = 0;
  local.wSecond = 0;
  local.wMilliseconds = 0;
  shownDate = local;
  dirty = true;
  const RECT cell = {x, y, x + width, y + height};
  InvalidateRect(owner->window, &cell, FALSE);
  return true;
}

int DateView::FormatDate(WCHAR (&text)[256]) const {
  const SkinSettings& skin = owner->skin;
  DWORD flags = DATE_LONGDATE;
  const WCHAR* picture = NULL;
  const WCHAR* skinPicture = skin.dateFormat.empty() ? NULL : skin.dateFormat.c_str();
  switch (skin.dateType) {
    case kDateShort:
      flags = DATE_SHORTDATE;
      break;
    case kDatePicture:
      flags = 0;
      picture = skinPicture;
      break;
    case kDateAltPicture:
      flags = DATE_USE_ALT_CALENDAR;
      picture = skinPicture;
      break;
    case kDateLong:
    default:
      break;
  }
  // The result counts the terminating null and is 0 on failure. A NULL picture with flags 0 gives
  // the locale's short date, which is what an empty skin format falls back to.
  return GetDateFormatW(LOCALE_USER_DEFAULT, flags, &shownDate, picture, text, 256);
}

bool DateView::Paint(bool force) {
  if (!force && !dirty) return false;
  const SkinSettings& skin = owner->skin;
  HDC dc = owner->memoryDc;
  HGDIOBJ previous = NULL;
  HFONT font = SelectDateFont(this, &previous);
  // The text is drawn with a transparent background, so the old text has to be covered first.
  Copy(owner->composeBuffer, x, y, width, height, owner->backgroundBuffer, x, y);

  WCHAR text[256];
  const int length = FormatDate(text);
  // A length of 1 is an empty text and 0 a failure. Both leave the line blank, with the background
  // already restored.
  if (length > 1) {
    SetTextColor(dc, ViewTextColor(owner->window, owner->selected != 0, skin.dateUseThemeColor,
                                   skin.dateNormalColor, skin.dateHighlightColor));
    SetBkMode(dc, TRANSPARENT);
    LONG referenceX = x;
    if (hAlign == kAlignCentre) {
      SetTextAlign(dc, TA_CENTER);
      referenceX = x + width / 2;
    } else if (hAlign == kAlignEnd) {
      SetTextAlign(dc, TA_RIGHT);
      referenceX = x + width - 1;
    } else {
      SetTextAlign(dc, TA_LEFT);
    }
    const RECT cell = {x, y, x + width, y + height};
    // The count leaves out the terminating null that FormatDate includes.
    ExtTextOutW(dc, referenceX, y, ETO_CLIPPED, &cell, text, static_cast<UINT>(length - 1), NULL);
  }
  dirty = false;
  UnselectFont(dc, font, previous);
  return true;
}
