// Fonts and text: metrics for character and cell heights, extents,
// alignment, clipping, background modes, smooth and aliased glyphs, every
// DIB depth, and Japanese text in the default (Latin) face.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "gdi/gdi.h"
#include "surface.h"

using gditest::Dib;
using gditest::MakeFont;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Selects a font into a dc for one scope.
class Selected {
 public:
  Selected(HDC dc, HFONT font) : dc_(dc), font_(font), old_(SelectObject(dc, font)) {}
  ~Selected() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

TEXTMETRICW Metrics(HDC dc) {
  TEXTMETRICW tm{};
  EXPECT_TRUE(GetTextMetricsW(dc, &tm));
  return tm;
}

SIZE Extent(HDC dc, const std::u16string& s) {
  SIZE size{-1, -1};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size));
  return size;
}

// Draws `s` black in transparent mode with the given alignment.
void Draw(HDC dc, int x, int y, UINT align, const std::u16string& s, UINT options = 0,
          const RECT* clip = nullptr) {
  SetTextColor(dc, kBlack);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, align);
  EXPECT_TRUE(ExtTextOutW(dc, x, y, options, clip, s.c_str(), static_cast<UINT>(s.size()), nullptr));
}

bool SamePixels(const Dib& a, const Dib& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

}  // namespace

TEST(GdiText, MetricsForCharacterAndCellHeights) {
  Dib dib(4, 4, 16);
  struct Case {
    int height;
  } cases[] = {{-9}, {-12}, {-24}, {-40}, {10}, {14}, {18}, {36}};
  for (const Case& c : cases) {
    Selected font(dib.dc(), MakeFont(c.height));
    TEXTMETRICW tm = Metrics(dib.dc());
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << c.height;
    EXPECT_GT(tm.tmDescent, 0) << c.height;
    EXPECT_GE(tm.tmInternalLeading, 0) << c.height;
    EXPECT_GE(tm.tmExternalLeading, 0) << c.height;
    EXPECT_GT(tm.tmAveCharWidth, 0) << c.height;
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth) << c.height;
    if (c.height < 0) {
      // The character (em) height is -lfHeight; the cell adds the leading.
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height) << c.height;
    } else {
      EXPECT_EQ(tm.tmHeight, c.height) << "a positive height is the cell";
    }
  }
  // Height 0 is the system size; more pixels make a taller cell.
  TEXTMETRICW zero, system, small, big;
  { Selected f(dib.dc(), MakeFont(0)); zero = Metrics(dib.dc()); }
  { Selected f(dib.dc(), MakeFont(-selenodia::gdi::SystemFontPixelHeight())); system = Metrics(dib.dc()); }
  { Selected f(dib.dc(), MakeFont(-10)); small = Metrics(dib.dc()); }
  { Selected f(dib.dc(), MakeFont(-30)); big = Metrics(dib.dc()); }
  EXPECT_EQ(zero.tmHeight, system.tmHeight);
  EXPECT_LT(small.tmHeight, big.tmHeight);
  EXPECT_LT(small.tmAveCharWidth, big.tmAveCharWidth);
  // The stock system font measures as its own description.
  TEXTMETRICW stock = Metrics(dib.dc());
  EXPECT_EQ(stock.tmHeight, system.tmHeight);
}

