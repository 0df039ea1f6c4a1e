/*
 * views.h: the item's content views and their common interface.
 *
 * Each view owns one rectangular cell of the item: the date line, the time
 * from digit bitmaps, the Moon picture with its age and lit fraction, and
 * the rise/set bars of the second page. The item drives every view the
 * same way: construct with the item's context, Load once, Layout whenever
 * the item's size changes, Tick on every clock notification and Paint on
 * every paint of the item. A view reads what it needs of the item through
 * that context (ItemContext: the current instant, the astronomy, the
 * window, the memory device context, the two buffers, the selection, the
 * skin and how the Moon is turned) and draws only into the compose buffer, each part first
 * restored from the background buffer.
 *
 * Tick invalidates exactly the rectangles that changed (InvalidateRect on
 * the item window, no erase); Paint redraws the dirty parts (everything
 * when forced) and clears the marks. Both answer whether they did anything,
 * which the item itself never looks at.
 *
 * Everything here runs on the item window's thread.
 */
#ifndef SELENODIA_VIEWS_H
#define SELENODIA_VIEWS_H

#include <windows.h>

#include "astro.h"
#include "graphics.h"
#include "skin.h"

/* What the views read of their item: the item's canvas (window, selection,
 * memory device context, the two buffers) with the current instant, the
 * astronomy state and the skin values. The item owns it and outlives its
 * views. */
struct ItemContext : ItemCanvas {
  double now;        /* current instant, MJD in UT */
  AstroState astro;  /* observer and cached Sun and Moon results */
  SkinSettings skin;
  DWORD moonOrientation;  /* MoonOrientation as read: settings.h kMoonNorthUp, ... */

  /* `now` at `instant`, an observer at `latitude` and `longitude`
   * (degrees), no window, empty buffers, the skin's defaults and the Moon
   * north up. */
  ItemContext(double instant, double latitude, double longitude);
  ItemContext(const ItemContext&) = delete;
  ItemContext& operator=(const ItemContext&) = delete;
};

/* Abstract base of the four views. The virtual slots come in this order:
 * destructor, Load, Layout, Tick, Paint. */
class SkinView {
 public:
  /* Sets the geometry to 0. */
  explicit SkinView(ItemContext* owner);
  /* Releases what the view owns (its images; fonts are never held). The
   * item deletes views through the base. */
  virtual ~SkinView();

  /* Reads the view's skin values and files, measures its fonts and sets
   * `height` (and `width` where the view has a natural width). `heightHint`
   * is the proposed height of the rise/set page for the rise/set view and
   * 0 (ignored) for the others. Called once, right after construction. */
  virtual void Load(int heightHint) = 0;

  /* Places the cell inside `rect` (item coordinates): sets `x`, `y`, and
   * `width` where the view takes the rectangle's width. Alignments are
   * kAlignStart, kAlignCentre or kAlignEnd. */
  virtual void Layout(const RECT& rect, int hAlign, int vAlign) = 0;

  /* Compares what the view would show now with what it shows, marks the
   * changed parts dirty and invalidates exactly their rectangles; `force`
   * marks everything. True when anything was marked. */
  virtual bool Tick(bool force) = 0;

  /* Draws the dirty parts (everything when `force` is set) into the
   * owner's compose buffer and clears the marks. True when anything was
   * drawn. */
  virtual bool Paint(bool force) = 0;

  /* Left edge of a cell `width` wide aligned in `rect`: centred (rounding
   * toward zero), at the right edge, or at the left edge for any other
   * value. */
  LONG PlaceHorizontally(const RECT& rect, int alignment) const;
  /* Top edge of a cell `height` high aligned in `rect` likewise. */
  LONG PlaceVertically(const RECT& rect, int alignment) const;

  ItemContext* owner;
  LONG x;
  LONG y;
  LONG width;
  LONG height;

  SkinView(const SkinView&) = delete;
  SkinView& operator=(const SkinView&) = delete;
};

/* The date as text in the locale's long or short date, or a picture of
 * the skin's, in the Gregorian or the alternative calendar. The cell spans
 * the whole width of its rectangle; `hAlign` places the text inside. */
class DateView : public SkinView {
 public:
  explicit DateView(ItemContext* owner);

  /* Measures the date font: height = tmHeight + tmExternalLeading. */
  void Load(int heightHint) override;
  void Layout(const RECT& rect, int hAlign, int vAlign) override;
  /* Marks the cell when the local date differs from the one shown. */
  bool Tick(bool force) override;
  bool Paint(bool force) override;

  /* `shownDate` in the style of the skin's date type: the locale's long
   * date (0 and any unknown type), its short date (1), the skin's picture
   * (2) or the picture in the alternative calendar (3), an empty picture
   * passing none. The GetDateFormatW count, terminator included (0 when
   * it fails). */
  int FormatDate(WCHAR (&text)[256]) const;

  LONG internalLeading;  /* tmInternalLeading of the date font */
  LONG hAlign;
  bool dirty;
  SYSTEMTIME shownDate;  /* year, month, day of week, day; time fields 0 */
};

/* The time drawn from a strip of digit glyphs (0-9, blank, colon) with an
 * AM/PM marker pair in 12-hour mode, each glyph blended by coverage. Only
 * the glyph groups that changed are redrawn. */
class TimeView : public SkinView {
 public:
  explicit TimeView(ItemContext* owner);
  ~TimeView() override;

  /* Loads the digit strip (and the marker in 12-hour mode), reads the
   * locale's 12/24-hour and leading-zero choices. */
  void Load(int heightHint) override;
  void Layout(const RECT& rect, int hAlign, int vAlign) override;
  bool Tick(bool force) override;
  bool Paint(bool force) override;

  /* Digit and colon widths of a strip `stripWidth` pixels wide (10 : 5,
   * the digit widened by one when it would be less than twice the colon). */
  static void StripWidths(int stripWidth, LONG* digitWidth, LONG* colonWidth);

  LONG hourTensX;
  LONG hourUnitsX;
  LONG colonX;
  LONG minuteTensX;
  LONG minuteUnitsX;
  LONG markerX;
  LONG digitWidth;
  LONG colonWidth;
  LONG markerWidth;
  bool use24Hour;
  bool leadingZero;
  bool hoursDirty;
  bool minutesDirty;
  bool markerDirty;
  LONG hourTens;
  LONG hourUnits;
  LONG colonGlyph;  /* always 11 */
  LONG minuteTens;
  LONG minuteUnits;
  LONG isPm;
  DibImage digits;
  DibImage marker;
};

/* Index of the blank glyph (a suppressed leading zero) and of the colon in
 * the digit strip. */
constexpr int kBlankGlyph = 10;
constexpr int kColonGlyph = 11;

#include "moon_view.h"
#include "riseset_view.h"

#endif /* SELENODIA_VIEWS_H */
