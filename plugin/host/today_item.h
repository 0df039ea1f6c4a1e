/*
 * today_item.h: the Today item object and the state of the item's module.
 *
 * TodayItem holds everything the item shows: the views' context (the
 * current instant and the astronomy state, the item window, the selection,
 * the memory device context with its two item-sized buffers, the skin
 * values), the size of the last layout, the paint flags and the four views.
 * The library keeps one of them for its whole life; the window procedure
 * calls the operations below, each of which runs on the item window's
 * thread.
 *
 * A rebuild releases the views and buffers, loads the skin, creates and
 * loads the views and lays the item out; the layout (LayoutItem of the
 * skin) computes the height reported to the Today screen, and when the size
 * changed the item recreates the buffers, places the views and ticks them
 * all with force. A clock tick moves the astronomy at most once per UT
 * minute and ticks the views, which invalidate only what changed; a paint
 * (PaintItem of the graphics) rebuilds the background when it is marked
 * dirty, lets each view redraw its dirty parts and copies the invalid
 * rectangle to the window.
 */
#ifndef SELENODIA_TODAY_ITEM_H
#define SELENODIA_TODAY_ITEM_H

#include <windows.h>
#include <todaycmn.h>

#include "settings.h"
#include "views.h"

/* The context the views read (ItemContext: `now`, `astro`, `window`, null
 * until LoadLocation, `selected`, `memoryDc`, the two buffers, `skin`,
 * `moonOrientation`) and what the item keeps besides. */
struct TodayItem : ItemContext {
  LONG cachedWidth;            /* size of the last layout; 0 after a release */
  LONG cachedHeight;           /* ... the height reported to the Today screen */
  BYTE backgroundDirty;        /* rebuild the background at the next paint */
  BYTE pageChanged;            /* the page was switched since the last paint */
  HBITMAP originalBitmap;      /* what memoryDc held when it was made */
  DateView* dateView;          /* owned; only when the skin shows the date */
  MoonView* moonView;          /* owned; after every rebuild */
  TimeView* timeView;          /* owned; after every rebuild */
  RiseSetView* riseSetView;    /* owned; only when ShowRiseSetPage was set */

  /* The current instant of the clock, the default observer, no window, no
   * device context, empty buffers, the skin's defaults and no views. */
  TodayItem();
  /* ReleaseItem. */
  ~TodayItem();
  TodayItem(const TodayItem&) = delete;
  TodayItem& operator=(const TodayItem&) = delete;

  /* ---- Item life (host) ---- */

  /* Releases, reads the observer's Latitude and Longitude settings into
   * `astro` (moved to `now`; out of range they are brought into it, see
   * DecodeLatitude), stores `itemWindow` and rebuilds. */
  void LoadLocation(HWND itemWindow);
  /* Releases, makes memoryDc, loads the skin from the folder of
   * moduleInstance, creates and loads the views (the rise/set view only
   * when ShowRiseSetPage is set, with the proposed height of its page;
   * otherwise onRiseSetPage is cleared), reads MoonOrientation and lays
   * the item out. */
  void RebuildItem();
  /* Deletes the views, puts originalBitmap back and deletes memoryDc,
   * releases both buffers and zeroes the cached size. */
  void ReleaseItem();
  /* Moves `now` to the clock; moves the astronomy when the UT minute
   * differs (or when forced); ticks the date and moon views and the view
   * of the page shown (all views when forced). */
  void TickItem(bool force);
  /* The Today screen's height query: TRUE only when `cyp` of `listItem`
   * was changed to cachedHeight (after a tick). FALSE for a null item,
   * before the shell is ready and while there is no window. */
  BOOL QueryRefreshCache(TODAYLISTITEM* listItem);
  /* Same size: a new top marks the background dirty. Another size: the
   * layout. */
  void OnWindowPosChanged(const WINDOWPOS* windowPos);
  /* Fits the width to the parent, then PaintItem between BeginPaint and
   * EndPaint, the background rebuilt when it is dirty and the views
   * painted in between (PaintViews). */
  void OnItemPaint();
  /* Marks the background dirty and invalidates the whole window (no
   * erase). */
  void InvalidateItem();
  void SelectItem();
  void DeselectItem();

