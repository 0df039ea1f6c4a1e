// The rectangle operations: depth pairs, per-pixel results, clipping.
#include <gtest/gtest.h>

#include <climits>

#include "test_images.h"

using namespace gtest_images;

namespace {

const Bgr kBlack{0, 0, 0}, kWhite{255, 255, 255};

/* An image of every depth with pseudo-random pixels (8-bit: random palette). */
void RandomImage(DibImage& img, int w, int h, int depth, uint32_t seed) {
  std::vector<BYTE> pal = Noise(1024, seed ^ 0x55);
  std::vector<BYTE> px = Noise(size_t(DibStride(w, depth)) * h, seed);
  ASSERT_TRUE(img.Create(w, -h, depth, 0, px.data(), depth == 8 ? pal.data() : nullptr));
}

TEST(Copy, HandlesExactlyTheListedDepthPairs) {
  const int depths[] = {8, 16, 24, 32};
  for (int d : depths)
    for (int s : depths) {
      DibImage dst, src;
      RandomImage(dst, 3, 2, d, 1);
      RandomImage(src, 3, 2, s, 2);
      const bool listed = d == s || d != 8;
      EXPECT_EQ(Copy(dst, 0, 0, 3, 2, src, 0, 0), listed) << d << " <- " << s;
    }
}

TEST(Copy, ConvertsThroughEightBitChannels) {
  struct Case {
    int dst, src;
  };
  const Case cases[] = {{16, 8}, {16, 24}, {16, 32}, {24, 8}, {24, 16}, {24, 32},
                        {32, 8}, {32, 16}, {32, 24}};
  const Bgr colour{200, 100, 37};
  for (const Case& c : cases) {
    DibImage dst, src;
    Solid(dst, 2, 2, c.dst, kBlack, 7);
    Solid(src, 2, 2, c.src, colour, 9);
    ASSERT_TRUE(Copy(dst, 0, 0, 2, 2, src, 0, 0));
    // The colour passes a 5/6-bit step whenever either side is 16 bits.
    Bgr want = colour;
    if (c.dst == 16 || c.src == 16)
      want = {Expand5[Reduce5[colour.b]], Expand6[Reduce6[colour.g]], Expand5[Reduce5[colour.r]]};
    EXPECT_EQ(ColourAt(dst, 1, 1), want) << c.dst << " <- " << c.src;
    if (c.dst == 32) {
      EXPECT_EQ(At(dst, 1, 1)[3], 255) << "alpha of " << c.src;
    }
  }
}

TEST(Copy, EqualDepthsCopyBytesAndEightBitKeepsItsPalette) {
  for (int depth : {8, 16, 24, 32}) {
    DibImage dst, src;
    RandomImage(dst, 5, 3, depth, 3);
    RandomImage(src, 5, 3, depth, 4);
    const std::vector<BYTE> palette(dst.header + 40, dst.header + 40 + dst.paletteSize);
    ASSERT_TRUE(CopyAll(dst, src));
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(0, std::memcmp(At(dst, 0, y), At(src, 0, y), size_t(5) * depth / 8)) << depth;
    EXPECT_EQ(palette, std::vector<BYTE>(dst.header + 40, dst.header + 40 + dst.paletteSize));
  }
}

TEST(Copy, EmptyImagesFail) {
  DibImage empty, img;
  Solid(img, 2, 2, 24, kWhite);
  EXPECT_FALSE(Copy(img, 0, 0, 2, 2, empty, 0, 0));
  EXPECT_FALSE(Copy(empty, 0, 0, 2, 2, img, 0, 0));
  EXPECT_FALSE(BlendCoverage(img, 0, 0, 2, 2, empty, 0, 0));
  EXPECT_FALSE(BlendOpacity(empty, 0, 0, 2, 2, img, 0, 0, 0));
  EXPECT_FALSE(SetAlphaFromLevels(empty, 0, 0, 2, 2, img, 0, 0, false));
}

/* A 10 x 4 destination and a 20 x 6 source whose pixels tell their own
 * column and row, so a test reads back where each pixel came from. */
struct ClipFixture {
  DibImage dst, src;
  ClipFixture() {
    Solid(dst, 10, 4, 24, {1, 1, 1});
    src.Create(20, -6, 24, 0, nullptr, nullptr);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 20; ++x) SetColour(src, x, y, {x + 100, y + 100, 0});
  }
  /* Source column and row of a destination pixel; -1 when untouched. */
  std::pair<int, int> From(int x, int y) {
    const Bgr c = ColourAt(dst, x, y);
    if (c == Bgr{1, 1, 1}) return {-1, -1};
    return {c.b - 100, c.g - 100};
  }
};

