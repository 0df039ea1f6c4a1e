// DrawTextW against the calls it is made of: each case is drawn once with
// DrawTextW and once with ExtTextOutW at the lines and places the format
// asks for, and the two pictures must be the same pixels; DT_CALCRECT and
// the answer are the text's measured extent. Then the rectangle helpers
// and MapWindowPoints between windows and the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "user_test_support.h"

namespace {

using namespace usertest;

// Each layout test draws the same text on separate off-screen surfaces, through DrawTextW on one
// and through ExtTextOutW at positions worked out by the test on the other, and compares the
// pixels. The surfaces start out identical, so a difference can only come from placing, clipping
// or reading the text. Measured sizes are held against GetTextExtentPoint32W and the font's height
// on the same kind of surface. The last test draws nothing: it works on plain RECT values and on
// windows made through the fixture.
class DrawTextTest : public WindowTest {};

// A 160x80 32-bit surface with a Tahoma font of 13 pixels selected.
struct Canvas {
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    // A negative height makes the bitmap top-down, so the first pixel in memory is the top left
    // one.
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
    LOGFONTW lf{};
    lf.lfHeight = -13;
    // The copied size includes the terminating zero: 7 units, well within the 32 of lfFaceName.
    std::memcpy(lf.lfFaceName, u"Tahoma", sizeof u"Tahoma");
    font = CreateFontIndirectW(&lf);
    oldFont = SelectObject(dc, font);
    // Every surface must start from the same pixels to be comparable. Rows of 32-bit pixels have
    // no padding, so 160 * 80 * 4 = 51200 bytes fill it exactly.
    std::memset(bits, 0xFF, kWidth * kHeight * 4);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Canvas() {
    // GDI objects must not be deleted while selected into a DC, so the original bitmap and font go
    // back first and the DC goes last.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Returns a copy, so a picture taken before some calls can be compared with the surface after
  // them.
  std::vector<uint32_t> Pixels() const {
    const auto* p = static_cast<const uint32_t*>(bits);
    return std::vector<uint32_t>(p, p + kWidth * kHeight);
  }
  SIZE Extent(const std::u16string& s) const {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, s.data(), static_cast<int>(s.size()), &size);
    return size;
  }
  int LineHeight() const {
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
  }
  void Line(int x, int y, const std::u16string& s, const RECT* clip) {
    ExtTextOutW(dc, x, y, clip ? ETO_CLIPPED : 0, clip, s.data(), static_cast<UINT>(s.size()), nullptr);
  }
  static constexpr int kWidth = 160, kHeight = 80;
  HDC dc;
  HBITMAP bitmap;
  HFONT font;
  HGDIOBJ old, oldFont;
  // Set by CreateDIBSection; the memory belongs to the bitmap and is gone once that is deleted.
  void* bits = nullptr;
};

TEST_F(DrawTextTest, LinesArePlacedAsTheFormatSays) {
  const RECT box{10, 5, 110, 70};
  struct Case {
    const char* what;
    std::u16string text;
    UINT format;
    std::vector<std::u16string> lines;  // as drawn
  };
  const Case cases[] = {
      {"left, top", u"First quarter", DT_LEFT, {u"First quarter"}},
      {"centred", u"Full", DT_CENTER | DT_SINGLELINE, {u"Full"}},
      {"right", u"New", DT_RIGHT, {u"New"}},
      {"vertically centred", u"Waxing", DT_VCENTER | DT_SINGLELINE, {u"Waxing"}},
      {"at the bottom", u"Waning", DT_BOTTOM | DT_SINGLELINE | DT_RIGHT, {u"Waning"}},
      {"line feeds", u"Moon\r\nrise\nset", DT_LEFT, {u"Moon", u"rise", u"set"}},
      {"word breaks", u"Waxing gibbous moon tonight", DT_WORDBREAK | DT_CENTER,
       {u"Waxing gibbous", u"moon tonight"}},
      {"no word breaks without DT_WORDBREAK", u"Waxing gibbous moon tonight", DT_LEFT,
       {u"Waxing gibbous moon tonight"}},
      {"prefixes dropped", u"&Phase && age", DT_LEFT, {u"Phase & age"}},
      {"prefixes kept", u"&Phase", DT_NOPREFIX, {u"&Phase"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas drawn, expected;
    RECT r = box;
    const int answer = DrawTextW(drawn.dc, c.text.c_str(), -1, &r, c.format);
    const int h = expected.LineHeight();
    int top = box.top;
    // With h = 15 the centred line starts at 5 + (65 - 15) / 2 = 30 and the bottom one at 70 - 15
    // = 55.
    if (c.format & DT_VCENTER) top = box.top + (box.bottom - box.top - h) / 2;
    if (c.format & DT_BOTTOM) top = box.bottom - h;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const int w = expected.Extent(c.lines[i]).cx;
      int x = box.left;
      if (c.format & DT_CENTER) x = box.left + (box.right - box.left - w) / 2;
      if (c.format & DT_RIGHT) x = box.right - w;
      // DrawTextW clips to its rectangle by default, so the expected line is clipped too; a line
      // wider than 100 pixels is cut alike in both pictures.
      expected.Line(x, top + h * static_cast<int>(i), c.lines[i], &box);
    }
    EXPECT_EQ(drawn.Pixels(), expected.Pixels());
    const int height = h * static_cast<int>(c.lines.size());
    // For the vertically placed formats the answer runs from the top of the rectangle to the
    // bottom of the text. With h = 15 that is 30 + 15 - 5 = 40 when centred and 65 at the bottom;
    // otherwise it is the height of the lines alone.
    EXPECT_EQ(answer, (c.format & (DT_VCENTER | DT_BOTTOM)) ? top + height - box.top : height);
    EXPECT_TRUE(EqualRect(&r, &box)) << "only DT_CALCRECT changes the rectangle";
  }
}

TEST_F(DrawTextTest, ClippedToTheRectangleUnlessNoClip) {
  const std::u16string text = u"Perigee";
  RECT box{20, 20, 40, 30};
  Canvas clipped, unclipped, expected;
  DrawTextW(clipped.dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE);
  DrawTextW(unclipped.dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_NOCLIP);
  expected.Line(20, 20, text, &box);
  EXPECT_EQ(clipped.Pixels(), expected.Pixels());
  Canvas whole;
  whole.Line(20, 20, text, nullptr);
  EXPECT_EQ(unclipped.Pixels(), whole.Pixels());
  // If the text fitted into the 20x10 box, the two checks above would hold without any clipping;
  // this shows that something was cut.
  EXPECT_NE(clipped.Pixels(), unclipped.Pixels());
}

TEST_F(DrawTextTest, CalcRectMeasuresAndDrawsNothing) {
  Canvas c;
  const std::vector<uint32_t> blank = c.Pixels();
  const int h = c.LineHeight();
  RECT r{5, 7, 200, 300};
  EXPECT_EQ(DrawTextW(c.dc, u"Apogee\nperigee passage", -1, &r, DT_CALCRECT), 2 * h);
  // Left and top stay where they were; right follows the widest line, here the second, and the old
  // 200 and 300 do not matter.
  EXPECT_EQ(r.right, 5 + c.Extent(u"perigee passage").cx);
  EXPECT_EQ(r.bottom, 7 + 2 * h);
  // A word-broken text keeps to the width (but a longer word widens it).
  r = RECT{0, 0, 70, 0};
  EXPECT_EQ(DrawTextW(c.dc, u"Moon moon moon", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * h);
  // The blank at which the line breaks does not count towards the width.
  EXPECT_EQ(r.right, c.Extent(u"Moon moon").cx);
  r = RECT{0, 0, 10, 0};
  // A count of 5 ends the text at "Selen", and a single line widens the rectangle beyond its 10
  // pixels.
  DrawTextW(c.dc, u"Selenography", 5, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, c.Extent(u"Selen").cx);
  EXPECT_EQ(r.bottom, h);
  EXPECT_EQ(c.Pixels(), blank);
  SetLastError(0);
  EXPECT_EQ(DrawTextW(c.dc, nullptr, -1, &r, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(DrawTextW(c.dc, u"x", -1, nullptr, 0), 0);
}

TEST_F(DrawTextTest, RectanglesAndPointsBetweenWindows) {
  RECT a, b;
  ASSERT_TRUE(SetRect(&a, 1, 2, 3, 4));
  // Each edge has its own decimal place, 1 + 20 + 300 + 4000, so two edges stored the wrong way
  // round would change the sum.
  EXPECT_EQ(a.left + a.top * 10 + a.right * 100 + a.bottom * 1000, 4321);
  b = a;
  EXPECT_TRUE(EqualRect(&a, &b));
  // One edge at a time is moved by a single pixel, so a comparison that skipped an edge would be
  // noticed.
  for (LONG RECT::*edge : {&RECT::left, &RECT::top, &RECT::right, &RECT::bottom}) {
    b = a;
    b.*edge += 1;
    EXPECT_FALSE(EqualRect(&a, &b));
  }
  EXPECT_FALSE(EqualRect(&a, nullptr));
  ASSERT_TRUE(SetRectEmpty(&a));
  EXPECT_TRUE(EqualRect(&a, &(const RECT&)RECT{0, 0, 0, 0}));

  HWND top = Make(nullptr, 10, 20, 100, 100);
  HWND child = Make(top, 5, 6, 50, 50, WS_CHILD | WS_VISIBLE);
  POINT points[2] = {{1, 1}, {2, 3}};
  // The child's origin on the screen is (10 + 5, 20 + 6) = (15, 26), which takes (1, 1) to (16,
  // 27). The answer packs the x shift into the low word and the y shift into the high word.
  const int offset = MapWindowPoints(child, HWND_DESKTOP, points, 2);
  EXPECT_EQ(points[0].x, 16);
  EXPECT_EQ(points[0].y, 27);
  EXPECT_EQ(points[1].x, 17);
  EXPECT_EQ(points[1].y, 29);
  EXPECT_EQ(offset, MAKELONG(15, 26));
  // Back again, and from the screen into a window: negative offsets.
  EXPECT_EQ(MapWindowPoints(HWND_DESKTOP, child, points, 2), MAKELONG(-15, -26));
  EXPECT_EQ(points[1].x, 2);
  EXPECT_EQ(points[1].y, 3);
  RECT r{0, 0, 4, 4};
  // A RECT has the layout of two POINTs, so it is mapped as a pair. Between child and parent only
  // the child's own (5, 6) is added: bottom becomes 4 + 6 = 10.
  MapWindowPoints(child, top, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 10);
  DestroyWindow(top);
  SetLastError(0);
  EXPECT_EQ(MapWindowPoints(top, HWND_DESKTOP, points, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
