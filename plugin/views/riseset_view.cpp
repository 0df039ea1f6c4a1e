/*
 * riseset_view.cpp: the rise/set page. Load fits the rows to the proposed
 * page height, Layout fits the day columns to the width, Tick keeps the
 * five-day cache of events in step with the local date, and Paint draws
 * the icons and, per day and body, a framed bar with its light part and
 * its time labels.
 */
#include "riseset_view.h"

namespace {

/* The label sample: the widest time the page prints. */
const WCHAR kLabelSample[] = TEXT("00:00");

/* The smallest cell the page takes, before it is made even. */
constexpr LONG kMinimumHeight = 32;

/* Three hours after local midnight: the moment that decides whether a body
 * without any rise or set that day is up or down all day. */
constexpr double kAllDayProbe = 0.125;

LONG Larger(LONG a, LONG b) { return a > b ? a : b; }
LONG Smaller(LONG a, LONG b) { return a < b ? a : b; }

/* A font `height` pixels high (negative: character height) selected into
 * dc; *previous gets the font it replaced. */
HFONT SelectLabelFont(const SkinView* view, LONG height, HGDIOBJ* previous) {
  HDC dc = view->owner->memoryDc;
  HFONT font = CreateFontWithHeight(dc, height, 0);
  *previous = SelectObject(dc, font);
  return font;
}

void UnselectFont(HDC dc, HFONT font, HGDIOBJ previous) {
  SelectObject(dc, previous);
  DeleteObject(font);
}

}  // namespace

DayEvents::DayEvents()
    : dayStart(0.0),
      sunRise{Body::Sun, EventKind::Rise, 0, 0.0},
      sunSet{Body::Sun, EventKind::Set, 0, 0.0},
      moonRise{Body::Moon, EventKind::Rise, 0, 0.0},
      moonSet{Body::Moon, EventKind::Set, 0, 0.0} {}

// The positions are label centres and must come in ascending order. A NULL second means a single
// label, which is only clamped so that it stays between left and right.
void PlaceRiseSetLabels(LONG left, LONG right, LONG labelWidth, LONG gap, LONG* first, LONG* second) {
  const LONG half = labelWidth / 2;
  const LONG low = left + half;
  const LONG high = right - half;
  auto clamp = [low, high](LONG p) {
    if (p <= low) p = low;
    // This test comes last, so when the bar is narrower than a label and low exceeds high, the
    // result is high.
    if (p >= high) p = high;
    return p;
  };
  *first = clamp(*first);
  if (!second) return;
  *second = clamp(*second);
  const LONG overlap = labelWidth + gap - (*second - *first);
  // Labels that already stand apart keep their places. Otherwise the missing distance is shared:
  // with a bar from 0 to 100, labels 30 wide, a gap of 2 and centres 50 and 60, overlap is 22, q
  // becomes 39 and r 11, giving centres 39 and 71, exactly 32 apart.
  if (overlap <= 0) return;
  LONG q = *first - overlap / 2;
  if (q <= low) q = low;
  LONG r = labelWidth + gap - *second + q;
  // The second label takes whatever the first could not. With the same sizes and centres 16 and
  // 20, q stops at low, 15, and the second moves by 27 to 47.
  if (r < 0) r = 0;
  *second += r;
  if (*second >= high) *second = high;
  LONG rest = labelWidth - *second + gap + q;
  if (rest < 0) rest = 0;
  *first = q - rest / 2;
  if (*first <= low) *first = low;
}

// A column must hold two and a half labels, rounded up, plus the two gaps. Width 228, icon 16,
// label 25, spacing 2 and pitch gap 3 give a minimum of 68 and 210 available, so 213 / 71 = 3
// columns of 68 and a cell of 228. At width 227 only two fit, each 103 wide.
RiseSetColumns FitRiseSetColumns(LONG width, LONG iconSize, LONG labelWidth, LONG spacing, LONG pitchGap) {
  const LONG minimumColumn = spacing + (5 * labelWidth + 1) / 2 + pitchGap;
  const LONG available = width - iconSize - spacing;
  // N columns have N - 1 gaps between them. Adding one gap to the available width lets a plain
  // division by the pitch count them.
  LONG count = (pitchGap + available) / (pitchGap + minimumColumn);
  if (count < 1) count = 1;
  // Paint indexes the days array by column, so the count must not exceed the cached days.
  if (count > kRiseSetDays) count = kRiseSetDays;
  const LONG pitch = (pitchGap + available) / count;
  // Pixels lost in the division are left out of the cell width, so the cell can be slightly
  // narrower than the width given.
  return {count, pitch - pitchGap, count * pitch - pitchGap + iconSize + spacing};
}

