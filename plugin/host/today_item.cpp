/*
 * today_item.cpp: the item object's life: construction, the location read
 * at each start, the rebuild (skin, views, layout), the release of its
 * resources, the clock tick, the Today screen's height query, position
 * changes, the layout's result applied to the buffers and views, painting
 * the window and the selection.
 */
#include "today_item.h"

#include <new>

#include "settings.h"

// Runs one Today item from settings to pixels. LoadLocation takes the window and ends in
// RebuildItem, which makes the views and hands their measured sizes to UpdateLayout; a new size
// there leads to new buffers, placed views and a forced tick. After that, ticks refresh the views'
// state and OnItemPaint draws through PaintViews. The views read the item itself as their context,
// so its fields must be set before they are loaded or ticked. The page shown and the last top are
// module variables and outlive a rebuild.
HINSTANCE moduleInstance = NULL;
bool onRiseSetPage = false;
LONG lastTop = 0;

namespace {

/* The watched instant of the shell's readiness. */
const WCHAR kShellReadyEvent[] = TEXT("SYSTEM/ShellAPIReady");

// Compares calendar fields and ignores seconds: 10:15:59 and 10:16:00 differ though one second
// apart, while 10:15:00 and 10:15:59 match.
bool SameMinute(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute;
}

template <typename View>
void DeleteView(View*& view) {
  delete view;
  view = nullptr;
}

}  // namespace

// Adding 9 before the division rounds a tenth more than the moon's height up: 41 gives 460 / 10 =
// 46. With a time height of 44 the result is 44; with 30 it is 41, since the moon's height is the
// floor.
LONG RiseSetLoadHeight(LONG moonHeight, LONG timeHeight) {
  LONG proposed = (11 * moonHeight + 9) / 10;
  if (timeHeight < proposed) proposed = timeHeight;
  return proposed > moonHeight ? proposed : moonHeight;
}

TodayItem::TodayItem()
    : ItemContext(CurrentMjd(), 35.658099, 139.741354),
      cachedWidth(0),
      cachedHeight(0),
      backgroundDirty(0),
      pageChanged(0),
      originalBitmap(NULL),
      dateView(nullptr),
      moonView(nullptr),
      timeView(nullptr),
      riseSetView(nullptr) {}

TodayItem::~TodayItem() { ReleaseItem(); }

void TodayItem::LoadLocation(HWND itemWindow) {
  ReleaseItem();
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  // The registry holds an unsigned DWORD; the casts carry a negative setting through bit for bit,
  // so 0xFFFFFFFF reads as -1.
  const double latitude =
      DecodeLatitude(static_cast<LONG>(ReadDword(key, TEXT("Latitude"), static_cast<DWORD>(kDefaultLatitude))));
  const double longitude =
      DecodeLongitude(static_cast<LONG>(ReadDword(key, TEXT("Longitude"), static_cast<DWORD>(kDefaultLongitude))));
  astro.SetLocation(latitude, longitude);
  astro.SetTime(now);
  CloseKey(key);
  // Must be set before the rebuild, which takes its device context and its width from this window.
  window = itemWindow;
  RebuildItem();
}

void TodayItem::RebuildItem() {
  ReleaseItem();
  HDC windowDc = GetDC(window);
  memoryDc = CreateCompatibleDC(windowDc);
  ReleaseDC(window, windowDc);
  if (memoryDc) originalBitmap = static_cast<HBITMAP>(GetCurrentObject(memoryDc, OBJ_BITMAP));

  skin.LoadSkin(moduleInstance);

  if (skin.dateVisible) {
    dateView = new (std::nothrow) DateView(this);
    if (dateView) dateView->Load(0);
  }
  moonView = new (std::nothrow) MoonView(this);
  if (moonView) moonView->Load(0);
  timeView = new (std::nothrow) TimeView(this);
  if (timeView) timeView->Load(0);

  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  const DWORD showRiseSetPage = ReadDword(key, TEXT("ShowRiseSetPage"), 1);
  moonOrientation = ReadMoonOrientation(key);
  CloseKey(key);
  if (showRiseSetPage != 0) {
    riseSetView = new (std::nothrow) RiseSetView(this);
    if (riseSetView) {
      // Needs the moon and time views loaded already, since Load measures them; a view that could
      // not be allocated counts as 0.
      riseSetView->Load(RiseSetLoadHeight(moonView ? moonView->height : 0,
                                           timeView ? timeView->height : 0));
    }
  }
  // The flag may still be true from before the rebuild. Left so without the view, PaintViews would
  // draw neither page.
  if (!riseSetView) onRiseSetPage = false;

  UpdateLayout();
}

void TodayItem::ReleaseItem() {
  DeleteView(riseSetView);
  DeleteView(timeView);
  DeleteView(moonView);
  DeleteView(dateView);
  if (memoryDc) {
    // GDI does not delete a bitmap that is selected into a device context, so the compose bitmap
    // has to leave memoryDc before its buffer is released below.
    SelectObject(memoryDc, originalBitmap);
    DeleteDC(memoryDc);
    memoryDc = NULL;
    originalBitmap = NULL;
  }
  composeBuffer.Release();
  backgroundBuffer.Release();
  // A zero size makes the next UpdateLayout see a change. Otherwise a rebuild at the same size
  // would leave the new views unplaced and the buffers empty.
  cachedWidth = 0;
  cachedHeight = 0;
}

