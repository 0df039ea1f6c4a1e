// Shapes and copies pixel by pixel: Rectangle, RoundRect and FillRect with
// the platform's edge rules, BitBlt's clipping and depth conversion, and
// drawing far outside a surface.

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gdi/gdi.h"
#include "selenodia/device.h"
#include "selenodia/screen.h"
#include "surface.h"
#include "temp_device.h"

using gditest::Dib;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
const std::map<COLORREF, char> kLegend = {{kWhite, '.'}, {kRed, 'F'}, {kBlue, 'I'}};

// Selects a red pen and a blue brush (or the given stock objects) for one
// test and puts the previous ones back.
class Tools {
 public:
  Tools(HDC dc, bool nullPen = false, bool nullBrush = false, int penWidth = 0) : dc_(dc) {
    pen_ = nullPen ? nullptr : CreatePen(PS_SOLID, penWidth, kRed);
    brush_ = nullBrush ? nullptr : CreateSolidBrush(kBlue);
    oldPen_ = SelectObject(dc, pen_ ? pen_ : GetStockObject(NULL_PEN));
    oldBrush_ = SelectObject(dc, brush_ ? brush_ : GetStockObject(NULL_BRUSH));
  }
  ~Tools() {
    SelectObject(dc_, oldPen_);
    SelectObject(dc_, oldBrush_);
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
  }

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ oldPen_, oldBrush_;
};

std::string Joined(const std::vector<std::string>& rows) {
  std::string s = "\n";
  for (const auto& r : rows) s += r + "\n";
  return s;
}

}  // namespace

TEST(GdiRaster, RectangleFrameAndFillPixelByPixel) {
  for (int bits : {16, 24, 32}) {
    Dib dib(16, 12, bits);
    dib.Fill(0xFF);
    {
      Tools tools(dib.dc());
      ASSERT_TRUE(Rectangle(dib.dc(), 2, 3, 12, 9));
    }
    std::vector<std::string> expected = {
        "................",
        "................",
        "................",
        "..FFFFFFFFFF....",
        "..FIIIIIIIIF....",
        "..FIIIIIIIIF....",
        "..FIIIIIIIIF....",
        "..FIIIIIIIIF....",
        "..FFFFFFFFFF....",
        "................",
        "................",
        "................",
    };
    EXPECT_EQ(Joined(dib.Picture(kLegend)), Joined(expected)) << bits << " bits";
  }
}

TEST(GdiRaster, RectangleWithNullPenOrBrush) {
  Dib dib(8, 6, 32);
  dib.Fill(0xFF);
  {
    Tools tools(dib.dc(), /*nullPen=*/true);
    Rectangle(dib.dc(), 1, 1, 6, 5);
  }
  std::vector<std::string> filled = {
      "........",
      ".IIII...",
      ".IIII...",
      ".IIII...",
      "........",
      "........",
  };
  EXPECT_EQ(Joined(dib.Picture(kLegend)), Joined(filled)) << "without a pen the shape loses a column and a row";

  dib.Fill(0xFF);
  {
    Tools tools(dib.dc(), false, /*nullBrush=*/true);
    Rectangle(dib.dc(), 1, 1, 6, 5);
  }
  std::vector<std::string> framed = {
      "........",
      ".FFFFF..",
      ".F...F..",
      ".F...F..",
      ".FFFFF..",
      "........",
  };
  EXPECT_EQ(Joined(dib.Picture(kLegend)), Joined(framed));
}

TEST(GdiRaster, PenWidthsZeroAndOneDrawOnePixel) {
  for (int width : {0, 1}) {
    Dib dib(6, 6, 24);
    dib.Fill(0xFF);
    Tools tools(dib.dc(), false, false, width);
    Rectangle(dib.dc(), 0, 0, 6, 6);
    EXPECT_EQ(dib.At(1, 1), kBlue) << width;
    EXPECT_EQ(dib.At(0, 3), kRed) << width;
  }
  Dib dib(8, 8, 24);
  dib.Fill(0xFF);
  Tools tools(dib.dc(), false, false, 2);
  Rectangle(dib.dc(), 0, 0, 8, 8);
  EXPECT_EQ(dib.At(1, 4), kRed) << "a two-pixel pen";
  EXPECT_EQ(dib.At(2, 4), kBlue);
}

