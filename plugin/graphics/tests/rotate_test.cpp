// RotateImage: the sense of the turn, quarter turns as exact permutations,
// coverage carried through any angle, colours beyond the edge, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_images.h"

using namespace gtest_images;

namespace {

// Checks RotateImage on small in-memory images, 8 and 32 bits deep where it must succeed. Sources
// come from seeded noise, an anti-aliased disc or one uniform colour, and results are read back
// through one pixel accessor. Images are created with a negative height, so row 0 is the top row
// and "counterclockwise" means what a viewer sees. Destinations that are compared byte by byte
// start out holding other noise, so pixels the call failed to write show up as mismatches.
const BYTE* At(const DibImage& img, int x, int y) {
  return img.pixels + size_t(y) * img.Stride() + size_t(x) * (img.Depth() / 8);
}

// The ASSERT leaves only this helper, not the calling test, and requires the void return type. The
// noise also fills the row padding, because the buffer is sized by stride.
void Make(DibImage& img, int w, int h, int depth, uint32_t seed) {
  std::vector<BYTE> px = Noise(size_t(DibStride(w, depth)) * h, seed);
  ASSERT_TRUE(img.Create(w, -h, depth, 0, px.data(), nullptr));
}

/* An 8-bit disc of radius r in a size x size image, its edge anti-aliased
 * by 4 x 4 subsamples per pixel. */
void Disc(DibImage& img, int size, double r) {
  ASSERT_TRUE(img.Create(size, -size, 8, 0, nullptr, nullptr));
  // Pixel centres sit on whole coordinates, so the middle of 44 pixels is 21.5. With r = 20.5 the
  // disc spans 1 to 42 and keeps clear of the border.
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Counts the subsamples, at offsets of ±0.125 and ±0.375, that fall within the radius. All
      // 16 give 255, and 8 give 8 * 255 / 16 = 127.
      int in = 0;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
          in += std::hypot(x - c + (i - 1.5) / 4, y - c + (j - 1.5) / 4) <= r;
      img.pixels[size_t(y) * img.Stride() + x] = BYTE(in * 255 / 16);
    }
}

// Sums the first byte of each pixel, so the result is total coverage only for an 8-bit image.
long long Total(const DibImage& img) {
  long long sum = 0;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) sum += *At(img, x, y);
  return sum;
}

TEST(RotateImage, QuarterTurnsOfASquareArePermutationsCounterclockwise) {
  // Where destination (x, y) reads from, n the side less one: a quarter
  // turn takes the right column to the top row.
  struct Turn {
    // -90 must match 270 and 450 must match 90, which covers angles outside 0 to 359. For side 5
    // (n = 4) at 90 degrees, destination (0, 0) reads source (4, 0): the top right corner moves to
    // the top left.
    int degrees;
    int (*sx)(int x, int y, int n);
    int (*sy)(int x, int y, int n);
  } turns[] = {
      {90, [](int, int y, int n) { return n - y; }, [](int x, int, int) { return x; }},
      {180, [](int x, int, int n) { return n - x; }, [](int, int y, int n) { return n - y; }},
      {270, [](int, int y, int) { return y; }, [](int x, int, int n) { return n - x; }},
      {-90, [](int, int y, int) { return y; }, [](int x, int, int n) { return n - x; }},
      {450, [](int, int y, int n) { return n - y; }, [](int x, int, int) { return x; }},
  };
  // An odd side turns about a pixel centre and an even side about a point between pixels; both
  // must come out exact, without interpolation.
  for (int depth : {8, 32})
    for (int size : {5, 6}) {
      DibImage src, dst;
      Make(src, size, size, depth, uint32_t(size * depth));
      Make(dst, size, size, depth, 99);
      for (const Turn& t : turns) {
        SCOPED_TRACE(testing::Message() << depth << " bits, " << size << " square, " << t.degrees);
        ASSERT_TRUE(RotateImage(dst, src, t.degrees));
        for (int y = 0; y < size; ++y)
          for (int x = 0; x < size; ++x)
            for (int b = 0; b < depth / 8; ++b)
              ASSERT_EQ(At(dst, x, y)[b], At(src, t.sx(x, y, size - 1), t.sy(x, y, size - 1))[b])
                  << "at " << x << ", " << y << " byte " << b;
      }
    }
}

