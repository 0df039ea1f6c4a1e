/*
 * riseset_view.h: the second page's rise and set bars of the Sun and the
 * Moon for the next days.
 *
 * For now a view that loads nothing and measures 0 x 0.
 */
#ifndef SELENODIA_RISESET_VIEW_H
#define SELENODIA_RISESET_VIEW_H

#include "views.h"

class RiseSetView : public SkinView {
 public:
  explicit RiseSetView(TodayItem* owner);

  void Load(int heightHint) override;
  void Layout(const RECT& rect, int hAlign, int vAlign) override;
  bool Tick(bool force) override;
  bool Paint(bool force) override;
};

#endif /* SELENODIA_RISESET_VIEW_H */