TEST(GdiText, ExtentsAddUpAndFit) {
  Dib dib(4, 4, 24);
  Selected font(dib.dc(), MakeFont(-16));
  TEXTMETRICW tm = Metrics(dib.dc());
  SIZE ab = Extent(dib.dc(), u"ab"), a = Extent(dib.dc(), u"a"), b = Extent(dib.dc(), u"b");
  EXPECT_EQ(ab.cx, a.cx + b.cx) << "no kerning";
  EXPECT_EQ(ab.cy, tm.tmHeight);
  EXPECT_LT(Extent(dib.dc(), u"iiii").cx, Extent(dib.dc(), u"WWWW").cx);
  EXPECT_EQ(Extent(dib.dc(), u"").cx, 0);

  const std::u16string text = u"88.8";
  int dx[4] = {};
  int fit = -1;
  SIZE size;
  ASSERT_TRUE(GetTextExtentExPointW(dib.dc(), text.c_str(), 4, 1 << 30, &fit, dx, &size));
  EXPECT_EQ(fit, 4);
  EXPECT_EQ(dx[3], size.cx);
  for (int i = 1; i < 4; ++i) EXPECT_GT(dx[i], dx[i - 1]);
  EXPECT_EQ(dx[0], Extent(dib.dc(), u"8").cx);
  ASSERT_TRUE(GetTextExtentExPointW(dib.dc(), text.c_str(), 4, dx[1], &fit, nullptr, &size));
  EXPECT_EQ(fit, 2) << "characters whose extent is within the maximum";
  ASSERT_TRUE(GetTextExtentExPointW(dib.dc(), text.c_str(), 4, dx[0] - 1, &fit, nullptr, &size));
  EXPECT_EQ(fit, 0);
  EXPECT_EQ(size.cx, dx[3]) << "the size is of the whole string";

  EXPECT_FALSE(GetTextExtentExPointW(dib.dc(), nullptr, 3, 0, nullptr, nullptr, &size));
  EXPECT_FALSE(GetTextExtentExPointW(dib.dc(), text.c_str(), -1, 0, nullptr, nullptr, &size));
  EXPECT_FALSE(GetTextExtentPoint32W(dib.dc(), text.c_str(), 4, nullptr));
  EXPECT_FALSE(GetTextExtentPoint32W(nullptr, text.c_str(), 4, &size));
}

// One text drawn with each alignment at the reference point that should
// put it in the same place gives the same pixels: the right edge of
// TA_RIGHT text is at x, TA_CENTER is centred on x, TA_BOTTOM stands on y,
// TA_BASELINE has its baseline on y.
TEST(GdiText, AlignmentsPlaceTheSameTextAlike) {
  const std::u16string text = u"Moon 12:34";
  Dib reference(160, 40, 32);
  reference.Fill(0xFF);
  Selected f0(reference.dc(), MakeFont(-14));
  SIZE size = Extent(reference.dc(), text);
  TEXTMETRICW tm = Metrics(reference.dc());
  const int x = 10, y = 5;
  Draw(reference.dc(), x, y, TA_LEFT | TA_TOP, text);
  ASSERT_GT(reference.Ink(kWhite), 50);
  RECT ink = reference.InkBox(kWhite);
  EXPECT_GE(ink.left, x - 1);
  EXPECT_LE(ink.right, x + size.cx + 1);
  EXPECT_GE(ink.top, y);
  EXPECT_LE(ink.bottom, y + tm.tmHeight);

  struct Case {
    const char* what;
    int x, y;
    UINT align;
  } cases[] = {
      {"right", x + size.cx, y, TA_RIGHT | TA_TOP},
      {"centre", x + size.cx / 2, y, TA_CENTER | TA_TOP},
      {"bottom", x, y + tm.tmHeight, TA_LEFT | TA_BOTTOM},
      {"baseline", x, y + tm.tmAscent, TA_LEFT | TA_BASELINE},
      {"right bottom", x + size.cx, y + tm.tmHeight, TA_RIGHT | TA_BOTTOM},
      {"centre bottom", x + size.cx / 2, y + tm.tmHeight, TA_CENTER | TA_BOTTOM},
  };
  for (const Case& c : cases) {
    Dib other(160, 40, 32);
    other.Fill(0xFF);
    Selected f(other.dc(), MakeFont(-14));
    Draw(other.dc(), c.x, c.y, c.align, text);
    EXPECT_TRUE(SamePixels(reference, other)) << c.what;
  }
}

