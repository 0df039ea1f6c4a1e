// A view of any of the four kinds whose slots only record their calls, with
// the size a test gives it: for checking what the item asks of its views.
#ifndef SELENODIA_RECORDING_VIEW_H
#define SELENODIA_RECORDING_VIEW_H

#include <vector>

#include "views.h"

namespace itemtest {

struct LayoutCall {
  RECT rect;
  int hAlign;
  int vAlign;
};

template <typename View>
class Recording : public View {
 public:
  Recording(ItemContext* owner, LONG width, LONG height) : View(owner) {
    this->width = width;
    this->height = height;
  }

  void Load(int heightHint) override { loads.push_back(heightHint); }
  void Layout(const RECT& rect, int hAlign, int vAlign) override {
    layouts.push_back({rect, hAlign, vAlign});
    this->x = this->PlaceHorizontally(rect, hAlign);
    this->y = this->PlaceVertically(rect, vAlign);
  }
  bool Tick(bool force) override {
    ticks.push_back(force);
    return force;
  }
  bool Paint(bool force) override {
    paints.push_back(force);
    return force;
  }

  std::vector<int> loads;
  std::vector<LayoutCall> layouts;
  std::vector<bool> ticks;
  std::vector<bool> paints;
};

}  // namespace itemtest

#endif