TEST(GdiRaster, EmptyAndInvertedShapesDrawNothing) {
  struct Case {
    RECT r;
  } cases[] = {{{5, 5, 5, 10}}, {{5, 5, 10, 5}}, {{10, 5, 5, 10}}, {{5, 10, 10, 5}}, {{10, 10, 5, 5}}};
  Dib dib(16, 16, 32);
  for (const Case& c : cases) {
    dib.Fill(0xFF);
    HBRUSH brush = CreateSolidBrush(kBlue);
    EXPECT_NE(FillRect(dib.dc(), &c.r, brush), 0);
    DeleteObject(brush);
    {
      Tools tools(dib.dc());
      Rectangle(dib.dc(), c.r.left, c.r.top, c.r.right, c.r.bottom);
      RoundRect(dib.dc(), c.r.left, c.r.top, c.r.right, c.r.bottom, 4, 4);
    }
    EXPECT_EQ(dib.Ink(kWhite), 0) << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
  }
  // A one-pixel rectangle is its frame alone.
  dib.Fill(0xFF);
  Tools tools(dib.dc());
  Rectangle(dib.dc(), 3, 3, 4, 4);
  EXPECT_EQ(dib.Ink(kWhite), 1);
  EXPECT_EQ(dib.At(3, 3), kRed);
}

TEST(GdiRaster, FillRectCoversLeftToRightMinusOne) {
  Dib dib(8, 4, 16);
  dib.Fill(0xFF);
  RECT r{2, 1, 5, 3};
  HBRUSH brush = CreateSolidBrush(kBlue);
  FillRect(dib.dc(), &r, brush);
  std::vector<std::string> expected = {"........", "..III...", "..III...", "........"};
  EXPECT_EQ(Joined(dib.Picture(kLegend)), Joined(expected));
  // The brush passed is used, not the selected one; a null brush paints
  // nothing; a missing rectangle is refused.
  EXPECT_NE(FillRect(dib.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
  EXPECT_EQ(FillRect(dib.dc(), nullptr, brush), 0);
  DeleteObject(brush);
  EXPECT_EQ(dib.Ink(kWhite), 6);
}

// RoundRect for corner sizes from none to larger than the rectangle: the
// shape stays inside its rectangle, is symmetric both ways, its frame is
// closed (the fill never touches the outside) and bigger corners cut more.
TEST(GdiRaster, RoundRectCornersAreSymmetricClosedAndInside) {
  const int L = 3, T = 2, R = 23, B = 16;  // 20 x 14
  int previousCut = -1;
  for (int corner : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 20, 40}) {
    Dib dib(28, 20, 24);
    dib.Fill(0xFF);
    {
      Tools tools(dib.dc());
      ASSERT_TRUE(RoundRect(dib.dc(), L, T, R, B, corner, corner));
    }
    auto pic = dib.Picture(kLegend);
    int cut = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 28; ++x) {
        char c = pic[y][x];
        ASSERT_NE(c, '?') << "corner " << corner;
        bool inside = x >= L && x < R && y >= T && y < B;
        if (!inside) {
          EXPECT_EQ(c, '.') << "corner " << corner << " at " << x << "," << y;
          continue;
        }
        int mx = L + R - 1 - x, my = T + B - 1 - y;
        EXPECT_EQ(c, pic[y][mx]) << "left-right symmetry, corner " << corner << " at " << x << "," << y;
        EXPECT_EQ(c, pic[my][x]) << "top-bottom symmetry, corner " << corner << " at " << x << "," << y;
        if (c == '.') ++cut;
        if (c == 'I') {
          for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            EXPECT_NE(pic[y + dy][x + dx], '.') << "fill touches outside, corner " << corner;
        }
      }
    }
    // The middle of each edge is always frame.
    EXPECT_EQ(pic[T][(L + R) / 2], 'F') << corner;
    EXPECT_EQ(pic[(T + B) / 2][L], 'F') << corner;
    if (corner <= 1) {
      EXPECT_EQ(cut, 0) << "no corner is a rectangle";
    }
    if (corner >= 4) {
      EXPECT_EQ(pic[T][L], '.') << "corner pixel cut at " << corner;
    }
    EXPECT_GE(cut, previousCut) << corner;
    previousCut = cut;
  }
}