TEST(Clipping, NegativeOriginMovesBothOriginsTogether) {
  ClipFixture f;
  ASSERT_TRUE(Copy(f.dst, -3, 0, 6, 1, f.src, 5, 0));
  EXPECT_EQ(f.From(0, 0), std::make_pair(8, 0));
  EXPECT_EQ(f.From(2, 0), std::make_pair(10, 0));
  EXPECT_EQ(f.From(3, 0), std::make_pair(-1, -1));  // width shortened by 3
  ClipFixture g;  // the source origin is the negative one
  // x: both move right by 1 (width 3); y: both move down by 2, then the
  // destination's height leaves one row.
  ASSERT_TRUE(Copy(g.dst, 2, 1, 4, 4, g.src, -1, -2));
  EXPECT_EQ(g.From(3, 3), std::make_pair(0, 0));
  EXPECT_EQ(g.From(5, 3), std::make_pair(2, 0));
  EXPECT_EQ(g.From(6, 3), std::make_pair(-1, -1));
  EXPECT_EQ(g.From(2, 3), std::make_pair(-1, -1));
  EXPECT_EQ(g.From(3, 2), std::make_pair(-1, -1));
}

TEST(Clipping, ShortensToTheDestinationThenTheSource) {
  ClipFixture f;
  ASSERT_TRUE(Copy(f.dst, 7, 2, 50, 50, f.src, 0, 0));
  EXPECT_EQ(f.From(9, 3), std::make_pair(2, 1));
  ClipFixture g;
  ASSERT_TRUE(Copy(g.dst, 0, 0, 10, 4, g.src, 17, 4));
  EXPECT_EQ(g.From(2, 1), std::make_pair(19, 5));
  EXPECT_EQ(g.From(3, 1), std::make_pair(-1, -1));
  EXPECT_EQ(g.From(2, 2), std::make_pair(-1, -1));
}

