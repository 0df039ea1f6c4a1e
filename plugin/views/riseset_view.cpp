/*
 * riseset_view.cpp: the rise/set view; for now it loads nothing, measures
 * 0 x 0 and draws nothing.
 */
#include "riseset_view.h"

RiseSetView::RiseSetView(TodayItem* owner) : SkinView(owner) {}

void RiseSetView::Load(int /*heightHint*/) {}

void RiseSetView::Layout(const RECT& rect, int hAlign, int vAlign) {
  x = PlaceHorizontally(rect, hAlign);
  y = PlaceVertically(rect, vAlign);
}

bool RiseSetView::Tick(bool /*force*/) { return false; }

bool RiseSetView::Paint(bool /*force*/) { return false; }