TEST(GdiRaster, RoundRectPanelAtTheItemsCornerSizes) {
  // The item's panel: corner 5 at 96 dpi, 10 at 192 dpi; each cuts its
  // corners and leaves the long edges straight.
  for (int corner : {5, 10}) {
    Dib dib(60, 30, 16);
    dib.Fill(0xFF);
    Tools tools(dib.dc());
    RoundRect(dib.dc(), 0, 0, 60, 30, corner, corner);
    EXPECT_EQ(dib.At(0, 0), kWhite) << corner;
    EXPECT_EQ(dib.At(30, 0), kRed) << corner;
    EXPECT_EQ(dib.At(0, 15), kRed) << corner;
    EXPECT_EQ(dib.At(corner, 0), kRed) << "edge straight from the corner on, " << corner;
    EXPECT_EQ(dib.At(30, 15), kBlue) << corner;
  }
}

namespace {

// One recorded RoundRect call and the pixels the platform drew around it.
struct RecordedCall {
  std::string line;
  int l, t, r, b, w, h;
  bool nullBrush;
  std::vector<std::string> rows;  // columns l-1 .. r, rows t-1 .. b
};

std::vector<RecordedCall> ReadRecordedCalls(const std::string& path) {
  std::ifstream in(path);
  std::vector<RecordedCall> calls;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("RoundRect(", 0) == 0) {
      RecordedCall c{line, 0, 0, 0, 0, 0, 0, false, {}};
      char brush[32] = {};
      if (std::sscanf(line.c_str(), "RoundRect(%d,%d,%d,%d,%d,%d) pen=solid brush=%31s", &c.l, &c.t, &c.r, &c.b,
                      &c.w, &c.h, brush) != 7)
        continue;
      c.nullBrush = std::string(brush) == "NULL_BRUSH";
      calls.push_back(c);
    } else if (!line.empty() && line[0] != '#' && !calls.empty()) {
      calls.back().rows.push_back(line);
    }
  }
  return calls;
}

}  // namespace

// The recorded calls redrawn on the recording's surface (64 x 48, black)
// at every depth the item draws into: the window around each shape must
// match the record pixel for pixel and nothing outside it may change.
TEST(GdiRaster, RoundRectDrawsThePlatformsPixels) {
  auto calls = ReadRecordedCalls(std::string(SELENODIA_GDI_TEST_DATA) + "/roundrect.txt");
  ASSERT_EQ(calls.size(), 44u);
  const std::map<COLORREF, char> legend = {{RGB(0, 0, 0), '.'}, {kRed, '#'}, {kBlue, '+'}};
  for (int bits : {16, 24, 32}) {
    for (const RecordedCall& c : calls) {
      ASSERT_EQ(c.rows.size(), static_cast<size_t>(c.b - c.t + 2)) << c.line;
      Dib dib(64, 48, bits);
      dib.Fill(0);
      {
        Tools tools(dib.dc(), false, c.nullBrush);
        ASSERT_TRUE(RoundRect(dib.dc(), c.l, c.t, c.r, c.b, c.w, c.h)) << c.line;
      }
      auto picture = dib.Picture(legend);
      std::vector<std::string> window;
      int inked = 0;
      for (int y = c.t - 1; y <= c.b; ++y) {
        window.push_back(picture[y].substr(c.l - 1, c.r - c.l + 2));
        for (char ch : window.back()) inked += ch != '.';
      }
      EXPECT_EQ(Joined(window), Joined(c.rows)) << c.line << " at " << bits << " bits";
      EXPECT_EQ(dib.Ink(RGB(0, 0, 0)), inked) << c.line << ": drawn outside its rectangle";
    }
  }
}