TEST(Clipping, NothingLeftIsSuccessWithoutDrawing) {
  struct Case {
    int dx, dy, w, h, sx, sy;
  };
  const Case cases[] = {
      {10, 0, 5, 5, 0, 0},         {0, 4, 5, 5, 0, 0},     {0, 0, 5, 5, 20, 0},
      {0, 0, 5, 5, 0, 6},          {-5, 0, 5, 5, 0, 0},    {0, 0, 0, 3, 0, 0},
      {0, 0, -4, 3, 0, 0},         {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
      {INT_MAX, 0, INT_MAX, 1, 0, 0}, {0, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    ClipFixture f;
    const std::vector<BYTE> before = PixelBytes(f.dst);
    EXPECT_TRUE(Copy(f.dst, c.dx, c.dy, c.w, c.h, f.src, c.sx, c.sy));
    EXPECT_TRUE(BlendCoverage(f.dst, c.dx, c.dy, c.w, c.h, f.src, c.sx, c.sy));
    EXPECT_TRUE(BlendOpacity(f.dst, c.dx, c.dy, c.w, c.h, f.src, c.sx, c.sy, 100));
    EXPECT_EQ(PixelBytes(f.dst), before) << c.dx << "," << c.dy << " " << c.w << "x" << c.h;
  }
  ClipFixture f;  // a huge rectangle from the origin still clips to the images
  EXPECT_TRUE(Copy(f.dst, INT_MIN, INT_MIN, INT_MAX, INT_MAX, f.src, 0, 0));
  EXPECT_TRUE(Copy(f.dst, 0, 0, INT_MAX, INT_MAX, f.src, 0, 0));
  EXPECT_EQ(f.From(9, 3), std::make_pair(9, 3));
}

TEST(BlendOpacity, WeightsSourceAgainstDestination) {
  DibImage dst, src;
  Solid(dst, 4, 2, 24, kBlack);
  Solid(src, 4, 2, 24, kWhite);
  ASSERT_TRUE(BlendOpacity(dst, 0, 0, 4, 2, src, 0, 0, 33 * 255 / 100));
  EXPECT_EQ(ColourAt(dst, 3, 1), (Bgr{84, 84, 84}));

  DibImage d16, s16;  // 16 bits: expanded, blended, reduced
  Solid(d16, 2, 1, 16, {0, 255, 0});
  Solid(s16, 2, 1, 16, {255, 0, 255});
  ASSERT_TRUE(BlendOpacity(d16, 0, 0, 2, 1, s16, 0, 0, 128));
  const int hi = BlendTable[128 * 256 + 255], lo = BlendTable[127 * 256 + 255];
  EXPECT_EQ(ColourAt(d16, 1, 0), (Bgr{Expand5[Reduce5[hi]], Expand6[Reduce6[lo]], Expand5[Reduce5[hi]]}));
}

TEST(BlendOpacity, ZeroDoesNothingAndOutOfRangeFails) {
  DibImage dst, src24, src16;
  Solid(dst, 2, 2, 16, {9, 9, 9});
  Solid(src24, 2, 2, 24, kWhite);
  Solid(src16, 2, 2, 16, kWhite);
  const std::vector<BYTE> before = PixelBytes(dst);
  EXPECT_TRUE(BlendOpacity(dst, 0, 0, 2, 2, src24, 0, 0, 0));
  EXPECT_FALSE(BlendOpacity(dst, 0, 0, 2, 2, src24, 0, 0, 128));
  EXPECT_FALSE(BlendOpacity(dst, 0, 0, 2, 2, src16, 0, 0, 256));
  EXPECT_FALSE(BlendOpacity(dst, 0, 0, 2, 2, src16, 0, 0, -1));
  EXPECT_EQ(PixelBytes(dst), before);
}

TEST(BlendOpacity, FullOpacityIsCopyForEveryCopyPair) {
  const int depths[] = {8, 16, 24, 32};
  for (int d : depths)
    for (int s : depths) {
      DibImage a, b, src;
      RandomImage(a, 5, 3, d, 10);
      RandomImage(b, 5, 3, d, 10);
      RandomImage(src, 5, 3, s, 11);
      const bool copied = Copy(a, 1, 1, 3, 2, src, 0, 1);
      EXPECT_EQ(BlendOpacity(b, 1, 1, 3, 2, src, 0, 1, 255), copied) << d << " <- " << s;
      EXPECT_EQ(PixelBytes(a), PixelBytes(b)) << d << " <- " << s;
    }
}

TEST(BlendOpacity, BlendingWithItselfChangesNothing) {
  for (int depth : {16, 24}) {
    DibImage img, copy;
    RandomImage(img, 7, 5, depth, 20);
    RandomImage(copy, 7, 5, depth, 20);
    const std::vector<BYTE> before = PixelBytes(img);
    for (int a = 0; a < 256; ++a) {
      ASSERT_TRUE(BlendOpacity(img, 0, 0, 7, 5, copy, 0, 0, a));
      ASSERT_EQ(PixelBytes(img), before) << depth << " at " << a;
    }
  }
}

TEST(BlendCoverage, HandlesExactlyTheListedDepthPairs) {
  for (int d : {8, 16, 24, 32})
    for (int s : {8, 16, 24, 32}) {
      DibImage dst, src;
      RandomImage(dst, 2, 2, d, 1);
      RandomImage(src, 2, 2, s, 2);
      EXPECT_EQ(BlendCoverage(dst, 0, 0, 2, 2, src, 0, 0), d == 16 || d == 24) << d << " <- " << s;
      // The rectangle is clipped before the depths are looked at: nothing
      // to draw is success even for a destination it cannot draw into.
      const std::vector<BYTE> before = PixelBytes(dst);
      EXPECT_TRUE(BlendCoverage(dst, 2, 0, 2, 2, src, 0, 0)) << d << " <- " << s << ", empty";
      EXPECT_TRUE(BlendCoverage(dst, 0, 0, 0, 2, src, 0, 0)) << d << " <- " << s << ", empty";
      EXPECT_EQ(PixelBytes(dst), before);
    }
}

TEST(BlendCoverage, BrightnessIsCoverageForOpaqueDepths) {
  struct Case {
    const char* what;
    Bgr source, dest, want;
  };
  const Case cases[] = {
      {"black is transparent", kBlack, {10, 20, 30}, {10, 20, 30}},
      {"one channel at 255 replaces", {0, 0, 255}, {200, 200, 200}, {0, 0, 255}},
      {"grey 128 over white", {128, 128, 128}, kWhite, kWhite},
      {"grey 128 over black", {128, 128, 128}, kBlack, {128, 128, 128}},
      {"brightest channel weighs all",
       {0, 0, 100},
       {255, 255, 255},
       {BlendTable[155 * 256 + 255], BlendTable[155 * 256 + 255], 100 + BlendTable[155 * 256 + 255]}},
  };
  for (int depth : {8, 24}) {  // 16-bit pairs below: their values pass 5/6-bit steps
    for (const Case& c : cases) {
      DibImage dst, src;
      Solid(dst, 3, 2, 24, c.dest);
      Solid(src, 3, 2, depth, c.source);
      ASSERT_TRUE(BlendCoverage(dst, 0, 0, 3, 2, src, 0, 0));
      EXPECT_EQ(ColourAt(dst, 2, 1), c.want) << c.what << " from " << depth;
    }
  }
}

TEST(BlendCoverage, EightBitSourcesUseTheirPaletteAsItIsNow) {
  // The same strip blended twice with its palette changed in between, and
  // two strips in turn: each blend weighs by the palette it is given.
  DibImage a, b, dst;
  Solid(a, 4, 1, 8, kBlack);  // every pixel the one black entry
  Solid(b, 4, 1, 8, kBlack);
  BYTE* entry = a.header + 40 + 4 * a.pixels[0];
  Solid(dst, 4, 1, 24, {10, 20, 30});
  ASSERT_TRUE(BlendCoverage(dst, 0, 0, 4, 1, a, 0, 0));
  EXPECT_EQ(ColourAt(dst, 3, 0), (Bgr{10, 20, 30})) << "black: transparent";
  entry[0] = entry[1] = entry[2] = 255;
  ASSERT_TRUE(BlendCoverage(dst, 0, 0, 4, 1, a, 0, 0));
  EXPECT_EQ(ColourAt(dst, 3, 0), kWhite) << "the same entry made white";
  Solid(dst, 4, 1, 24, {10, 20, 30});
  ASSERT_TRUE(BlendCoverage(dst, 0, 0, 4, 1, b, 0, 0));
  EXPECT_EQ(ColourAt(dst, 3, 0), (Bgr{10, 20, 30})) << "the other strip, still black";
  ASSERT_TRUE(BlendCoverage(dst, 0, 0, 4, 1, a, 0, 0));
  EXPECT_EQ(ColourAt(dst, 3, 0), kWhite) << "back to the first";
}

TEST(BlendCoverage, SixteenBitSidesMatchTheirTwentyFourBitResult) {
  // Each pair's result is the 24-bit result of the same (reduced) colours,
  // reduced once at the end when the destination has 16 bits.
  const Bgr sources[] = {kBlack, kWhite, {128, 128, 128}, {0, 255, 0}, {40, 90, 16}};
  const Bgr dests[] = {kBlack, kWhite, {99, 150, 3}};
  for (int d : {16, 24})
    for (int s : {8, 16, 24})
      for (Bgr sc : sources)
        for (Bgr dc : dests) {
          DibImage dst, src, dst24, src24;
          Solid(dst, 1, 1, d, dc);
          Solid(src, 1, 1, s, sc);
          Solid(dst24, 1, 1, 24, ColourAt(dst, 0, 0));
          const Bgr srcColour = s == 16 ? ColourAt(src, 0, 0) : sc;
          Solid(src24, 1, 1, 24, srcColour);
          ASSERT_TRUE(BlendCoverage(dst, 0, 0, 1, 1, src, 0, 0));
          ASSERT_TRUE(BlendCoverage(dst24, 0, 0, 1, 1, src24, 0, 0));
          Bgr want = ColourAt(dst24, 0, 0);
          if (d == 16) want = {Expand5[Reduce5[want.b]], Expand6[Reduce6[want.g]], Expand5[Reduce5[want.r]]};
          EXPECT_EQ(ColourAt(dst, 0, 0), want) << d << " <- " << s;
        }
}

TEST(BlendCoverage, AlphaIsCoverageForThirtyTwoBits) {
  struct Case {
    int alpha;
    Bgr source, dest, want;
  };
  const Case cases[] = {
      {128, kWhite, kBlack, {128, 128, 128}},
      {0, kWhite, {5, 6, 7}, {5, 6, 7}},
      {255, {1, 2, 3}, kWhite, {1, 2, 3}},
      {64, kBlack, kWhite, {191, 191, 191}},
  };
  for (int d : {16, 24})
    for (const Case& c : cases) {
      DibImage dst, src;
      Solid(dst, 2, 2, d, c.dest);
      Solid(src, 2, 2, 32, c.source, c.alpha);
      ASSERT_TRUE(BlendCoverage(dst, 0, 0, 2, 2, src, 0, 0));
      Bgr want = c.want;
      if (d == 16) want = {Expand5[Reduce5[want.b]], Expand6[Reduce6[want.g]], Expand5[Reduce5[want.r]]};
      EXPECT_EQ(ColourAt(dst, 1, 1), want) << "alpha " << c.alpha << " into " << d;
    }
}

TEST(SetAlphaFromLevels, WritesLevelsIntoAlphaOptionallyMirrored) {
  DibImage levels;
  const BYTE row[4] = {1, 2, 3, 4};
  ASSERT_TRUE(levels.Create(4, -1, 8, 0, row, nullptr));
  for (bool mirror : {false, true}) {
    DibImage dst;
    Solid(dst, 6, 1, 32, {7, 8, 9}, 200);
    ASSERT_TRUE(SetAlphaFromLevels(dst, 1, 0, 4, 1, levels, 0, 0, mirror));
    std::vector<int> alpha, blue;
    for (int x = 0; x < 6; ++x) {
      alpha.push_back(At(dst, x, 0)[3]);
      blue.push_back(At(dst, x, 0)[0]);
    }
    EXPECT_EQ(alpha, mirror ? std::vector<int>({200, 4, 3, 2, 1, 200})
                            : std::vector<int>({200, 1, 2, 3, 4, 200}));
    EXPECT_EQ(blue, std::vector<int>(6, 7));
  }
  DibImage d24;  // only 32 <- 8
  Solid(d24, 4, 1, 24, kBlack);
  EXPECT_FALSE(SetAlphaFromLevels(d24, 0, 0, 4, 1, levels, 0, 0, false));
  DibImage d32, s32;
  Solid(d32, 4, 1, 32, kBlack);
  Solid(s32, 4, 1, 32, kBlack);
  EXPECT_FALSE(SetAlphaFromLevels(d32, 0, 0, 4, 1, s32, 0, 0, false));
}

TEST(SetAlphaFromLevels, MirrorReadsTheClippedSourceSpanBackwards) {
  DibImage levels, dst;
  const BYTE row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(levels.Create(8, -1, 8, 0, row, nullptr));
  Solid(dst, 3, 1, 32, kBlack, 0);
  // Width 5 from source column 2 clips to 3: columns 2..4, written reversed.
  ASSERT_TRUE(SetAlphaFromLevels(dst, 0, 0, 5, 1, levels, 2, 0, true));
  EXPECT_EQ(At(dst, 0, 0)[3], 5);
  EXPECT_EQ(At(dst, 2, 0)[3], 3);
}

}  // namespace

namespace {

// The blends against a pixel-by-pixel model of their rules, on images
// that mix transparent, opaque and partial pixels, at widths and offsets
// that leave every possible tail of an unrolled row.

/* Source pixels of any depth: random, with about a third made fully
 * transparent (black, alpha 0) and a third fully opaque (a channel or the
 * alpha at 255), in short runs. The 8-bit palette has black entries at
 * every third index from (seed % 3), and its pixels come in runs of up to
 * nine of the first black entry or of the first opaque one, sometimes
 * broken by another entry, as in a glyph strip's margins and strokes. */
void MixedImage(DibImage& img, int w, int h, int depth, uint32_t seed) {
  std::vector<BYTE> pal = Noise(1024, seed ^ 0x55);
  const int first = int(seed % 3);  // the first black entry
  for (int i = 0; i < 256; ++i) {
    const int kind = (i + 3 - first) % 3;
    if (kind == 0) pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = 0;
    if (kind == 1) pal[4 * i + i % 3] = 255;
  }
  int opaque = 0;  // the first entry with a channel at 255
  while (std::max(pal[4 * opaque], std::max(pal[4 * opaque + 1], pal[4 * opaque + 2])) != 255) ++opaque;
  ASSERT_TRUE(img.Create(w, -h, depth, 0, nullptr, depth == 8 ? pal.data() : nullptr));
  const std::vector<BYTE> r = Noise(size_t(img.Stride()) * h + 64, seed);
  const int bpp = depth / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* p = At(img, x, y);
      const BYTE* n = r.data() + size_t(y) * img.Stride() + size_t(x) * bpp;
      std::memcpy(p, n, size_t(bpp));
      const int kind = (x / 3 + y + int(n[bpp] & 1)) % 3;  // runs of about 3 pixels
      if (depth == 8) {
        // Otherwise the palette decides.
        const int run = (x / 9 + y) % 3;
        if (run == 0 && n[0] % 8 != 0) p[0] = BYTE(first + (n[0] % 16 == 1 ? 3 : 0));
        if (run == 1 && n[0] % 8 != 0) p[0] = BYTE(opaque);
        continue;
      }
      if (depth == 32) {
        p[3] = kind == 0 ? 0 : kind == 1 ? 255 : p[3];
      } else if (kind == 0) {
        std::memset(p, 0, size_t(bpp));
      } else if (kind == 1) {
        if (depth == 16) p[1] |= 0xF8;  // red 31
        else p[n[0] % 3] = 255;
      }
    }
}

struct Channels {
  int b, g, r, a;
};
Channels Read(DibImage& img, int x, int y) {
  const BYTE* p = At(img, x, y);
  if (img.Depth() == 8) {
    const BYTE* e = img.header + 40 + 4 * p[0];
    return {e[0], e[1], e[2], 255};
  }
  const Bgr c = ColourAt(img, x, y);
  return {c.b, c.g, c.r, img.Depth() == 32 ? p[3] : 255};
}

int Product(int a, int x) { return BlendTable[size_t(a) * 256 + size_t(x)]; }

/* The model: BlendOpacity when opacity >= 0, otherwise BlendCoverage. */
void Model(DibImage& dst, int dx, int dy, int w, int h, DibImage& src, int sx, int sy, int opacity) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Channels s = Read(src, sx + x, sy + y), d = Read(dst, dx + x, dy + y);
      Bgr out;
      if (opacity >= 0) {
        out = {Product(opacity, s.b) + Product(255 - opacity, d.b), Product(opacity, s.g) + Product(255 - opacity, d.g),
               Product(opacity, s.r) + Product(255 - opacity, d.r)};
      } else {
        const int k = src.Depth() == 32 ? s.a : std::max(s.r, std::max(s.g, s.b));
        if (k == 0) continue;
        if (k == 255) {
          if (dst.Depth() == 16 && src.Depth() == 16) {
            std::memcpy(At(dst, dx + x, dy + y), At(src, sx + x, sy + y), 2);
            continue;
          }
          out = {s.b, s.g, s.r};
        } else if (src.Depth() == 32) {
          out = {Product(k, s.b) + Product(255 - k, d.b), Product(k, s.g) + Product(255 - k, d.g),
                 Product(k, s.r) + Product(255 - k, d.r)};
        } else {
          out = {s.b + Product(255 - k, d.b), s.g + Product(255 - k, d.g), s.r + Product(255 - k, d.r)};
        }
      }
      SetColour(dst, dx + x, dy + y, out);
    }
}