TEST(GdiText, ClippedToTheRectangleAndToTheSurface) {
  const std::u16string text = u"WWWWWWWW";
  Dib whole(80, 30, 24), clipped(80, 30, 24);
  for (Dib* d : {&whole, &clipped}) d->Fill(0xFF);
  Selected f1(whole.dc(), MakeFont(-16)), f2(clipped.dc(), MakeFont(-16));
  RECT cell{10, 4, 30, 12};
  Draw(whole.dc(), 5, 2, TA_LEFT, text);
  Draw(clipped.dc(), 5, 2, TA_LEFT, text, ETO_CLIPPED, &cell);
  int insideInk = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 80; ++x) {
      bool inside = x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom;
      if (inside) {
        EXPECT_EQ(clipped.At(x, y), whole.At(x, y)) << x << "," << y;
        insideInk += whole.At(x, y) != kWhite;
      } else {
        ASSERT_EQ(clipped.At(x, y), kWhite) << "drawn outside the clip at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(insideInk, 0);
  EXPECT_GT(whole.Ink(kWhite), clipped.Ink(kWhite));
  // Without ETO_CLIPPED the rectangle does not clip; an inverted clip
  // rectangle clips everything away.
  Dib free(80, 30, 24), none(80, 30, 24);
  free.Fill(0xFF);
  none.Fill(0xFF);
  Selected f3(free.dc(), MakeFont(-16)), f4(none.dc(), MakeFont(-16));
  Draw(free.dc(), 5, 2, TA_LEFT, text, 0, &cell);
  EXPECT_TRUE(SamePixels(free, whole));
  RECT inverted{30, 12, 10, 4};
  Draw(none.dc(), 5, 2, TA_LEFT, text, ETO_CLIPPED, &inverted);
  EXPECT_EQ(none.Ink(kWhite), 0);
  // Text running off every edge of the surface.
  Draw(none.dc(), -30, -10, TA_LEFT, text);
  Draw(none.dc(), 70, 25, TA_LEFT, text);
  Draw(none.dc(), INT32_MAX, INT32_MIN, TA_RIGHT | TA_BOTTOM, text);
  EXPECT_GT(none.Ink(kWhite), 0);
  // Far to the left, more than the int range away from the surface.
  Dib far(80, 30, 24);
  far.Fill(0xFF);
  Selected f5(far.dc(), MakeFont(-16));
  Draw(far.dc(), INT32_MIN, 2, TA_LEFT, text);
  Draw(far.dc(), INT32_MIN, INT32_MAX, TA_LEFT | TA_BOTTOM, text);
  EXPECT_EQ(far.Ink(kWhite), 0);
}

TEST(GdiText, BackgroundModes) {
  const std::u16string text = u"Ag";
  Dib dib(60, 30, 32);
  dib.Fill(0xFF);
  Selected f(dib.dc(), MakeFont(-14));
  SIZE size = Extent(dib.dc(), text);
  SetTextColor(dib.dc(), RGB(0, 0, 255));
  SetBkColor(dib.dc(), RGB(255, 0, 0));
  EXPECT_EQ(SetBkMode(dib.dc(), OPAQUE), OPAQUE) << "a new dc is opaque";
  SetTextAlign(dib.dc(), TA_LEFT | TA_TOP);
  ASSERT_TRUE(ExtTextOutW(dib.dc(), 5, 3, 0, nullptr, text.c_str(), 2, nullptr));
  // The cell is filled with the background colour, the glyphs on top (a
  // glyph may overhang the cell, as Tahoma's "A" does on the left).
  RECT red{60, 30, 0, 0};
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      if (dib.At(x, y) == RGB(255, 0, 0)) {
        red.left = std::min<LONG>(red.left, x);
        red.top = std::min<LONG>(red.top, y);
        red.right = std::max<LONG>(red.right, x + 1);
        red.bottom = std::max<LONG>(red.bottom, y + 1);
      }
  EXPECT_EQ(red.left, 5);
  EXPECT_EQ(red.top, 3);
  EXPECT_EQ(red.right, 5 + size.cx);
  EXPECT_EQ(red.bottom, 3 + size.cy);
  EXPECT_EQ(dib.At(5, 3), RGB(255, 0, 0));

  // ETO_OPAQUE fills the given rectangle even with no text.
  dib.Fill(0xFF);
  SetBkMode(dib.dc(), TRANSPARENT);
  RECT r{1, 1, 4, 3};
  ASSERT_TRUE(ExtTextOutW(dib.dc(), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
  EXPECT_EQ(dib.Ink(kWhite), 6);
  EXPECT_EQ(dib.At(1, 1), RGB(255, 0, 0));
  // Transparent: only glyph pixels change, in shades of the text colour.
  dib.Fill(0xFF);
  ASSERT_TRUE(ExtTextOutW(dib.dc(), 5, 3, 0, nullptr, text.c_str(), 2, nullptr));
  EXPECT_GT(dib.Ink(kWhite), 10);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      COLORREF c = dib.At(x, y);
      ASSERT_EQ(GetRValue(c), GetGValue(c)) << "blend of blue over white at " << x << "," << y;
      ASSERT_EQ(GetBValue(c), 255);
    }
}

TEST(GdiText, AnUnderlinedFontDrawsALineUnderTheWholeAdvance) {
  const std::u16string text = u"i  i";  // spaces: the line is not made of glyphs
  Dib plain(80, 30, 32), under(80, 30, 32);
  plain.Fill(0xFF);
  under.Fill(0xFF);
  LOGFONTW lf{};
  lf.lfHeight = -14;
  lf.lfWeight = FW_NORMAL;
  lf.lfUnderline = TRUE;
  lf.lfQuality = NONANTIALIASED_QUALITY;
  HFONT font = CreateFontIndirectW(&lf);
  LOGFONTW back{};
  ASSERT_EQ(GetObjectW(font, sizeof back, &back), static_cast<int>(sizeof(LOGFONTW)));
  EXPECT_EQ(back.lfUnderline, TRUE);
  EXPECT_EQ(back.lfHeight, -14);
  EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW))) << "the size needed";
  EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
  Selected u(under.dc(), font);
  Selected p(plain.dc(), MakeFont(-14, NONANTIALIASED_QUALITY));
  EXPECT_EQ(Metrics(under.dc()).tmUnderlined, 255);
  EXPECT_EQ(Metrics(plain.dc()).tmUnderlined, 0);
  SIZE size = Extent(under.dc(), text);
  int ascent = Metrics(under.dc()).tmAscent;
  Draw(under.dc(), 5, 3, TA_LEFT | TA_TOP, text);
  Draw(plain.dc(), 5, 3, TA_LEFT | TA_TOP, text);
  // Rows below the baseline inked across the whole advance, and nowhere else.
  std::vector<int> rows;
  for (int y = 0; y < 30; ++y) {
    int inked = 0;
    for (int x = 0; x < 80; ++x) inked += under.At(x, y) == kBlack;
    bool full = true;
    for (int x = 5; x < 5 + size.cx; ++x) full &= under.At(x, y) == kBlack;
    if (!full) continue;
    rows.push_back(y);
    EXPECT_EQ(inked, size.cx) << "the line covers exactly the advance, row " << y;
  }
  ASSERT_FALSE(rows.empty());
  EXPECT_GT(rows.front(), 3 + ascent - 1) << "below the baseline";
  EXPECT_LT(rows.back(), 3 + size.cy);
  EXPECT_EQ(under.Ink(kWhite) - plain.Ink(kWhite), static_cast<int>(rows.size()) * size.cx)
      << "the glyphs themselves are the same";
  // Clipped like the glyphs.
  under.Fill(0xFF);
  ASSERT_GT(size.cx, 8);
  RECT clip{0, 0, 10, 30};
  Draw(under.dc(), 5, 3, TA_LEFT | TA_TOP, text, ETO_CLIPPED, &clip);
  EXPECT_EQ(under.At(9, rows.front()), kBlack);
  EXPECT_EQ(under.At(10, rows.front()), kWhite);
}