RiseSetView::RiseSetView(ItemContext* owner)
    : SkinView(owner),
      dirty(false),
      shownBias(0),
      shownDate(),
      iconSize(0),
      textHeight(1),
      labelWidth(0),
      barHeight(ScreenItemPixels().y2),
      sunBarBottom(0),
      moonBarBottom(0),
      columnCount(1),
      columnWidth(1) {}

RiseSetView::~RiseSetView() { icons.Release(); }

// The hint is a starting point and not a limit: the final height comes from the bars, text and
// icons. With h 48 and y2, y3 and y16 equal to 2, 3 and 16, gap is 3, barHeight 2, fixed 11 and
// the text limit 16. Text of 16 then needs 43 pixels, made even as 44.
void RiseSetView::Load(int heightHint) {
  const ItemPixels& px = ScreenItemPixels();
  HDC dc = owner->memoryDc;
  // Without an icon file the size is 0, and the page is laid out with no room taken by icons.
  iconSize = icons.LoadBitmapFile(owner->skin.riseSetIconFile.c_str()) ? Smaller(icons.Height(), px.y18) : 0;

  LONG h = Larger(heightHint, px.y1 + 2 * iconSize);
  if (h < kMinimumHeight) h = kMinimumHeight;
  h += h % 2;
  const LONG gap = Smaller(px.y3, Larger((h - 2) / 11, 3));
  barHeight = Smaller(px.y2, Larger(h / 18, 2));
  // Two bars, each with one pixel of frame above and below, plus the gap; what remains of h is
  // split between two rows of text.
  const LONG fixed = gap + 2 * (barHeight + 2);

  HFONT font = CreateViewFont(dc, -owner->skin.riseSetFontSize, 0);
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  // Leaving out internal leading gives the character height, the same measure that the negated
  // textHeight requests when Layout and Paint make the font again.
  textHeight = metrics.tmHeight - metrics.tmInternalLeading;
  const LONG limit = Larger(px.y6, Smaller(px.y16, (h - fixed) / 2));
  if (textHeight > limit) {
    textHeight = limit;
    UnselectFont(dc, font, previous);
    font = SelectLabelFont(this, -textHeight, &previous);
    GetTextMetricsW(dc, &metrics);
    // The font supplied may differ from the one requested, so the height is measured again.
    textHeight = metrics.tmHeight - metrics.tmInternalLeading;
  }
  height = Larger(fixed + 2 * textHeight, px.y1 + 2 * iconSize);
  height += height % 2;
  UnselectFont(dc, font, previous);
}

// Needs the icon size, text height and cell height that Load sets, and in turn gives Paint its
// columns and bar positions.
void RiseSetView::Layout(const RECT& rect, int hAlign, int vAlign) {
  const ItemPixels& px = ScreenItemPixels();
  HDC dc = owner->memoryDc;
  width = rect.right - rect.left;

  HGDIOBJ previous = NULL;
  HFONT font = SelectLabelFont(this, -textHeight, &previous);
  SIZE extent = {0, 0};
  GetTextExtentExPointW(dc, kLabelSample, 5, 0, NULL, NULL, &extent);
  // At least 1, so that the column fit has a positive label width even if measuring yields
  // nothing.
  labelWidth = extent.cx > 1 ? extent.cx : 1;

  const RiseSetColumns columns = FitRiseSetColumns(width, iconSize, labelWidth, px.x2, px.x3);
  columnCount = columns.count;
  columnWidth = columns.columnWidth;
  // Narrowed to the fitted columns before the cell is placed, so that alignment moves the cell as
  // it will be drawn.
  width = columns.cellWidth;

  x = PlaceHorizontally(rect, hAlign);
  y = PlaceVertically(rect, vAlign);
  // The sun row hangs from the top of the cell and the moon row stands on its bottom; spare height
  // falls between them.
  sunBarBottom = y + Larger(iconSize, barHeight + textHeight + 2);
  moonBarBottom = y + height;
  UnselectFont(dc, font, previous);
}

void RiseSetView::SearchDay(DayEvents* day, double dayStart) const {
  const double latitude = owner->astro.latitude;
  const double longitude = owner->astro.longitude;
  // Kept with the events because DrawBar measures their positions from it.
  day->dayStart = dayStart;
  FindEvent(Body::Sun, EventKind::Rise, dayStart, latitude, longitude, &day->sunRise);
  FindEvent(Body::Moon, EventKind::Rise, dayStart, latitude, longitude, &day->moonRise);
  FindEvent(Body::Sun, EventKind::Set, dayStart, latitude, longitude, &day->sunSet);
  FindEvent(Body::Moon, EventKind::Set, dayStart, latitude, longitude, &day->moonSet);
}