  /* ---- Layout and painting ---- */

  /* LayoutItem for the item's width (GetItemRect), the screen's
   * orientation and the views' sizes; nothing while there is no memoryDc.
   * When the size differs from the cached one: caches it, recreates both
   * buffers (24 bits deep when memoryDc has more than 16 bits per pixel,
   * else 16), places the views and ticks them all with force. Always marks
   * the background dirty and invalidates the window. */
  void UpdateLayout();
  /* PaintItem's views of the item `context`: the date and moon views,
   * then the view of the page shown, each with `force`; the page's view
   * also with pageChanged, which is then cleared. */
  static void PaintViews(void* context, bool force);

  /* ---- Taps, actions and the context menu (taps.cpp) ----
   * An action id is kSwitchPageAction (the page switch) or
   * kFirstSlotAction to kLastSlotAction (action slots 1 to 4: a program
   * started through the shell, after a question when the slot asks for
   * one); any other id does nothing. Every setting is read from the
   * registry when it is used. */

  /* The stylus went down at (x, y) (item coordinates): takes the Today
   * screen's selection unless TapSelectEnabled is 0, then starts
   * tap-and-hold recognition (a hold comes back as WM_CONTEXTMENU).
   * Answers 0. */
  LRESULT OnTapDown(int x, int y);
  /* The stylus went up at (x, y): the first of the date, moon, time (time
   * page only) and rise/set (rise/set page only) views whose cell holds
   * the point has its action id read (DateActionID, MoonActionID,
   * TimeActionID, RiseSetActionID; default -1) and run. */
  void OnTapUp(int x, int y, bool confirm);
  /* Performs an action id. With `confirm`, a slot whose ActionConfirm is
   * set runs only when the user answers OK to the question (string 137
   * with the slot's ActionName); then the slot's trimmed ActionFile, when
   * not empty, is started with its ActionParam. */
  void RunAction(DWORD id, bool confirm);
  /* With a rise/set view: toggles onRiseSetPage, sets pageChanged, erases
   * and invalidates the union of the time and rise/set cells and ticks the
   * moon view and the new page's view. Without one: nothing. */
  void SwitchPage();
  /* The context menu (menu 135) at (x, y) (screen coordinates): the page
   * switch and the registered actions, which run without the question.
   * Answers 0. */
  LRESULT ShowItemMenu(int x, int y);
  /* Fills the popup at `position` of a loaded menu: the page switch
   * (command kSwitchCommand) stays only when ShowRiseSetPage is not 0;
   * each slot with an ActionFile adds its ActionName as command
   * kSwitchCommand + slot, the first after a separator when the switch is
   * there. Answers the popup, or NULL when there is none or it holds no
   * item. */
  static HMENU BuildItemMenu(HMENU menu, int position);
};

/* Commands of the context menu: the page switch, then slots 1 to 4. */
constexpr UINT kSwitchCommand = 40001;
constexpr UINT kLastSlotCommand = 40005;

/* ---- Module state ---------------------------------------------------------
 * One copy for the loaded library. */

/* The library's instance: the window class, resources and the folder of
 * the default skin. */
extern HINSTANCE moduleInstance;
/* false: the time page (date, moon, time); true: the rise/set page (date,
 * moon, rise/set bars). false at load. */
extern bool onRiseSetPage;
/* Top of the item window at the last position change; 0 at load. */
extern LONG lastTop;

/* The proposed height of the rise/set page for moon and time cells M and
 * T high: max(M, min((11 M + 9) / 10, T)). */
LONG RiseSetLoadHeight(LONG moonHeight, LONG timeHeight);

#endif /* SELENODIA_TODAY_ITEM_H */