TEST(GdiText, SmoothQualitiesBlendAndOthersDoNot) {
  struct Case {
    BYTE quality;
    bool smooth;
  } cases[] = {{ANTIALIASED_QUALITY, true}, {CLEARTYPE_QUALITY, true}, {CLEARTYPE_COMPAT_QUALITY, true},
               {NONANTIALIASED_QUALITY, false}, {DRAFT_QUALITY, false}, {DEFAULT_QUALITY, false}};
  for (const Case& c : cases) {
    Dib dib(100, 30, 24);
    dib.Fill(0xFF);
    Selected f(dib.dc(), MakeFont(-15, c.quality));
    Draw(dib.dc(), 2, 2, TA_LEFT, u"Selenodia 0:59");
    int partial = 0, full = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 100; ++x) {
        COLORREF p = dib.At(x, y);
        if (p == kBlack) ++full;
        else if (p != kWhite) ++partial;
      }
    EXPECT_GT(full, 0) << int(c.quality);
    if (c.smooth)
      EXPECT_GT(partial, full / 4) << int(c.quality);
    else
      EXPECT_EQ(partial, 0) << int(c.quality);
  }
}

TEST(GdiText, DrawsIntoEveryDepthAtTheSamePlaces) {
  Dib reference(90, 24, 32);
  reference.Fill(0xFF);
  { Selected f(reference.dc(), MakeFont(-13, NONANTIALIASED_QUALITY)); Draw(reference.dc(), 3, 3, TA_LEFT, u"Sat 12 Dec"); }
  ASSERT_GT(reference.Ink(kWhite), 30);
  for (int bits : {8, 16, 24}) {
    for (int rows : {24, -24}) {
      Dib dib(90, rows, bits);
      dib.Fill(0xFF);
      Selected f(dib.dc(), MakeFont(-13, NONANTIALIASED_QUALITY));
      Draw(dib.dc(), 3, 3, TA_LEFT, u"Sat 12 Dec");
      EXPECT_TRUE(SamePixels(reference, dib)) << bits << " bits, rows " << rows;
    }
  }
}

