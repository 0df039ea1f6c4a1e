/*
 * gdi/raster.cpp: pixels and shapes: the pixel formats, FillRect,
 * Rectangle, RoundRect, BitBlt, SetPixel and GetPixel.
 *
 * A shape is rasterised one row at a time as an outer span (the whole
 * shape) and an inner span (what the brush fills); the pen paints the
 * outer span minus the inner one. Rows and spans are computed in 64 bits
 * and only for the rows and columns inside the clipping rectangle, so a
 * shape of any size and position costs no more than the pixels it touches.
 */

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "gdi/internal.h"

namespace selenodia::gdi::internal {

namespace {

int NearestIndex(const Surface& s, COLORREF c) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int best = 0;
  long bestDistance = -1;
  int n = s.paletteSize > 0 ? s.paletteSize : 1;
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& q = s.palette[i];
    long dr = q.rgbRed - r, dg = q.rgbGreen - g, db = q.rgbBlue - b;
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

int BytesPerPixel(Format f) {
  switch (f) {
    case Format::Indexed8: return 1;
    case Format::Rgb555:
    case Format::Rgb565: return 2;
    case Format::Bgr24: return 3;
    case Format::Bgrx32: return 4;
  }
  return 4;
}

}  // namespace

uint32_t Encode(const Surface& s, COLORREF c) {
  uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  switch (s.format) {
    case Format::Indexed8: return static_cast<uint32_t>(NearestIndex(s, c));
    case Format::Rgb555: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case Format::Rgb565: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case Format::Bgr24:
    case Format::Bgrx32: return b | (g << 8) | (r << 16);
  }
  return 0;
}

COLORREF Decode(const Surface& s, const uint8_t* row, int x) {
  switch (s.format) {
    case Format::Indexed8: {
      int i = row[x];
      if (i >= s.paletteSize) return RGB(0, 0, 0);
      const RGBQUAD& q = s.palette[i];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case Format::Rgb555: {
      uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
      uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
      return RGB((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2));
    }
    case Format::Rgb565: {
      uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
      uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
      return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
    }
    case Format::Bgr24: {
      const uint8_t* p = row + 3 * x;
      return RGB(p[2], p[1], p[0]);
    }
    case Format::Bgrx32: {
      const uint8_t* p = row + 4 * x;
      return RGB(p[2], p[1], p[0]);
    }
  }
  return 0;
}

void Store(const Surface& s, uint8_t* row, int x, uint32_t v) {
  switch (s.format) {
    case Format::Indexed8: row[x] = static_cast<uint8_t>(v); break;
    case Format::Rgb555:
    case Format::Rgb565:
      row[2 * x] = static_cast<uint8_t>(v);
      row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    case Format::Bgr24:
      row[3 * x] = static_cast<uint8_t>(v);
      row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
      break;
    case Format::Bgrx32:
      row[4 * x] = static_cast<uint8_t>(v);
      row[4 * x + 1] = static_cast<uint8_t>(v >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(v >> 16);
      row[4 * x + 3] = 0;
      break;
  }
}

void FillSpan(const Surface& s, uint8_t* row, int x0, int x1, uint32_t v) {
  if (x0 >= x1) return;
  if (s.format == Format::Indexed8) {
    std::memset(row + x0, static_cast<int>(v), x1 - x0);
    return;
  }
  // One pixel, then the filled part copied onto the rest, doubling.
  size_t bpp = BytesPerPixel(s.format);
  Store(s, row, x0, v);
  uint8_t* start = row + x0 * bpp;
  size_t total = (x1 - x0) * bpp, done = bpp;
  while (done < total) {
    size_t n = std::min(done, total - done);
    std::memcpy(start + done, start, n);
    done += n;
  }
}

void FillDeviceRect(const Surface& s, const RECT& r, COLORREF color) {
  if (Empty(r)) return;
  uint32_t v = Encode(s, color);
  for (int y = r.top; y < r.bottom; ++y) FillSpan(s, s.Row(y), r.left, r.right, v);
}

}  // namespace selenodia::gdi::internal

using namespace selenodia::gdi::internal;

namespace {

/* One corner of a rounded rectangle: the quarter of the ellipse that fits
 * a box of ew x eh pixels (both at least 2), traced pixel by pixel as the
 * platform does. The tracing is the stepping of an error-driven ellipse
 * walk over doubled coordinates u = 2x - a, v = 2y - b around the centre
 * (a = ew - 1, b = eh - 1) of the implicit F(u, v) = b²u² + a²v² - a²b²:
 * from each pixel it moves one row out when the diagonal and the inward
 * neighbours together lie inside the ellipse, and one column in when the
 * diagonal and the outward neighbours together lie outside; both moves
 * make a diagonal step, so the outline is one 8-connected pixel line, bar
 * the single extra pixel of a step taken in two moves.
 *
 * The walk is memoryless, so each row follows in closed form from two
 * monotone thresholds found by binary search: the first column where the
 * walk leaves a row (RowExit) and the first column where it no longer
 * moves inward (NoInward). A corner therefore costs the same for any size,
 * and only the rows actually drawn are computed. Quantities reach about
 * 2^126 for corners near 2^31, hence the 128-bit arithmetic.
 *
 * Steps are counted from the outside: column p is p pixels in from the
 * rectangle's side, row q is q rows out from the ellipse's middle row
 * (q = qmax is the rectangle's top or bottom row). A narrow, tall ellipse
 * leaves the walk before it reaches the top: the rows above the last one it
 * traced (tip rows) get no outline but are filled inside the last column. */
__extension__ typedef __int128 Wide;

class Corner {
 public:
  Corner(int64_t ew, int64_t eh)
      : a_(ew - 1), b_(eh - 1), b1_(b_ & 1), last_(a_ / 2), qmax_((b_ - b1_) / 2) {
    qlast_ = std::min(qmax_, First(0, qmax_ + 1, [this](int64_t q) { return Inner(q) == last_ && Inward(last_, q); }));
  }
  /* Rows of the rectangle's top that the corner shapes (from row 0). */
  int64_t Rows() const { return qmax_ + 1; }
  /* Row j from the rectangle's top edge: the outline runs over columns
   * [*begin, *fill) from the side; the brush starts at *fill. The edge row
   * (the last one traced) is outline all across: *edge is set. */
  void Row(int64_t j, int64_t* begin, int64_t* fill, bool* edge) const {
    int64_t q = qmax_ - j;
    *edge = q == qlast_;
    if (q > qlast_) {
      *begin = *fill = last_ + 1;
      return;
    }
    *begin = 0;
    if (q > 0) {
      int64_t previous = Inner(q - 1);
      *begin = previous + (Inward(previous, q - 1) ? 1 : 0);
    }
    *fill = Inner(q) + 1;
  }

 private:
  Wide F(Wide u, Wide v) const {
    Wide a = a_, b = b_;
    return b * b * u * u + a * a * v * v - a * a * b * b;
  }
  Wide U(int64_t p) const { return static_cast<Wide>(a_) - 2 * static_cast<Wide>(p); }
  Wide V(int64_t q) const { return static_cast<Wide>(b1_) + 2 * static_cast<Wide>(q); }
  /* The walk at (p, q) moves a row out, and moves a column in. */
  bool Outward(int64_t p, int64_t q) const {
    Wide u = U(p), v = V(q);
    return F(u - 2, v + 2) + F(u - 2, v) <= 0;
  }
  bool Inward(int64_t p, int64_t q) const {
    Wide u = U(p), v = V(q);
    return F(u - 2, v + 2) + F(u, v + 2) >= 0;
  }
  /* The first x in [lo, hi) for which the monotone pred holds, else hi. */
  template <typename Pred>
  static int64_t First(int64_t lo, int64_t hi, Pred pred) {
    while (lo < hi) {
      int64_t mid = lo + (hi - lo) / 2;
      if (pred(mid)) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  }
  // Both thresholds are searched where their tests are monotone (u >= 2,
  // u >= 1); past that lies only the last column, which Inner caps.
  int64_t RowExit(int64_t q) const {
    return First(0, (a_ - 2) / 2 + 1, [&](int64_t p) { return Outward(p, q); });
  }
  int64_t NoInward(int64_t q) const {
    return First(0, (a_ - 1) / 2 + 1, [&](int64_t p) { return !Inward(p, q); });
  }
  /* The innermost column the walk visits in row q. */
  int64_t Inner(int64_t q) const {
    return std::min(last_, std::max(RowExit(q), q > 0 ? NoInward(q - 1) : 0));
  }

  int64_t a_, b_, b1_, last_, qmax_, qlast_ = 0;
};

/* A rectangle with corners cut by an ellipse ew x eh, in device
 * coordinates. Row(j) tells where row j's outline and fill begin, counted
 * from either side: the outline of a one-pixel pen covers [begin, fill),
 * the brush [fill, width - fill). */
struct Shape {
  int64_t left, top, width, height;
  int64_t ew, eh;
  std::optional<Corner> corner;

  Shape(int64_t l, int64_t t, int64_t w, int64_t h, int64_t cw, int64_t ch)
      : left(l), top(t), width(w), height(h), ew(std::clamp<int64_t>(cw, 0, w)), eh(std::clamp<int64_t>(ch, 0, h)) {
    if (ew >= 2 && eh >= 2) corner.emplace(ew, eh);
  }
  void Row(int64_t j, int64_t* begin, int64_t* fill) const {
    int64_t jj = std::min(j, height - 1 - j);
    bool edge = jj == 0;
    *begin = 0;
    *fill = 1;
    if (corner && jj < corner->Rows()) corner->Row(jj, begin, fill, &edge);
    if (edge) *fill = (width + 1) / 2;
  }
  Shape Shrunk(int64_t n) const {
    return Shape(left + n, top + n, width - 2 * n, height - 2 * n, std::max<int64_t>(0, ew - 2 * n),
                 std::max<int64_t>(0, eh - 2 * n));
  }
};

/* Clips [a, b) to [lo, hi) and converts to int. */
bool ClipSpan(int64_t a, int64_t b, LONG lo, LONG hi, int* x0, int* x1) {
  a = std::max<int64_t>(a, lo);
  b = std::min<int64_t>(b, hi);
  if (a >= b) return false;
  *x0 = static_cast<int>(a);
  *x1 = static_cast<int>(b);
  return true;
}

void PaintSpan(const Target& t, uint8_t* row, int64_t a, int64_t b, uint32_t v) {
  int x0, x1;
  if (ClipSpan(a, b, t.clip.left, t.clip.right, &x0, &x1)) FillSpan(t.surface, row, x0, x1, v);
}

/* Draws the shape given by logical edges with the dc's pen and brush. */
BOOL DrawShape(HDC hdc, int left, int top, int right, int bottom, int cornerW, int cornerH) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  Pen* pen = Find<Pen>(dc->pen, Kind::Pen);
  Brush* brush = Find<Brush>(dc->brush, Kind::Brush);
  bool drawPen = pen && pen->style != PS_NULL;
  bool drawBrush = brush && !brush->null;
  Target t;
  if (!TargetOf(dc, &t)) return TRUE;
  int64_t l = static_cast<int64_t>(left) + t.origin.x, tp = static_cast<int64_t>(top) + t.origin.y;
  int64_t w = static_cast<int64_t>(right) - left, h = static_cast<int64_t>(bottom) - top;
  // A one-pixel rectangle with rounded corners has an outline of one point,
  // which the platform does not draw.
  if (w == 1 && h == 1 && cornerW >= 2 && cornerH >= 2) return TRUE;
  if (!drawPen) {  // without a frame the shape loses its right column and bottom row
    --w;
    --h;
  }
  if (w <= 0 || h <= 0 || (!drawPen && !drawBrush)) return TRUE;
  Shape outer(l, tp, w, h, cornerW, cornerH);
  int64_t penWidth = drawPen ? std::max(1, pen->width) : 0;
  Shape inner = outer.Shrunk(penWidth);
  uint32_t penValue = drawPen ? Encode(t.surface, pen->color) : 0;
  uint32_t brushValue = drawBrush ? Encode(t.surface, brush->color) : 0;
  int64_t y0 = std::max<int64_t>(tp, t.clip.top), y1 = std::min<int64_t>(tp + h, t.clip.bottom);
  for (int64_t y = y0; y < y1; ++y) {
    int64_t j = y - tp;
    int64_t begin, fill;
    outer.Row(j, &begin, &fill);
    int64_t a = l + begin, b = l + w - begin;
    // The inner span: what the brush fills inside a one-pixel outline, or
    // the shape shrunk by a wider pen's width.
    int64_t ia = a, ib = a;
    if (!drawPen) {
      ia = a;
      ib = b;
    } else if (penWidth == 1) {
      ia = l + fill;
      ib = l + w - fill;
    } else {
      int64_t ij = j - penWidth;
      if (inner.width > 0 && ij >= 0 && ij < inner.height) {
        int64_t ib0, if0;
        inner.Row(ij, &ib0, &if0);
        ia = inner.left + ib0;
        ib = inner.left + inner.width - ib0;
        if (ia >= ib) ia = ib = a;
      }
    }
    // Where the two outline spans meet or overlap (an edge row, a narrow
    // shape), together they cover the row and the brush span is empty.
    uint8_t* row = t.surface.Row(static_cast<int>(y));
    if (drawPen) {
      PaintSpan(t, row, a, ia, penValue);
      PaintSpan(t, row, ib, b, penValue);
    }
    if (drawBrush) PaintSpan(t, row, ia, ib, brushValue);
  }
  Touched(dc);
  return TRUE;
}

/* The device rectangle of a logical one, clipped to the target; empty
 * when nothing of it is visible. Computed in 64 bits. */
RECT DeviceRect(const Target& t, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  left += t.origin.x;
  right += t.origin.x;
  top += t.origin.y;
  bottom += t.origin.y;
  RECT r{static_cast<LONG>(std::clamp<int64_t>(left, t.clip.left, t.clip.right)),
         static_cast<LONG>(std::clamp<int64_t>(top, t.clip.top, t.clip.bottom)),
         static_cast<LONG>(std::clamp<int64_t>(right, t.clip.left, t.clip.right)),
         static_cast<LONG>(std::clamp<int64_t>(bottom, t.clip.top, t.clip.bottom))};
  if (Empty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

bool SamePixels(const Surface& a, const Surface& b) {
  if (a.format != b.format) return false;
  if (a.format != Format::Indexed8) return true;
  int n = std::max(a.paletteSize, b.paletteSize);
  if (a.paletteSize != b.paletteSize) return false;
  return std::memcmp(a.palette, b.palette, sizeof(RGBQUAD) * n) == 0;
}

}  // namespace

SELENODIA_API int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hDC);
  Brush* brush = Find<Brush>(hbr, Kind::Brush);
  if (!dc || !lprc || !brush) return 0;
  Target t;
  if (brush->null || !TargetOf(dc, &t)) return 1;
  FillDeviceRect(t.surface, DeviceRect(t, lprc->left, lprc->top, lprc->right, lprc->bottom), brush->color);
  Touched(dc);
  return 1;
}

SELENODIA_API BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  std::lock_guard lock(Lock());
  return DrawShape(hdc, left, top, right, bottom, 0, 0);
}

SELENODIA_API BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width,
                                    int height) {
  std::lock_guard lock(Lock());
  return DrawShape(hdc, left, top, right, bottom, width, height);
}