// A circle of radius 10^9 whose outline crosses the surface diagonally: the
// corner arithmetic must stay exact at sizes near the 32-bit limit, so every
// pixel well inside is brush, every pixel well outside is untouched, and the
// outline between them is one unbroken line.
TEST(GdiRaster, RoundRectHugeCornersFollowTheEllipse) {
  const long long c = 707106773, r = 1000000000;
  Dib dib(16, 16, 32);
  dib.Fill(0xFF);
  {
    Tools tools(dib.dc());
    ASSERT_TRUE(RoundRect(dib.dc(), static_cast<int>(-c - r), static_cast<int>(-c - r), static_cast<int>(-c + r),
                          static_cast<int>(-c + r), static_cast<int>(2 * r), static_cast<int>(2 * r)));
  }
  auto pic = dib.Picture(kLegend);
  const long double centre = -c - 0.5L, radius = r - 0.5L;
  for (int y = 0; y < 16; ++y) {
    int pen = 0;
    for (int x = 0; x < 16; ++x) {
      long double dx = x - centre, dy = y - centre;
      long double off = std::sqrt(dx * dx + dy * dy) - radius;
      char ch = pic[y][x];
      pen += ch == 'F';
      if (off < -1.5L) {
        EXPECT_EQ(ch, 'I') << x << "," << y << Joined(pic);
      } else if (off > 1.0L) {
        EXPECT_EQ(ch, '.') << x << "," << y << Joined(pic);
      }
    }
    // The outline runs from (14, 0) to (0, 14).
    if (y <= 14) {
      EXPECT_GE(pen, 1) << "row " << y << Joined(pic);
    }
  }
}

TEST(GdiRaster, ShapesFarOutsideOrHugeAreClipped) {
  Dib dib(10, 10, 32);
  dib.Fill(0xFF);
  Tools tools(dib.dc());
  EXPECT_TRUE(Rectangle(dib.dc(), -2000000000, -2000000000, 2000000000, 2000000000));
  EXPECT_EQ(dib.At(5, 5), kBlue) << "inside of a huge rectangle";
  dib.Fill(0xFF);
  EXPECT_TRUE(Rectangle(dib.dc(), 1000000, 1000000, 1000010, 1000010));
  EXPECT_TRUE(RoundRect(dib.dc(), -50, -50, -10, -10, 2000000000, 2000000000));
  RECT far{INT32_MIN, 3, -5, 5};
  HBRUSH brush = CreateSolidBrush(kRed);
  FillRect(dib.dc(), &far, brush);
  EXPECT_EQ(dib.Ink(kWhite), 0) << "nothing of these reaches the surface";
  // The surface lies in the middle of an ellipse spanning all coordinates.
  EXPECT_TRUE(RoundRect(dib.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX));
  EXPECT_EQ(dib.Ink(kBlue), 0);
  RECT edge{8, 8, INT32_MAX, INT32_MAX};
  FillRect(dib.dc(), &edge, brush);
  DeleteObject(brush);
  EXPECT_EQ(dib.Ink(kBlue), 4);
}