TEST(Blends, MatchTheirPixelModelAtEveryWidth) {
  struct Pair {
    int dst, src, opacity;  // opacity -1: BlendCoverage
  };
  const Pair pairs[] = {{24, 24, 84}, {24, 24, 1},  {24, 24, 254}, {16, 16, 84}, {16, 16, 200},
                        {16, 8, -1},  {16, 16, -1}, {16, 24, -1},  {16, 32, -1}, {24, 8, -1},
                        {24, 16, -1}, {24, 24, -1}, {24, 32, -1}};
  for (const Pair& p : pairs)
    for (int w = 1; w <= 37; w += (w < 20 ? 1 : 8)) {
      DibImage got, want, src;
      RandomImage(got, w + 3, 4, p.dst, uint32_t(w));
      RandomImage(want, w + 3, 4, p.dst, uint32_t(w));
      MixedImage(src, w + 5, 5, p.src, uint32_t(w * 7 + p.src));
      const bool ok = p.opacity >= 0 ? BlendOpacity(got, 1, 1, w, 3, src, 2, 1, p.opacity)
                                     : BlendCoverage(got, 1, 1, w, 3, src, 2, 1);
      ASSERT_TRUE(ok);
      Model(want, 1, 1, w, 3, src, 2, 1, p.opacity);
      ASSERT_EQ(PixelBytes(got), PixelBytes(want))
          << p.dst << " <- " << p.src << " opacity " << p.opacity << " width " << w;
    }
}

}  // namespace