namespace {
/* One device pixel of a DC: its surface, row and column. */
struct Pixel {
  Dc* dc = nullptr;
  Target t;
  uint8_t* row = nullptr;
  int column = 0;
};

/* The DC's device pixel for logical (x, y), with Lock() held. False for a
 * bad DC or a pixel outside the surface or the clip. */
bool DevicePixel(HDC hdc, int x, int y, Pixel* p) {
  p->dc = FindDc(hdc);
  if (!p->dc || !TargetOf(p->dc, &p->t)) return false;
  RECT r = DeviceRect(p->t, x, y, static_cast<int64_t>(x) + 1, static_cast<int64_t>(y) + 1);
  if (Empty(r)) return false;
  p->row = p->t.surface.Row(r.top);
  p->column = r.left;
  return true;
}
}  // namespace

SELENODIA_API COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  std::lock_guard lock(Lock());
  Pixel p;
  if (!DevicePixel(hdc, x, y, &p)) return CLR_INVALID;
  Store(p.t.surface, p.row, p.column, Encode(p.t.surface, color & 0xFFFFFF));
  Touched(p.dc);
  return Decode(p.t.surface, p.row, p.column);
}

SELENODIA_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  std::lock_guard lock(Lock());
  Pixel p;
  if (!DevicePixel(hdc, x, y, &p)) return CLR_INVALID;
  return Decode(p.t.surface, p.row, p.column);
}

