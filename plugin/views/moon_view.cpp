/*
 * moon_view.cpp: the Moon view; for now it loads nothing, measures 0 x 0
 * and draws nothing.
 */
#include "moon_view.h"

MoonView::MoonView(TodayItem* owner) : SkinView(owner) {}

void MoonView::Load(int /*heightHint*/) {}

void MoonView::Layout(const RECT& rect, int hAlign, int vAlign) {
  x = PlaceHorizontally(rect, hAlign);
  y = PlaceVertically(rect, vAlign);
}

bool MoonView::Tick(bool /*force*/) { return false; }

bool MoonView::Paint(bool /*force*/) { return false; }