// Japanese text in the default face: the characters come from a face that
// has them, each about one em wide, and distinct characters look distinct
// (a missing glyph would draw the same box for each).
TEST(GdiText, JapaneseTextInTheDefaultFace) {
  Dib dib(120, 30, 16);
  Selected f(dib.dc(), MakeFont(-16));
  const std::u16string text = u"日本語の月齢";
  SIZE size = Extent(dib.dc(), text);
  EXPECT_GE(size.cx, 6 * 13) << "each full-width character about an em";
  EXPECT_LE(size.cx, 6 * 18);
  std::vector<std::vector<COLORREF>> glyphs;
  for (char16_t ch : text) {
    dib.Fill(0xFF);
    Draw(dib.dc(), 2, 2, TA_LEFT, std::u16string(1, ch));
    EXPECT_GT(dib.Ink(kWhite), 15) << int(ch);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) pixels.push_back(dib.At(x, y));
    for (const auto& earlier : glyphs) EXPECT_NE(earlier, pixels) << int(ch);
    glyphs.push_back(pixels);
  }
  // Mixed Latin and Japanese keep the sum of their extents.
  EXPECT_EQ(Extent(dib.dc(), u"Moon月").cx, Extent(dib.dc(), u"Moon").cx + Extent(dib.dc(), u"月").cx);
  // A character outside the BMP, as a surrogate pair, measures as one.
  const std::u16string pair = u"\U0001F315";
  int dx[2] = {};
  int fit = 0;
  SIZE s2;
  ASSERT_TRUE(GetTextExtentExPointW(dib.dc(), pair.c_str(), 2, 1 << 20, &fit, dx, &s2));
  EXPECT_EQ(dx[0], dx[1]);
  EXPECT_EQ(s2.cx, dx[1]);
}

