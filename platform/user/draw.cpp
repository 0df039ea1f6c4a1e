/*
 * draw.cpp: the few drawing steps of the platform's own menus and message
 * boxes, made with the public GDI calls.
 */
#include "user/internal.h"

namespace selenodia::user {

namespace {

/* A memory context in the system font for measuring; made per call. */
struct MeasureDc {
  HDC dc = CreateCompatibleDC(nullptr);
  ~MeasureDc() {
    if (dc) DeleteDC(dc);
  }
};

}  // namespace

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  if (!brush) return;
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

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

void DrawTextAt(HDC dc, int x, int y, std::u16string_view text, COLORREF color) {
  if (text.empty()) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

SIZE MeasureText(std::u16string_view text) {
  MeasureDc m;
  SIZE size{0, 0};
  if (!m.dc) return size;
  if (text.empty()) {
    TEXTMETRICW tm;
    if (GetTextMetricsW(m.dc, &tm)) size.cy = tm.tmHeight;
    return size;
  }
  GetTextExtentPoint32W(m.dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

int SystemTextHeight() { return MeasureText(u"").cy; }

std::vector<std::u16string> WrapText(std::u16string_view text, int width) {
  std::vector<std::u16string> lines;
  MeasureDc m;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    std::u16string_view para = text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (!para.empty() && para.back() == u'\r') para.remove_suffix(1);
    do {
      int fit = static_cast<int>(para.size());
      if (m.dc && width > 0 && !para.empty()) {
        SIZE sz;
        GetTextExtentExPointW(m.dc, para.data(), static_cast<int>(para.size()), width, &fit, nullptr, &sz);
        if (fit < 1) fit = 1;
      }
      size_t take = static_cast<size_t>(fit);
      if (take < para.size()) {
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