TEST(GdiBitBlt, ClipsToBothSurfaces) {
  Dib src(4, 4, 32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(src.dc(), x, y, RGB(x * 60, y * 60, 7));
  struct Case {
    int x, y, cx, cy, sx, sy;
  } cases[] = {
      {2, 2, 4, 4, 0, 0},     // whole source
      {-2, -1, 4, 4, 0, 0},   // destination off the top left
      {6, 6, 4, 4, 0, 0},     // destination off the bottom right
      {1, 1, 4, 4, -2, 1},    // source off its left and bottom
      {0, 0, 100, 100, 0, 0}, // larger than both
      {3, 3, 2, 2, 3, 3},     // source's last pixel and beyond
  };
  for (const Case& c : cases) {
    Dib dst(8, 8, 32);
    dst.Fill(0xFF);
    ASSERT_TRUE(BitBlt(dst.dc(), c.x, c.y, c.cx, c.cy, src.dc(), c.sx, c.sy, SRCCOPY));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        int sx = x - c.x + c.sx, sy = y - c.y + c.sy;
        bool inBlock = x >= c.x && x < c.x + c.cx && y >= c.y && y < c.y + c.cy;
        bool inSource = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
        COLORREF want = inBlock && inSource ? src.At(sx, sy) : kWhite;
        ASSERT_EQ(dst.At(x, y), want) << "case " << c.x << "," << c.y << " sx " << c.sx << " at " << x << "," << y;
      }
    }
  }
  Dib dst(2, 2, 32);
  EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, -3, 2, src.dc(), 0, 0, SRCCOPY)) << "a negative size copies nothing";
  EXPECT_TRUE(BitBlt(dst.dc(), INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, src.dc(), INT32_MIN, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 0x00AA0029)) << "unsupported raster operation";
  EXPECT_FALSE(BitBlt(dst.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(GdiBitBlt, ConvertsBetweenEveryPairOfDepths) {
  // Colours every format holds exactly (the 8-bit source and target use a
  // palette with them).
  const COLORREF colors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                             RGB(255, 255, 0)};
  gditest::Info palette = gditest::MakeInfo(6, -1, 8);
  for (int i = 0; i < 6; ++i)
    palette.colors[i] = RGBQUAD{GetBValue(colors[i]), GetGValue(colors[i]), GetRValue(colors[i]), 0};
  for (int i = 6; i < 256; ++i) palette.colors[i] = RGBQUAD{1, 2, 3, 0};
  palette.header.biClrUsed = 256;
  for (int from : {8, 16, 24, 32}) {
    for (int to : {8, 16, 24, 32}) {
      for (int rows : {-1, 1}) {
        gditest::Info srcInfo = palette, dstInfo = palette;
        srcInfo.header = gditest::MakeInfo(6, rows, from).header;
        dstInfo.header = gditest::MakeInfo(6, -rows, to).header;
        if (from != 8) srcInfo = gditest::MakeInfo(6, rows, from);
        if (to != 8) dstInfo = gditest::MakeInfo(6, -rows, to);
        Dib src(6, rows, from, &srcInfo), dst(6, -rows, to, &dstInfo);
        ASSERT_TRUE(src.ok() && dst.ok());
        for (int i = 0; i < 6; ++i) SetPixel(src.dc(), i, 0, colors[i]);
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 6, 1, src.dc(), 0, 0, SRCCOPY));
        for (int i = 0; i < 6; ++i)
          EXPECT_EQ(dst.At(i, 0), colors[i]) << from << " -> " << to << " rows " << rows << " colour " << i;
      }
    }
  }
  // 24 -> 16 keeps the top bits of each channel.
  Dib s24(1, 1, 24), d16(1, 1, 16);
  SetPixel(s24.dc(), 0, 0, RGB(0x87, 0x43, 0x21));
  BitBlt(d16.dc(), 0, 0, 1, 1, s24.dc(), 0, 0, SRCCOPY);
  unsigned v = d16.pixels()[0] | (d16.pixels()[1] << 8);
  EXPECT_EQ(v, ((0x87u >> 3) << 11) | ((0x43u >> 2) << 5) | (0x21u >> 3));
}

TEST(GdiBitBlt, OverlappingCopyWithinOneSurface) {
  Dib dib(6, 1, 32);
  for (int x = 0; x < 6; ++x) SetPixel(dib.dc(), x, 0, RGB(x, 0, 0));
  BitBlt(dib.dc(), 1, 0, 5, 1, dib.dc(), 0, 0, SRCCOPY);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(dib.At(x, 0), RGB(x - 1, 0, 0)) << x;
  BitBlt(dib.dc(), 0, 0, 5, 1, dib.dc(), 1, 0, SRCCOPY);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dib.At(x, 0), RGB(x, 0, 0)) << x;
}