SELENODIA_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                                 DWORD rop) {
  std::lock_guard lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  bool needsSource = rop == SRCCOPY;
  if (!needsSource && rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT)
    return FALSE;
  Dc* src = needsSource ? FindDc(hdcSrc) : nullptr;
  if (needsSource && !src) return FALSE;
  Target t;
  if (!TargetOf(dc, &t) || cx <= 0 || cy <= 0) return TRUE;
  RECT d = DeviceRect(t, x, y, static_cast<int64_t>(x) + cx, static_cast<int64_t>(y) + cy);
  if (Empty(d)) return TRUE;
  const Surface& ds = t.surface;
  if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
    COLORREF c = rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255);
    if (rop == PATCOPY) {
      Brush* brush = Find<Brush>(dc->brush, Kind::Brush);
      if (!brush || brush->null) return TRUE;
      c = brush->color;
    }
    FillDeviceRect(ds, d, c);
    Touched(dc);
    return TRUE;
  }
  if (rop == DSTINVERT) {
    for (int row = d.top; row < d.bottom; ++row) {
      uint8_t* p = ds.Row(row);
      for (int col = d.left; col < d.right; ++col)
        Store(ds, p, col, Encode(ds, ~Decode(ds, p, col) & 0xFFFFFF));
    }
    Touched(dc);
    return TRUE;
  }
  Target st;
  if (!TargetOf(src, &st)) return TRUE;
  // Source position of the destination's device (0,0), then the part of
  // the destination whose source lies inside the source surface.
  int64_t shiftX = static_cast<int64_t>(x1) + st.origin.x - (static_cast<int64_t>(x) + t.origin.x);
  int64_t shiftY = static_cast<int64_t>(y1) + st.origin.y - (static_cast<int64_t>(y) + t.origin.y);
  int64_t l = std::max<int64_t>(d.left, st.clip.left - shiftX);
  int64_t r = std::min<int64_t>(d.right, st.clip.right - shiftX);
  int64_t tp = std::max<int64_t>(d.top, st.clip.top - shiftY);
  int64_t b = std::min<int64_t>(d.bottom, st.clip.bottom - shiftY);
  if (l >= r || tp >= b) return TRUE;
  const Surface& ss = st.surface;
  int width = static_cast<int>(r - l), sx = static_cast<int>(l + shiftX);
  int bpp = BytesPerPixel(ss.format);
  // Copying within one surface goes through a copy of the source block, so
  // overlapping blocks come out as if read before any was written.
  std::vector<uint8_t> staged;
  bool overlap = ds.top == ss.top;
  if (overlap) {
    staged.resize(static_cast<size_t>(width) * bpp * static_cast<size_t>(b - tp));
    for (int64_t row = tp; row < b; ++row)
      std::memcpy(staged.data() + static_cast<size_t>(row - tp) * width * bpp,
                  ss.Row(static_cast<int>(row + shiftY)) + static_cast<size_t>(sx) * bpp,
                  static_cast<size_t>(width) * bpp);
  }
  bool same = SamePixels(ds, ss);
  uint32_t lastIn = CLR_INVALID, lastOut = 0;
  for (int64_t row = tp; row < b; ++row) {
    const uint8_t* in = overlap ? staged.data() + static_cast<size_t>(row - tp) * width * bpp
                                : ss.Row(static_cast<int>(row + shiftY)) + static_cast<size_t>(sx) * bpp;
    uint8_t* out = ds.Row(static_cast<int>(row));
    if (same) {
      std::memcpy(out + l * bpp, in, static_cast<size_t>(width) * bpp);
      continue;
    }
    for (int i = 0; i < width; ++i) {
      COLORREF c = Decode(ss, in, i);
      if (c != lastIn) {
        lastIn = c;
        lastOut = Encode(ds, c);
      }
      Store(ds, out, static_cast<int>(l) + i, lastOut);
    }
  }
  Touched(dc);
  return TRUE;
}
