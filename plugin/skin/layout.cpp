/*
 * layout.cpp: the item's layout. The item is a column inside the skin's
 * panel margins and paddings: an optional date line across the content
 * width, then a row of the moon picture on the left and the time (or the
 * rise/set bars, in the same place) to its right. The layout turns the
 * skin values and the views' measured sizes into the item's height, the
 * two buffers and one rectangle per view.
 */
#include "today_item.h"
#include "views.h"

namespace {

/* The narrowest width that extra margins leave to the date line and the
 * time area. */
constexpr LONG kMinimumWidth = 8;

/* An extra margin cut so that at least kMinimumWidth pixels remain of
 * `available`, and never below 0. */
LONG CutMargin(LONG margin, LONG available) {
  const LONG most = available - kMinimumWidth;
  const LONG cut = margin < most ? margin : most;
  return cut > 0 ? cut : 0;
}

}  // namespace

void TodayItem::GetItemRect(RECT* rect) const {
  GetClientRect(window, rect);
  RECT parent = {};
  GetClientRect(GetParent(window), &parent);
  rect->right = parent.right;
}

bool TodayItem::FitWidthToParent() {
  RECT parent = {};
  RECT own = {};
  GetClientRect(GetParent(window), &parent);
  GetClientRect(window, &own);
  if (parent.right == own.right) return false;
  SetWindowPos(window, NULL, 0, 0, parent.right, own.bottom, SWP_NOZORDER | SWP_NOMOVE);
  return true;
}

void TodayItem::LayoutItem() {
  if (!memoryDc) return;

  const LONG leftInset = skin.panelLeftMargin + skin.panelLeftPadding;
  const LONG rightInset = skin.panelRightMargin + skin.panelRightPadding;
  LONG topPadding = skin.panelTopPadding - (dateView ? dateView->internalLeading : 0);
  if (topPadding < 0) topPadding = 0;
  const LONG topInset = skin.panelTopMargin + topPadding;
  const LONG bottomInset = skin.panelBottomMargin + skin.panelBottomPadding;
  const LONG gap = ScreenItemPixels().y2;

  RECT itemRect = {};
  GetItemRect(&itemRect);
  const LONG width = itemRect.right;
  const LONG dateBlock = dateView ? dateView->height + gap : 0;
  LONG rowHeight = timeView ? timeView->height : 0;
  if (moonView && moonView->height > rowHeight) rowHeight = moonView->height;
  if (riseSetView && riseSetView->height > rowHeight) rowHeight = riseSetView->height;
  const LONG height = topInset + bottomInset + dateBlock + rowHeight;

  if (width != cachedWidth || height != cachedHeight) {
    cachedWidth = width;
    cachedHeight = height;
    const int depth = GetDeviceCaps(memoryDc, BITSPIXEL) > 16 ? 24 : 16;
    backgroundBuffer.Create(width, height, depth, 0, NULL, NULL);
    SelectObject(memoryDc, originalBitmap);
    composeBuffer.Create(width, height, depth, kDibSurface, NULL, NULL);
    if (composeBuffer.bitmap) SelectObject(memoryDc, composeBuffer.bitmap);

    RECT content = {leftInset, topInset, width - rightInset, height - bottomInset};
    const bool landscape = GetSystemMetrics(SM_CYSCREEN) < GetSystemMetrics(SM_CXSCREEN);

    if (dateView) {
      const LONG m = landscape ? skin.dateLeftMarginL : skin.dateLeftMarginP;
      const LONG n = landscape ? skin.dateRightMarginL : skin.dateRightMarginP;
      const LONG left = content.left + CutMargin(m, content.right - content.left);
      const LONG right = content.right - CutMargin(n, content.right - left);
      const RECT dateRect = {left, content.top, right, content.bottom};
      dateView->Layout(dateRect, static_cast<int>(landscape ? skin.dateHAlignL : skin.dateHAlignP),
                       kAlignStart);
      content.top += dateView->height + gap;
    }

    if (moonView) moonView->Layout(content, kAlignStart, static_cast<int>(skin.moonVAlign));

    const LONG start = content.left + (moonView ? moonView->width : 0);
    const LONG m = landscape ? skin.timeLeftMarginL : skin.timeLeftMarginP;
    const LONG n = landscape ? skin.timeRightMarginL : skin.timeRightMarginP;
    const LONG timeLeft = start + CutMargin(m, content.right - start);
    const LONG timeRight = content.right - CutMargin(n, content.right - timeLeft);
    const RECT timeRect = {timeLeft, content.top, timeRight, content.bottom};
    if (timeView) {
      timeView->Layout(timeRect, static_cast<int>(landscape ? skin.timeHAlignL : skin.timeHAlignP),
                       static_cast<int>(skin.timeVAlign));
    }
    if (riseSetView) riseSetView->Layout(timeRect, kAlignStart, static_cast<int>(skin.moonVAlign));
    TickItem(true);
  }

  backgroundDirty = 1;
  InvalidateRect(window, NULL, FALSE);
}