TEST(GdiText, FacesWeightsAndFallbacks) {
  Dib dib(4, 4, 16);
  SIZE regular, bold, unknown, named;
  { Selected f(dib.dc(), MakeFont(-16)); regular = Extent(dib.dc(), u"Selenodia"); }
  { Selected f(dib.dc(), MakeFont(-16, ANTIALIASED_QUALITY, u"", FW_BOLD)); bold = Extent(dib.dc(), u"Selenodia"); }
  { Selected f(dib.dc(), MakeFont(-16, ANTIALIASED_QUALITY, u"No Such Face 123")); unknown = Extent(dib.dc(), u"Selenodia"); }
  { Selected f(dib.dc(), MakeFont(-16, ANTIALIASED_QUALITY, u"DejaVu Sans Mono")); named = Extent(dib.dc(), u"iiii"); }
  EXPECT_GT(bold.cx, regular.cx);
  EXPECT_GT(unknown.cx, 0) << "an unknown face still draws";
  SIZE mono = {};
  { Selected f(dib.dc(), MakeFont(-16, ANTIALIASED_QUALITY, u"DejaVu Sans Mono")); mono = Extent(dib.dc(), u"WWWW"); }
  EXPECT_EQ(named.cx, mono.cx) << "a fixed-pitch face by name";
  // A huge height is limited, not refused; a null description is refused.
  { Selected f(dib.dc(), MakeFont(-100000)); EXPECT_GT(Metrics(dib.dc()).tmHeight, 0); }
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}

TEST(GdiText, BadArgumentsAreRefused) {
  Dib dib(10, 10, 32);
  const std::u16string text = u"x";
  EXPECT_FALSE(ExtTextOutW(nullptr, 0, 0, 0, nullptr, text.c_str(), 1, nullptr));
  EXPECT_FALSE(ExtTextOutW(dib.dc(), 0, 0, 0, nullptr, nullptr, 3, nullptr));
  EXPECT_FALSE(ExtTextOutW(dib.dc(), 0, 0, 0, nullptr, text.c_str(), 0x7FFFFFFF, nullptr));
  TEXTMETRICW tm;
  EXPECT_FALSE(GetTextMetricsW(nullptr, &tm));
  EXPECT_FALSE(GetTextMetricsW(dib.dc(), nullptr));
  EXPECT_EQ(SetBkMode(dib.dc(), 7), 0);
  EXPECT_EQ(SetTextAlign(nullptr, TA_RIGHT), GDI_ERROR);
  EXPECT_EQ(SelectObject(dib.dc(), nullptr), nullptr) << "a failed font creation selects nothing";
  // Explicit advances replace the font's.
  dib.Fill(0xFF);
  Selected f(dib.dc(), MakeFont(-8, NONANTIALIASED_QUALITY));
  const INT dx[2] = {100, 100};
  SetBkMode(dib.dc(), TRANSPARENT);
  EXPECT_TRUE(ExtTextOutW(dib.dc(), 0, 0, 0, nullptr, u"ll", 2, dx));
  RECT ink = dib.InkBox(kWhite);
  EXPECT_LT(ink.right, 6) << "the second character went 100 pixels on";
}

// Many sizes in turn push earlier ones out of the font cache; a font
// realised again draws as it did the first time.
TEST(GdiText, ManyFontSizesDrawTheSameAfterTheCacheTurnsOver) {
  Dib first(60, 20, 24), again(60, 20, 24), scratch(60, 20, 24);
  first.Fill(0xFF);
  again.Fill(0xFF);
  { Selected f(first.dc(), MakeFont(-13)); Draw(first.dc(), 1, 1, TA_LEFT, u"Rise 05:12"); }
  for (int h = 5; h < 200; h += 2) {
    Selected f(scratch.dc(), MakeFont(-h));
    Draw(scratch.dc(), 0, 0, TA_LEFT, u"0");
  }
  { Selected f(again.dc(), MakeFont(-13)); Draw(again.dc(), 1, 1, TA_LEFT, u"Rise 05:12"); }
  EXPECT_GT(first.Ink(kWhite), 20);
  EXPECT_TRUE(SamePixels(first, again));
}