bool RiseSetView::Tick(bool force) {
  int32_t bias = 0;
  SYSTEMTIME local = LocalTimeOf(owner->now, &bias);
  if (!force && local.wYear == shownDate.wYear && local.wMonth == shownDate.wMonth &&
      local.wDay == shownDate.wDay && bias == shownBias) {
    return false;
  }
  // A changed bias moves the local day boundaries, so the cached days no longer match and all are
  // searched again.
  if (bias != shownBias) {
    shownBias = bias;
    force = true;
  }
  // Must be read before shownDate is overwritten below, as the shift is counted from the old date.
  const double previousStart = MjdFromSystemTime(shownDate, true);
  local.wHour = 0;
  local.wMinute = 0;
  local.wSecond = 0;
  local.wMilliseconds = 0;
  shownDate = local;
  dirty = true;

  // The whole number of days the date moved.
  const double today = LocalMidnight(owner->now);
  const double moved = today - LocalMidnight(previousStart);
  // The cast truncates, so the 0.1 absorbs small deviations: a difference of 0.96 becomes 1.06 and
  // counts as one day.
  const LONG shift = static_cast<LONG>(moved < 0 ? moved - 0.1 : moved + 0.1);
  int kept = 0;
  if (!force && shift >= 0 && shift <= kRiseSetDays - 1) {
    // Copying upwards is sound because each source lies at or after its target. When the date
    // moves by one day, the last four of the five days move down one place and only the new last
    // day is searched.
    for (int i = 0; i + shift < kRiseSetDays; ++i) days[i] = days[i + shift];
    kept = kRiseSetDays - shift;
  }
  for (int i = kept; i < kRiseSetDays; ++i) SearchDay(&days[i], LocalDayStart(today, i));

  const RECT cell = {x, y, x + width, y + height};
  InvalidateRect(owner->window, &cell, FALSE);
  return true;
}

// Leaves the pen and the dark brush selected; Paint puts the original ones back. The frame takes
// one pixel on each side, and the light part is filled inside it.
void RiseSetView::DrawBar(const RECT& bar, HPEN pen, HBRUSH dark, HBRUSH light, COLORREF text, Body body,
                          const DayEvents& day) const {
  HDC dc = owner->memoryDc;
  SelectObject(dc, pen);
  SelectObject(dc, dark);
  Rectangle(dc, bar.left, bar.top, bar.right, bar.bottom);

  const LONG insideWidth = bar.right - bar.left - 2;
  // Instants count in days, so the difference is the fraction of the day. With bar.left 20 and an
  // inside width of 100, an event at 06:00 lies at 20 + 1 + 25 = 46.
  auto pos = [&](double t) { return bar.left + 1 + static_cast<LONG>((t - day.dayStart) * insideWidth); };
  auto fill = [&](LONG left, LONG right) {
    const RECT r = {left, bar.top + 1, right, bar.bottom - 1};
    FillRect(dc, &r, light);
  };
  const SkyEvent& rise = body == Body::Sun ? day.sunRise : day.moonRise;
  const SkyEvent& set = body == Body::Sun ? day.sunSet : day.moonSet;

  const SkyEvent* labels[2] = {NULL, NULL};
  if (rise.found && set.found) {
    if (rise.instant <= set.instant) {
      fill(pos(rise.instant), pos(set.instant));
      labels[0] = &rise;
      // Labels are stored in time order, as PlaceRiseSetLabels expects.
      labels[1] = &set;
    } else {  // up at midnight, sets, rises again
      // With a set at 0.3 and a rise at 0.8 of the day, the light runs from the left edge to the
      // set and from the rise to the right edge, with the dark part between.
      fill(bar.left + 1, pos(set.instant));
      fill(pos(rise.instant), bar.right - 1);
      labels[0] = &set;
      labels[1] = &rise;
    }
  } else if (rise.found) {
    // No set follows that day, so the light lasts to the end of the bar.
    fill(pos(rise.instant), bar.right - 1);
    labels[0] = &rise;
  } else if (set.found) {
    // No rise came before, so the body was already up when the day began.
    fill(bar.left + 1, pos(set.instant));
    labels[0] = &set;
  } else {
    // A state of its own, so the item's shared astronomy keeps its current time.
    AstroState probe(owner->astro.latitude, owner->astro.longitude);
    probe.SetTime(day.dayStart + kAllDayProbe);
    if (IsAboveHorizon(probe, body)) fill(bar.left + 1, bar.right - 1);
  }
  if (!labels[0]) return;

  LONG first = pos(labels[0]->instant);
  LONG second = labels[1] ? pos(labels[1]->instant) : 0;
  PlaceRiseSetLabels(bar.left, bar.right, labelWidth, ScreenItemPixels().x2, &first, labels[1] ? &second : NULL);
  // Clipping to the column keeps a label from running into the neighbouring day, and ending at
  // bar.top keeps it off the bar.
  const RECT clip = {bar.left, y, bar.right, bar.top};
  for (int i = 0; i < 2 && labels[i]; ++i) {
    const SYSTEMTIME when = LocalTimeOf(labels[i]->instant);
    WCHAR label[16];
    const int length = wsprintfW(label, TEXT("%02d:%02d"), when.wHour, when.wMinute);
    SetTextColor(dc, text);
    SetBkMode(dc, TRANSPARENT);
    // The reference point is the bottom centre of the text, so the label stands on the bar with
    // its centre at the placed position.
    SetTextAlign(dc, TA_BOTTOM | TA_CENTER);
    ExtTextOutW(dc, i == 0 ? first : second, bar.top, ETO_CLIPPED, &clip, label, static_cast<UINT>(length), NULL);
  }
}

