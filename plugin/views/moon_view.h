/*
 * moon_view.h: the Moon picture with its phase, age and lit fraction.
 *
 * For now a view that loads nothing and measures 0 x 0.
 */
#ifndef SELENODIA_MOON_VIEW_H
#define SELENODIA_MOON_VIEW_H

#include "views.h"

class MoonView : public SkinView {
 public:
  explicit MoonView(TodayItem* owner);

  void Load(int heightHint) override;
  void Layout(const RECT& rect, int hAlign, int vAlign) override;
  bool Tick(bool force) override;
  bool Paint(bool force) override;
};

#endif /* SELENODIA_MOON_VIEW_H */
