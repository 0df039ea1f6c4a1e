// DibImage creation, release and row order.
#include <gtest/gtest.h>

#include <climits>

#include "test_images.h"

using namespace gtest_images;

namespace {

TEST(Create, RefusesSizesDepthsAndPalettesOutsideItsRange) {
  struct Case {
    int w, h, depth;
    bool palette, ok;
  };
  // The limit of 8192 is tried from both sides, for heights of either sign. INT_MIN has no
  // positive counterpart in an int, so a check on its negated value cannot be relied on. A palette
  // goes with 8 bits alone: the same 5 x 5 call is accepted at 8 and refused at 16 and 24.
  const Case cases[] = {
      {8193, 10, 8, false, false}, {10, 0, 8, false, false},    {0, 5, 24, false, false},
      {-4, 5, 24, false, false},   {5, 8193, 24, false, false}, {5, -8193, 24, false, false},
      {5, INT_MIN, 24, false, false}, {5, 5, 4, false, false},  {5, 5, 1, false, false},
      {5, 5, 24, true, false},     {5, 5, 16, true, false},     {5, 5, 8, true, true},
      {8192, -1, 32, false, true}, {1, -8192, 32, false, true}, {1, 8192, 8, false, true},
  };
  const std::vector<BYTE> pal(1024, 7);
  for (const Case& c : cases) {
    DibImage img;
    EXPECT_EQ(img.Create(c.w, c.h, c.depth, 0, nullptr, c.palette ? pal.data() : nullptr), c.ok)
        << c.w << "x" << c.h << "@" << c.depth;
    if (!c.ok) {
      EXPECT_EQ(img.header, nullptr);
      EXPECT_EQ(img.Width(), 0);
    }
  }
}

TEST(Create, WritesTheHeaderOfEachDepth) {
  for (int depth : {8, 16, 24, 32}) {
    DibImage img;
    ASSERT_TRUE(img.Create(3, 2, depth, 0, nullptr, nullptr));
    const BYTE* h = img.header;
    // At 16 bits the three masks count as part of the info header, 40 + 12 = 52, while an 8-bit
    // palette is not counted in it.
    EXPECT_EQ(DibImage::HeaderDword(h, 0), depth == 16 ? 52u : 40u);
    EXPECT_EQ(int32_t(DibImage::HeaderDword(h, 8)), -2);
    EXPECT_EQ(DibImage::HeaderWord(h, 12), 1);
    EXPECT_EQ(DibImage::HeaderDword(h, 16), depth == 16 ? 3u : 0u);
    EXPECT_EQ(DibImage::HeaderDword(h, 20), DWORD(img.Stride() * 2));
    EXPECT_EQ(img.Stride() % 4, 0);
    // Rows are rounded up to a multiple of 4: 3 pixels take 3, 6, 9 and 12 bytes, which gives
    // strides of 4, 8, 12 and 12.
    EXPECT_EQ(img.Stride(), (3 * depth / 8 + 3) / 4 * 4);
    EXPECT_EQ(img.pixels, img.block + img.headerSize);
    EXPECT_EQ(img.headerSize, DWORD(40 + (depth == 8 ? 1024 : 0) + (depth == 16 ? 12 : 0)));
    if (depth == 16) {
      EXPECT_EQ(DibImage::HeaderDword(h, 40), 0xF800u);
      EXPECT_EQ(DibImage::HeaderDword(h, 44), 0x07E0u);
      EXPECT_EQ(DibImage::HeaderDword(h, 48), 0x001Fu);
    }
    EXPECT_EQ(img.frameCount, 1);
    EXPECT_EQ(img.currentFrame, 0);
    EXPECT_EQ(PixelBytes(img), std::vector<BYTE>(size_t(img.Stride()) * 2, 0));
  }
}

TEST(Create, PositiveHeightMeansTheGivenRowsAreBottomUp) {
  // With height 3 the row of 3s is the top one and is stored first; with height -3 the same bytes
  // are stored in the order given.
  const std::vector<BYTE> rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};  // 4 wide, 8-bit
  DibImage up, down;
  ASSERT_TRUE(up.Create(4, 3, 8, 0, rows.data(), nullptr));
  ASSERT_TRUE(down.Create(4, -3, 8, 0, rows.data(), nullptr));
  EXPECT_EQ(*At(up, 0, 0), 3);
  EXPECT_EQ(*At(up, 0, 2), 1);
  EXPECT_EQ(PixelBytes(down), rows);
}

TEST(Create, CopiesThePaletteOfEightBitImages) {
  const std::vector<BYTE> pal = Noise(1024, 5);
  DibImage img;
  ASSERT_TRUE(img.Create(2, 2, 8, 0, nullptr, pal.data()));
  EXPECT_EQ(img.paletteSize, 1024u);
  EXPECT_EQ(std::vector<BYTE>(img.header + 40, img.header + 1064), pal);
}

TEST(Create, RecreatingInPlaceAndReleasing) {
  DibImage img;
  ASSERT_TRUE(img.Create(4, 4, 24, 0, nullptr, nullptr));
  // There is no Release in between: Create on an image in use has to replace the old one, here
  // with another size and depth.
  ASSERT_TRUE(img.Create(9, -2, 16, 0, nullptr, nullptr));
  EXPECT_EQ(img.Width(), 9);
  EXPECT_EQ(img.Height(), 2);
  EXPECT_EQ(img.Depth(), 16);
  img.Release();
  EXPECT_EQ(img.header, nullptr);
  EXPECT_EQ(img.pixels, nullptr);
  EXPECT_EQ(img.frameCount, 0);
  // A released image has current frame -1 and a fresh one 0, though neither holds a frame.
  EXPECT_EQ(img.currentFrame, -1);
  EXPECT_EQ(img.Width() + img.Height() + img.Depth() + img.Stride(), 0);
  img.Release();  // twice is harmless
  DibImage fresh;
  EXPECT_EQ(fresh.currentFrame, 0);
  EXPECT_EQ(fresh.frameCount, 0);
}

TEST(FlipRows, ReversesRowsOfEvenAndOddHeights) {
  for (int h : {1, 2, 3, 6, 7}) {
    std::vector<BYTE> rows = Noise(size_t(DibStride(5, 24)) * h, uint32_t(h));
    DibImage img;
    // The negative height stores the rows as given, so after FlipRows row r must equal given row h
    // - 1 - r. At height 3 the middle row stays where it is.
    ASSERT_TRUE(img.Create(5, -h, 24, 0, rows.data(), nullptr));
    img.FlipRows();
    const int stride = img.Stride();
    for (int r = 0; r < h; ++r)
      EXPECT_EQ(0, std::memcmp(img.pixels + r * stride, rows.data() + (h - 1 - r) * stride, stride))
          << "height " << h << " row " << r;
  }
}

}  // namespace