TEST(GdiBitBlt, FillOperationsAndTheDefaultBitmap) {
  Dib dib(3, 1, 24);
  dib.Fill(0);
  EXPECT_TRUE(BitBlt(dib.dc(), 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));
  HBRUSH brush = CreateSolidBrush(kBlue);
  HGDIOBJ old = SelectObject(dib.dc(), brush);
  EXPECT_TRUE(BitBlt(dib.dc(), 1, 0, 1, 1, nullptr, 0, 0, PATCOPY));
  SelectObject(dib.dc(), old);
  DeleteObject(brush);
  EXPECT_TRUE(BitBlt(dib.dc(), 2, 0, 1, 1, nullptr, 0, 0, DSTINVERT));
  EXPECT_EQ(dib.At(0, 0), kWhite);
  EXPECT_EQ(dib.At(1, 0), kBlue);
  EXPECT_EQ(dib.At(2, 0), kWhite);
  // A new memory dc holds a 1x1 placeholder: drawing on it or copying from
  // it succeeds and changes nothing.
  HDC fresh = CreateCompatibleDC(nullptr);
  EXPECT_TRUE(BitBlt(dib.dc(), 0, 0, 3, 1, fresh, 0, 0, SRCCOPY));
  EXPECT_EQ(dib.At(0, 0), kWhite);
  EXPECT_TRUE(BitBlt(fresh, 0, 0, 3, 1, dib.dc(), 0, 0, SRCCOPY));
  EXPECT_TRUE(Rectangle(fresh, 0, 0, 5, 5));
  BITMAP bm;
  ASSERT_GT(GetObjectW(GetCurrentObject(fresh, OBJ_BITMAP), sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  DeleteDC(fresh);
}

// The screen through a window's context: origin and clipping in screen
// coordinates, and copies to and from the screen.
TEST(GdiScreen, ScreenContextsDrawAtTheirOriginClippedToTheirRectangle) {
  selenodia::test::TempDevice device;
  for (const char* depth : {"16", "24"}) {
    selenodia::device::SetSetting("depth", depth);
    selenodia::screen::Reload();
    HDC dc = selenodia::gdi::CreateScreenDC(POINT{10, 20}, RECT{10, 20, 60, 50});
    HBRUSH brush = CreateSolidBrush(kRed);
    RECT all{-100, -100, 1000, 1000};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EXPECT_EQ(selenodia::screen::PixelAt(10, 20), kRed) << depth;
    EXPECT_EQ(selenodia::screen::PixelAt(59, 49), kRed) << depth;
    EXPECT_EQ(selenodia::screen::PixelAt(60, 49), RGB(0, 0, 0)) << depth;
    EXPECT_EQ(selenodia::screen::PixelAt(9, 20), RGB(0, 0, 0)) << depth;
    EXPECT_EQ(SetPixel(dc, 0, 0, kBlue), kBlue);
    EXPECT_EQ(selenodia::screen::PixelAt(10, 20), kBlue);
    EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID) << "outside the window";

    // Screen to memory and back.
    Dib dib(4, 4, 32);
    ASSERT_TRUE(BitBlt(dib.dc(), 0, 0, 4, 4, dc, -2, 0, SRCCOPY));
    EXPECT_EQ(dib.At(2, 0), kBlue);
    EXPECT_EQ(dib.At(0, 0), RGB(0, 0, 0)) << "left of the window is not its to read";
    unsigned long long version = selenodia::screen::Version();
    ASSERT_TRUE(BitBlt(dc, 40, 20, 4, 4, dib.dc(), 0, 0, SRCCOPY));
    EXPECT_GT(selenodia::screen::Version(), version);
    EXPECT_EQ(selenodia::screen::PixelAt(52, 40), kBlue);
    EXPECT_EQ(selenodia::screen::PixelAt(53, 40), kRed) << "clipped at x 60";
    ASSERT_TRUE(selenodia::gdi::SetScreenDCGeometry(dc, POINT{0, 0}, RECT{0, 0, 5, 5}));
    EXPECT_EQ(SetPixel(dc, 6, 6, kBlue), CLR_INVALID);
    selenodia::gdi::DeleteScreenDC(dc);
  }
}
