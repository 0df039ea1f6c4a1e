/*
 * draw.cpp: the few drawing steps of the platform's own menus, message
 * boxes and controls, made with the public GDI calls.
 */
#include <algorithm>
#include <climits>

#include "user/internal.h"

namespace selenodia::user {

namespace {

/* A memory context in the given font (the system font when null) for
 * measuring; made per call. */
struct MeasureDc {
  // The member dc is initialised before this body runs, so the font can go straight in. When no
  // context could be made dc stays null, and the measuring functions below test it first.
  explicit MeasureDc(HFONT font = nullptr) {
    if (dc && font) SelectObject(dc, font);
  }
  HDC dc = CreateCompatibleDC(nullptr);
  ~MeasureDc() {
    if (dc) DeleteDC(dc);  // a deleted context lets go of its font
  }
};

}  // namespace

// FillRect leaves out the right and bottom edges, so a rectangle from x to x + 1 fills exactly one
// column. The drawing code here and in the list counts on that.
void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  if (!brush) return;
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Draws `width` nested rings of one pixel, each one step further in, and stops once a ring would
// be empty. On a 5 by 5 rectangle with width 4 the rings span 0..5, 1..4 and 2..3; the fourth
// would be 3..2, so it ends there.
void Frame(HDC dc, const RECT& r, COLORREF color, int width) {
  for (int i = 0; i < width; ++i) {
    RECT in{r.left + i, r.top + i, r.right - i, r.bottom - i};
    if (in.left >= in.right || in.top >= in.bottom) return;
    FillSolid(dc, RECT{in.left, in.top, in.right, in.top + 1}, color);
    FillSolid(dc, RECT{in.left, in.bottom - 1, in.right, in.bottom}, color);
    FillSolid(dc, RECT{in.left, in.top, in.left + 1, in.bottom}, color);
    FillSolid(dc, RECT{in.right - 1, in.top, in.right, in.bottom}, color);
  }
}

// Uses whatever font is selected in dc, and leaves the background mode, text colour and alignment
// changed for the caller.
void DrawTextAt(HDC dc, int x, int y, std::u16string_view text, COLORREF color) {
  if (text.empty()) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

void DottedFrame(HDC dc, const RECT& r, COLORREF color) {
  for (LONG x = r.left; x < r.right; x += 2) {
    SetPixel(dc, x, r.top, color);
    SetPixel(dc, x, r.bottom - 1, color);
  }
  for (LONG y = r.top; y < r.bottom; y += 2) {
    SetPixel(dc, r.left, y, color);
    SetPixel(dc, r.right - 1, y, color);
  }
}

void DownArrow(HDC dc, const RECT& r, COLORREF color) {
  int w = static_cast<int>(r.right - r.left), h = static_cast<int>(r.bottom - r.top);
  // For a 16 by 16 rectangle half is 4, cx is 8 and top is 6, so the rows are 8, 6, 4 and 2 pixels
  // wide, centred on x = 8.
  int half = std::max(1, std::min(w, h) / 4);  // rows of the triangle
  int cx = static_cast<int>(r.left) + w / 2, top = static_cast<int>(r.top) + (h - half) / 2;
  for (int i = 0; i < half; ++i) {
    int reach = half - i;
    FillSolid(dc, RECT{cx - reach, top + i, cx + reach, top + i + 1}, color);
  }
}

void CheckMark(HDC dc, const RECT& r, COLORREF color, int width) {
  // Two strokes: down from the left third to the bottom quarter, then up to
  // the top right, one column at a time.
  int w = static_cast<int>(r.right - r.left), h = static_cast<int>(r.bottom - r.top);
  if (w < 3 || h < 3) return;
  int x0 = static_cast<int>(r.left), y0 = static_cast<int>(r.top);
  // In a 10 by 10 box midX is 4, lowY 7, startY 5 and endY 2: the stroke runs from y = 5 at x = 0
  // down to 7 at x = 4, then up to 2 at x = 9.
  int midX = w * 2 / 5, lowY = h * 3 / 4, startY = h / 2, endY = h / 5;
  for (int x = 0; x < w; ++x) {
    int y = x <= midX ? startY + (lowY - startY) * x / std::max(1, midX)
                      : lowY - (lowY - endY) * (x - midX) / std::max(1, w - 1 - midX);
    FillSolid(dc, RECT{x0 + x, y0 + y - width / 2, x0 + x + 1, y0 + y - width / 2 + width}, color);
  }
}

FontScope::FontScope(HDC dc, HFONT font)
    : dc_(dc), old_(SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT))) {}

FontScope::~FontScope() {
  // The old font goes back in, so the caller may delete the scoped font afterwards. A null old_
  // means the selection failed and there is nothing to restore.
  if (old_) SelectObject(dc_, old_);
}

int TextHeight(HFONT font) {
  MeasureDc m(font);
  TEXTMETRICW tm;
  return m.dc && GetTextMetricsW(m.dc, &tm) ? static_cast<int>(tm.tmHeight) : 0;
}

// Element i is the width of the first i + 1 characters, not of character i alone. The result
// always has one element per character, all zero when no context could be made.
std::vector<int> TextExtents(std::u16string_view text, HFONT font) {
  std::vector<int> out(text.size(), 0);
  MeasureDc m(font);
  if (!m.dc || text.empty()) return out;
  int fit = 0;
  SIZE sz;
  GetTextExtentExPointW(m.dc, text.data(), static_cast<int>(text.size()), INT32_MAX, &fit, out.data(), &sz);
  return out;
}

SIZE MeasureText(std::u16string_view text, HFONT font) {
  MeasureDc m(font);
  SIZE size{0, 0};
  if (!m.dc) return size;
  // Empty text still has the height of a line; SystemTextHeight relies on this branch.
  if (text.empty()) {
    TEXTMETRICW tm;
    if (GetTextMetricsW(m.dc, &tm)) size.cy = tm.tmHeight;
    return size;
  }
  GetTextExtentPoint32W(m.dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

int SystemTextHeight() { return MeasureText(u"").cy; }

std::vector<std::u16string> WrapText(std::u16string_view text, int width, HFONT font) {
  std::vector<std::u16string> lines;
  MeasureDc m(font);
  size_t start = 0;
  // The test is <= so that text ending in a newline yields a last empty line, and empty text
  // yields one empty line.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    std::u16string_view para = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (!para.empty() && para.back() == u'\r') para.remove_suffix(1);
    do {
      int fit = static_cast<int>(para.size());
      if (m.dc && width > 0 && !para.empty()) {
        SIZE sz;
        GetTextExtentExPointW(m.dc, para.data(), static_cast<int>(para.size()), width, &fit, nullptr, &sz);
        // Taking at least one character keeps the loop moving when the width is narrower than a
        // single glyph.
        if (fit < 1) fit = 1;
      }
      size_t take = static_cast<size_t>(fit);
      if (take < para.size()) {
        // Looks one character past what fits, so a space right at the edge counts as a break: "ab
        // cd" with room for two characters splits into "ab" and "cd". A space at index 0 is
        // ignored, since it would give an empty line.
        size_t space = para.substr(0, take + 1).find_last_of(u' ');
        if (space != std::u16string_view::npos && space > 0) take = space;
      }
      std::u16string_view line = para.substr(0, take);
      lines.emplace_back(line);
      para.remove_prefix(take);
      while (!para.empty() && para.front() == u' ' && take > 0) para.remove_prefix(1);
    } while (!para.empty());
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace selenodia::user