bool RiseSetView::Paint(bool force) {
  if (!force && !dirty) return false;
  const SkinSettings& skin = owner->skin;
  const ItemPixels& px = ScreenItemPixels();
  HDC dc = owner->memoryDc;
  HGDIOBJ previousFont = NULL;
  HFONT font = SelectLabelFont(this, -textHeight, &previousFont);

  // Width 0 gives a pen one pixel wide, matching the single frame pixel that DrawBar leaves on
  // each side.
  HPEN sunPen = CreatePen(PS_SOLID, 0, skin.sunBarFrameColor);
  HPEN moonPen = CreatePen(PS_SOLID, 0, skin.moonBarFrameColor);
  HBRUSH sunDark = CreateSolidBrush(skin.sunBarDarkColor);
  HBRUSH sunLight = CreateSolidBrush(skin.sunBarLightColor);
  HBRUSH moonDark = CreateSolidBrush(skin.moonBarDarkColor);
  HBRUSH moonLight = CreateSolidBrush(skin.moonBarLightColor);
  // The originals are saved once here, because the DrawBar calls replace the selected pen and
  // brush without restoring them.
  HGDIOBJ previousPen = SelectObject(dc, sunPen);
  HGDIOBJ previousBrush = SelectObject(dc, sunDark);

  // The whole cell is restored, since labels and light parts may have moved since the last draw.
  Copy(owner->composeBuffer, x, y, width, height, owner->backgroundBuffer, x, y);
  BlendCoverage(owner->composeBuffer, x, sunBarBottom - iconSize, iconSize, iconSize, icons, 0, 0);
  // The moon icon starts one full image height to the right, so the file holds two square icons
  // side by side. The offset uses the image height because iconSize may have been capped.
  BlendCoverage(owner->composeBuffer, x, moonBarBottom - iconSize, iconSize, iconSize, icons, icons.Height(), 0);

  const bool selected = owner->selected != 0;
  const HWND window = owner->window;
  const COLORREF sunText = ViewTextColor(window, selected, skin.riseSetUseThemeTextColor, skin.sunTextNormalColor,
                                         skin.sunTextHighlightColor);
  const COLORREF moonText = ViewTextColor(window, selected, skin.riseSetUseThemeTextColor, skin.moonTextNormalColor,
                                          skin.moonTextHighlightColor);
  LONG columnX = x + iconSize + px.x2;
  for (LONG i = 0; i < columnCount; ++i) {
    const RECT sunBar = {columnX, sunBarBottom - barHeight - 2, columnX + columnWidth, sunBarBottom};
    DrawBar(sunBar, sunPen, sunDark, sunLight, sunText, Body::Sun, days[i]);
    const RECT moonBar = {columnX, moonBarBottom - barHeight - 2, columnX + columnWidth, moonBarBottom};
    DrawBar(moonBar, moonPen, moonDark, moonLight, moonText, Body::Moon, days[i]);
    // The same step as the pitch in FitRiseSetColumns, so the last column ends at the cell's right
    // edge.
    columnX += columnWidth + px.x3;
  }

  dirty = false;
  // The original objects go back before the deletes, as the last pen and brush used are still
  // selected.
  SelectObject(dc, previousBrush);
  SelectObject(dc, previousPen);
  DeleteObject(sunDark);
  DeleteObject(sunLight);
  DeleteObject(moonDark);
  DeleteObject(moonLight);
  DeleteObject(sunPen);
  DeleteObject(moonPen);
  UnselectFont(dc, font, previousFont);
  return true;
}