void TodayItem::TickItem(bool force) {
  now = CurrentMjd();
  if (force || !SameMinute(CivilFromMjd(now), CivilFromMjd(astro.instant))) astro.SetTime(now);
  if (dateView) dateView->Tick(force);
  if (moonView) moonView->Tick(force);
  if (timeView && (force || !onRiseSetPage)) timeView->Tick(force);
  if (riseSetView && (force || onRiseSetPage)) riseSetView->Tick(force);
}

BOOL TodayItem::QueryRefreshCache(TODAYLISTITEM* listItem) {
  if (!listItem) return FALSE;
  // If the named event exists already, this opens it and ignores the state asked for. The zero
  // timeout only polls, so the query never blocks.
  HANDLE ready = CreateEventW(NULL, TRUE, FALSE, kShellReadyEvent);
  const DWORD wait = WaitForSingleObject(ready, 0);
  if (ready) CloseHandle(ready);
  if (wait == WAIT_TIMEOUT) return FALSE;
  if (!window) return FALSE;
  TickItem(false);
  if (listItem->cyp != static_cast<DWORD>(cachedHeight)) {
    listItem->cyp = static_cast<DWORD>(cachedHeight);
    return TRUE;
  }
  return FALSE;
}

void TodayItem::OnWindowPosChanged(const WINDOWPOS* windowPos) {
  if (windowPos->cx == cachedWidth && windowPos->cy == cachedHeight) {
    if (windowPos->y != lastTop) {
      lastTop = windowPos->y;
      InvalidateItem();
    }
    return;
  }
  lastTop = windowPos->y;
  UpdateLayout();
}

void TodayItem::UpdateLayout() {
  if (!memoryDc) return;

  RECT itemRect = {};
  GetItemRect(window, &itemRect);
  const LONG width = itemRect.right;
  ItemViewSizes sizes;
  if (dateView) {
    sizes.hasDate = true;
    sizes.dateHeight = dateView->height;
    sizes.dateInternalLeading = dateView->internalLeading;
  }
  if (moonView) {
    sizes.moonWidth = moonView->width;
    sizes.moonHeight = moonView->height;
  }
  if (timeView) sizes.timeHeight = timeView->height;
  if (riseSetView) sizes.riseSetHeight = riseSetView->height;
  const ItemLayout layout = LayoutItem(skin, sizes, width, ScreenIsLandscape());

  if (width != cachedWidth || layout.height != cachedHeight) {
    cachedWidth = width;
    cachedHeight = layout.height;
    const int depth = GetDeviceCaps(memoryDc, BITSPIXEL) > 16 ? 24 : 16;
    backgroundBuffer.Create(width, layout.height, depth, 0, NULL, NULL);
    // The old compose bitmap leaves the device context before Create replaces it. If Create yields
    // no bitmap, memoryDc stays on its original one.
    SelectObject(memoryDc, originalBitmap);
    composeBuffer.Create(width, layout.height, depth, kDibSurface, NULL, NULL);
    if (composeBuffer.bitmap) SelectObject(memoryDc, composeBuffer.bitmap);

    const auto place = [](SkinView* view, const ViewPlacement& at) {
      if (view) view->Layout(at.rect, at.hAlign, at.vAlign);
    };
    place(dateView, layout.date);
    place(moonView, layout.moon);
    place(timeView, layout.time);
    place(riseSetView, layout.riseSet);
    TickItem(true);
  }

  backgroundDirty = 1;
  InvalidateRect(window, NULL, FALSE);
}

void TodayItem::OnItemPaint() {
  // Comes before BeginPaint, so that a resize, and the area it invalidates, are part of this
  // paint.
  FitWidthToParent(window);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  const bool rebuildBackground = backgroundDirty != 0;
  // Cleared before painting, so a mark set while the views paint lasts until the next paint.
  backgroundDirty = 0;
  PaintItem(dc, paint.rcPaint, *this, skin, rebuildBackground, PaintViews, this);
  EndPaint(window, &paint);
}

void TodayItem::PaintViews(void* context, bool force) {
  TodayItem& item = *static_cast<TodayItem*>(context);
  if (item.dateView) item.dateView->Paint(force);
  if (item.moonView) item.moonView->Paint(force);
  if (!onRiseSetPage) {
    // Both pages use the same rectangle, so after a switch the new page's view must paint even
    // when its own content has not changed.
    if (item.timeView) item.timeView->Paint(item.pageChanged || force);
  } else if (item.riseSetView) {
    item.riseSetView->Paint(item.pageChanged || force);
  }
  item.pageChanged = 0;
}

void TodayItem::InvalidateItem() {
  backgroundDirty = 1;
  InvalidateRect(window, NULL, FALSE);
}

void TodayItem::SelectItem() {
  selected = 1;
  InvalidateItem();
}

void TodayItem::DeselectItem() {
  selected = 0;
  InvalidateItem();
}