TEST(RotateImage, NoTurnIsACopy) {
  for (int depth : {8, 32}) {
    DibImage src, dst;
    Make(src, 7, 4, depth, 3);
    Make(dst, 7, 4, depth, 4);
    ASSERT_TRUE(RotateImage(dst, src, 0));
    ASSERT_TRUE(RotateImage(dst, src, 360));
    // Compares only the pixel bytes: a row of seven 8-bit pixels has a stride of 8, and the
    // padding byte is not part of the picture.
    for (int y = 0; y < 4; ++y)
      EXPECT_EQ(0, std::memcmp(At(dst, 0, y), At(src, 0, y), size_t(7 * depth / 8))) << depth << " row " << y;
  }
}

TEST(RotateImage, ADiscKeepsItsCoverageAndStaysInsideItsCircle) {
  DibImage disc, turned;
  Disc(disc, 44, 20.5);
  ASSERT_TRUE(turned.Create(44, -44, 8, 0, nullptr, nullptr));
  const long long total = Total(disc);
  const double c = 43 / 2.0;
  for (int degrees : {1, 17, 45, 123, 200, 301}) {
    SCOPED_TRACE(degrees);
    ASSERT_TRUE(RotateImage(turned, disc, degrees));
    // The disc's area is about 1320 pixels, so 0.2 percent allows a drift of under three full
    // pixels in the whole sum.
    EXPECT_NEAR(double(Total(turned)), double(total), total * 0.002);
    for (int y = 0; y < 44; ++y)
      for (int x = 0; x < 44; ++x) {
        const double r = std::hypot(x - c, y - c);
        // The bounds leave 1.5 pixels on either side of the radius 20.5 for the softened edge.
        // Pixels between 19 and 22 are covered only by the sum above.
        if (r > 22) {
          EXPECT_EQ(*At(turned, x, y), 0) << x << ", " << y;
        } else if (r < 19) {
          EXPECT_EQ(*At(turned, x, y), 255) << x << ", " << y;
        }
      }
  }
}

TEST(RotateImage, ColoursBeyondTheEdgeAreTheEdgesAndTheirAlphaIsZero) {
  // A uniform opaque picture turned by 45 degrees: every colour stays (no
  // black from outside under the fringe), the corners come from outside
  // and are transparent, the middle stays opaque, the fringe in between.
  DibImage src, dst;
  ASSERT_TRUE(src.Create(8, -8, 32, 0, nullptr, nullptr));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) std::memcpy(src.pixels + y * src.Stride() + 4 * x, "\x20\x80\xE0\xFF", 4);
  Make(dst, 8, 8, 32, 5);
  ASSERT_TRUE(RotateImage(dst, src, 45));
  // Requires at least one partly transparent pixel, so a turn that cuts the edge hard to 0 or 255
  // fails.
  bool fringe = false;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const BYTE* p = At(dst, x, y);
      EXPECT_EQ(p[0], 0x20);
      EXPECT_EQ(p[1], 0x80);
      EXPECT_EQ(p[2], 0xE0);
      fringe = fringe || (p[3] != 0 && p[3] != 255);
    }
  // The corner lies 3.5 * 1.414 = 4.95 from the centre. Turned by 45 degrees it reads 1.45 pixels
  // beyond the outermost pixel centres, too far for interpolation to pick up any alpha.
  EXPECT_EQ(At(dst, 0, 0)[3], 0);
  EXPECT_EQ(At(dst, 7, 7)[3], 0);
  EXPECT_EQ(At(dst, 3, 4)[3], 255);
  EXPECT_TRUE(fringe);
}

TEST(RotateImage, RefusesOtherDepthsSizesAndEmptyImagesWithoutTouchingTheDestination) {
  DibImage src8, src24, dst8, small8, empty;
  Make(src8, 4, 4, 8, 1);
  Make(src24, 4, 4, 24, 2);
  Make(dst8, 4, 4, 8, 3);
  Make(small8, 3, 4, 8, 4);
  const std::vector<BYTE> before(dst8.pixels, dst8.pixels + 4 * dst8.Stride());
  EXPECT_FALSE(RotateImage(dst8, src24, 90));
  EXPECT_FALSE(RotateImage(dst8, small8, 90));
  EXPECT_FALSE(RotateImage(dst8, empty, 90));
  EXPECT_FALSE(RotateImage(empty, src8, 90));
  // Depth and size agree here, so the refusal can only come from 24 bits being unsupported.
  DibImage dst24;
  Make(dst24, 4, 4, 24, 5);
  EXPECT_FALSE(RotateImage(dst24, src24, 90));
  EXPECT_EQ(std::vector<BYTE>(dst8.pixels, dst8.pixels + 4 * dst8.Stride()), before);
}

}  // namespace
