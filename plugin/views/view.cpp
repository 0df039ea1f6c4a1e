/*
 * view.cpp: the views' context and common base: construction and the
 * placement of a cell inside a rectangle.
 */
#include "views.h"

#include "settings.h"

ItemContext::ItemContext(double instant, double latitude, double longitude)
    : now(instant), astro(latitude, longitude), moonOrientation(kMoonNorthUp) {}

SkinView::SkinView(ItemContext* owner) : owner(owner), x(0), y(0), width(0), height(0) {}

SkinView::~SkinView() {}

LONG SkinView::PlaceHorizontally(const RECT& rect, int alignment) const {
  if (alignment == kAlignCentre) return (rect.left + rect.right - width) / 2;
  if (alignment == kAlignEnd) return rect.right - width;
  return rect.left;
}

LONG SkinView::PlaceVertically(const RECT& rect, int alignment) const {
  if (alignment == kAlignCentre) return (rect.top + rect.bottom - height) / 2;
  if (alignment == kAlignEnd) return rect.bottom - height;
  return rect.top;
}
