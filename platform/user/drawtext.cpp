/*
 * drawtext.cpp: DrawTextW, formatted text in a rectangle (see winuser.h),
 * laid out with the line breaking of the platform's own controls
 * (WrapText) and drawn line by line with ExtTextOutW.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "user/internal.h"

namespace selenodia::user {
namespace {

/* The text with its prefix marks dropped: "&x" is "x", "&&" is "&". */
std::u16string WithoutPrefixes(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A mark followed by another character is skipped and that character is kept, so "a&&b" gives
    // "a&b" and "&&&x" gives "&x". A lone mark at the very end is dropped.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out += text[i];
  }
  return out;
}

}  // namespace
}  // namespace selenodia::user

using namespace selenodia::user;

int DrawTextW(HDC hdc, LPCWSTR lpString, int cchText, LPRECT lpRect, UINT uFormat) {
  if (!hdc || !lpString || !lpRect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative count means the text ends at its terminator; otherwise exactly cchText characters
  // are read and no terminator is needed.
  std::u16string_view given(lpString, cchText < 0 ? static_cast<size_t>(lstrlenW(lpString)) : static_cast<size_t>(cchText));
  const std::u16string text = (uFormat & DT_NOPREFIX) ? std::u16string(given) : WithoutPrefixes(given);
  HFONT font = static_cast<HFONT>(GetCurrentObject(hdc, OBJ_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(hdc, &tm);
  const int lineHeight = tm.tmHeight;

  std::vector<std::u16string> lines;
  if (uFormat & DT_SINGLELINE) lines.push_back(text);
  else lines = WrapText(text, (uFormat & DT_WORDBREAK) ? std::max<int>(1, lpRect->right - lpRect->left) : 0, font);
  std::vector<int> widths;
  int widest = 0;
  for (const std::u16string& line : lines) {
    SIZE size{0, 0};
    if (!line.empty()) GetTextExtentPoint32W(hdc, line.data(), static_cast<int>(line.size()), &size);
    // Empty lines get a width of 0 too, so widths[i] matches lines[i] in the drawing loop.
    widths.push_back(size.cx);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  const int height = lineHeight * static_cast<int>(lines.size());

  int top = lpRect->top;
  if (uFormat & DT_SINGLELINE) {
    if (uFormat & DT_VCENTER) top = lpRect->top + (lpRect->bottom - lpRect->top - lineHeight) / 2;
    else if (uFormat & DT_BOTTOM) top = lpRect->bottom - lineHeight;
  }
  // With DT_VCENTER or DT_BOTTOM the answer runs from the rectangle's top to the text's bottom.
  // For a rectangle from 10 to 50 and a line height of 20, DT_VCENTER puts top at 20 and answers
  // 30.
  const int answer = (uFormat & DT_SINGLELINE) && (uFormat & (DT_VCENTER | DT_BOTTOM)) ? top + height - lpRect->top
                                                                                        : height;
  // Measuring changes the rectangle and returns before the device context is touched.
  if (uFormat & DT_CALCRECT) {
    lpRect->right = lpRect->left + widest;
    lpRect->bottom = lpRect->top + height;
    return answer;
  }
  // x and y below are upper left corners, so the alignment is forced here and the caller's is put
  // back after the loop.
  const UINT align = SetTextAlign(hdc, TA_LEFT | TA_TOP);
  const UINT options = (uFormat & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (size_t i = 0; i < lines.size(); ++i) {
    int x = lpRect->left;
    if (uFormat & DT_CENTER) x = lpRect->left + (lpRect->right - lpRect->left - widths[i]) / 2;
    else if (uFormat & DT_RIGHT) x = lpRect->right - widths[i];
    const int y = top + lineHeight * static_cast<int>(i);
    if (!lines[i].empty())
      ExtTextOutW(hdc, x, y, options, lpRect, lines[i].data(), static_cast<UINT>(lines[i].size()), nullptr);
  }
  SetTextAlign(hdc, align);
  return answer;
}
