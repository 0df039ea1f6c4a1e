/*
 * layout.cpp: the item's layout. The item is a column inside the skin's
 * panel margins and paddings: an optional date line across the content
 * width, then a row of the moon picture on the left and the time (or the
 * rise/set bars, in the same place) to its right. The layout turns the
 * skin values and the views' measured sizes into the item's height and one
 * rectangle per view; the item makes its buffers and places its views from
 * the result.
 */
#include "skin.h"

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

void GetItemRect(HWND window, RECT* rect) {
  GetClientRect(window, rect);
  RECT parent = {};
  GetClientRect(GetParent(window), &parent);
  rect->right = parent.right;
}

bool FitWidthToParent(HWND window) {
  RECT parent = {};
  RECT own = {};
  GetClientRect(GetParent(window), &parent);
  GetClientRect(window, &own);
  if (parent.right == own.right) return false;
  SetWindowPos(window, NULL, 0, 0, parent.right, own.bottom, SWP_NOZORDER | SWP_NOMOVE);
  return true;
}

ItemLayout LayoutItem(const SkinSettings& skin, const ItemViewSizes& views, LONG width, bool landscape) {
  const LONG leftInset = skin.panelLeftMargin + skin.panelLeftPadding;
  const LONG rightInset = skin.panelRightMargin + skin.panelRightPadding;
  LONG topPadding = skin.panelTopPadding - (views.hasDate ? views.dateInternalLeading : 0);
  if (topPadding < 0) topPadding = 0;
  const LONG topInset = skin.panelTopMargin + topPadding;
  const LONG bottomInset = skin.panelBottomMargin + skin.panelBottomPadding;
  const LONG gap = ScreenItemPixels().y2;

  const LONG dateBlock = views.hasDate ? views.dateHeight + gap : 0;
  LONG rowHeight = views.timeHeight;
  if (views.moonHeight > rowHeight) rowHeight = views.moonHeight;
  if (views.riseSetHeight > rowHeight) rowHeight = views.riseSetHeight;

  ItemLayout layout = {};
  layout.height = topInset + bottomInset + dateBlock + rowHeight;
  RECT content = {leftInset, topInset, width - rightInset, layout.height - bottomInset};

  if (views.hasDate) {
    const LONG m = landscape ? skin.dateLeftMarginL : skin.dateLeftMarginP;
    const LONG n = landscape ? skin.dateRightMarginL : skin.dateRightMarginP;
    const LONG left = content.left + CutMargin(m, content.right - content.left);
    const LONG right = content.right - CutMargin(n, content.right - left);
    layout.date = {{left, content.top, right, content.bottom},
                   static_cast<int>(landscape ? skin.dateHAlignL : skin.dateHAlignP), kAlignStart};
    content.top += views.dateHeight + gap;
  }

  layout.moon = {content, kAlignStart, static_cast<int>(skin.moonVAlign)};

  const LONG start = content.left + views.moonWidth;
  const LONG m = landscape ? skin.timeLeftMarginL : skin.timeLeftMarginP;
  const LONG n = landscape ? skin.timeRightMarginL : skin.timeRightMarginP;
  const LONG timeLeft = start + CutMargin(m, content.right - start);
  const LONG timeRight = content.right - CutMargin(n, content.right - timeLeft);
  const RECT timeRect = {timeLeft, content.top, timeRight, content.bottom};
  layout.time = {timeRect, static_cast<int>(landscape ? skin.timeHAlignL : skin.timeHAlignP),
                 static_cast<int>(skin.timeVAlign)};
  layout.riseSet = {timeRect, kAlignStart, static_cast<int>(skin.moonVAlign)};
  return layout;
}
