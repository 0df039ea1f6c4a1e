/*
 * riseset_view.h: the second page's rise and set bars of the Sun and the
 * Moon for the next days.
 *
 * Two rows, the Sun above the Moon, each an icon followed by one bar per
 * local day (one to five, as many as fit, today first). A bar spans the
 * local day from midnight to midnight: dark while the body is below the
 * horizon, light while it is up, with the local times of rising and
 * setting ("%02d:%02d") standing on the bar where the light part begins
 * and ends. The events of five days are cached; when the date moves on by
 * whole days the cache moves with it and only the new days are searched,
 * while a move backwards, more than four days, a new time zone bias or a
 * forced tick searches all five again.
 */
#ifndef SELENODIA_RISESET_VIEW_H
#define SELENODIA_RISESET_VIEW_H

#include "astro.h"
#include "views.h"

/* Days the view caches and may draw. */
constexpr int kRiseSetDays = 5;

/* One cached local day: the UT instant of its local midnight and the four
 * searches of that day. A record never searched is not found, instant 0. */
struct DayEvents {
  double dayStart;
  SkyEvent sunRise;
  SkyEvent sunSet;
  SkyEvent moonRise;
  SkyEvent moonSet;

  /* Records of their body and kind, not found, instant 0.0; dayStart 0. */
  DayEvents();
};

class RiseSetView : public SkinView {
 public:
  explicit RiseSetView(ItemContext* owner);
  ~RiseSetView() override;

  /* Loads the icon strip and fits gap, bars and the label font to the
   * proposed page height `heightHint`; the cell takes the height of its
   * content. */
  void Load(int heightHint) override;
  /* Takes the rectangle's width, fits one to five day columns into it and
   * shrinks the cell to them. */
  void Layout(const RECT& rect, int hAlign, int vAlign) override;
  /* Follows the local date and the time zone bias; moves or refills the
   * cache and invalidates the whole cell when either changed (or when
   * forced). */
  bool Tick(bool force) override;
  /* Redraws the whole cell: icons, bars, fills and labels. */
  bool Paint(bool force) override;

  bool dirty;
  LONG shownBias;
  SYSTEMTIME shownDate;  /* local date of the last recomputation; time fields 0 */
  DayEvents days[kRiseSetDays];
  DibImage icons;
  LONG iconSize;
  LONG textHeight;
  LONG labelWidth;
  LONG barHeight;
  LONG sunBarBottom;
  LONG moonBarBottom;
  LONG columnCount;
  LONG columnWidth;

 private:
  void SearchDay(DayEvents* day, double dayStart) const;
  void DrawBar(const RECT& bar, HPEN pen, HBRUSH dark, HBRUSH light, COLORREF text, Body body,
               const DayEvents& day) const;
};

/* The day columns of a cell `width` wide: as many as leave each room for
 * two and a half labels `labelWidth` wide (1 to 5), with the icon of
 * `iconSize` and a spacing of `spacing` before the first bar and `pitchGap`
 * between bars; the cell then shrinks to the columns. */
struct RiseSetColumns {
  LONG count;
  LONG columnWidth;
  LONG cellWidth;
};
RiseSetColumns FitRiseSetColumns(LONG width, LONG iconSize, LONG labelWidth, LONG spacing, LONG pitchGap);

/* Centres of one or two labels `labelWidth` wide over a bar from `left` to
 * `right`: each is kept between left + labelWidth / 2 and right -
 * labelWidth / 2; two labels closer than labelWidth + `gap` are pushed
 * apart, the first left by half the overlap, the second right by what is
 * still missing, then the first left by half of what remains (labels near
 * the ends may still overlap). `second` is null for one label. */
void PlaceRiseSetLabels(LONG left, LONG right, LONG labelWidth, LONG gap, LONG* first, LONG* second);

#endif /* SELENODIA_RISESET_VIEW_H */
