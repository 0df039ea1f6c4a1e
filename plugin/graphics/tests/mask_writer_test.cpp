// Phase frames and the three frame encoders, read back with the item's own
// mask reader.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "mask_writer.h"
#include "test_images.h"

using namespace gtest_images;

namespace {

/* The 8-bit image a reader should hold for these levels. */
std::vector<BYTE> Expected(const std::vector<BYTE>& levels, int w, int h) {
  const int stride = DibStride(w, 8);
  std::vector<BYTE> img(size_t(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img[size_t(y) * stride + x] = Expand7[levels[size_t(y) * w + x]];
  return img;
}

TEST(MaskWriter, PhaseFramesRoundTripThroughEveryCoding) {
  for (int size : {2, 10, 48, 96}) {
    for (int coding : {kMaskPlain, kMaskRuns, kMaskBackReferences}) {
      std::vector<MaskFrame> frames;
      std::vector<std::vector<BYTE>> levels;
      for (int p = 0; p <= 100; ++p) {
        levels.push_back(MakePhaseLevels(size, p));
        frames.push_back({coding, EncodeMaskFrame(MaskHalfOf(levels.back(), size, size), coding)});
      }
      const std::vector<BYTE> file = BuildMaskFile(size, size, frames);
      DibImage mask;
      std::string why;
      ASSERT_TRUE(mask.LoadMaskData(file.data(), DWORD(file.size()), &why)) << why;
      ASSERT_EQ(mask.frameCount, 101);
      for (int p = 100; p >= 0; --p) {
        ASSERT_TRUE(mask.SelectFrame(p)) << size << " coding " << coding << " frame " << p;
        ASSERT_EQ(PixelBytes(mask), Expected(levels[size_t(p)], size, size))
            << size << " coding " << coding << " frame " << p;
      }
    }
  }
}

TEST(MaskWriter, EncodersRoundTripArbitraryLevels) {
  // Long runs (beyond one run control), long repeats (beyond one copy),
  // repeats farther than the farthest copy, and noise.
  const int w = 250, h = 250;
  std::vector<BYTE> levels(size_t(w) * h);
  const std::vector<BYTE> noise = Noise(levels.size(), 3);
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i < 20000) levels[i] = 0;
    else if (i < 26000) levels[i] = BYTE((i % 7) * 3);
    else if (i < 27000) levels[i] = noise[i] & 0x7F;
    else levels[i] = noise[i - 9000] & 0x7F;  // the noise again, 9000 bytes later
  }
  const std::vector<BYTE> half = MaskHalfOf(levels, w, h);
  for (int coding : {kMaskPlain, kMaskRuns, kMaskBackReferences}) {
    const std::vector<BYTE> file = BuildMaskFile(w, h, {{coding, EncodeMaskFrame(half, coding)}});
    DibImage mask;
    ASSERT_TRUE(mask.LoadMaskData(file.data(), DWORD(file.size())));
    ASSERT_EQ(mask.currentFrame, 0) << coding;
    std::vector<BYTE> want(half.size());
    for (size_t i = 0; i < half.size(); ++i) want[i] = Expand7[half[i]];
    EXPECT_EQ(std::vector<BYTE>(mask.pixels, mask.pixels + half.size()), want) << coding;
  }
}

TEST(MaskWriter, PhaseFramesAreLitOnTheRightToTheirPercentage) {
  const int size = 96;
  const double disc = std::numbers::pi * (size / 2.0) * (size / 2.0);
  for (int p = 0; p <= 100; ++p) {
    const std::vector<BYTE> lv = MakePhaseLevels(size, p);
    double lit = 0, left = 0, right = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double v = lv[size_t(y) * size + x] / 127.0;
        lit += v;
        (x < size / 2 ? left : right) += v;
      }
    EXPECT_NEAR(lit / disc, p / 100.0, 0.005) << p;
    if (p <= 50) {
      EXPECT_LT(left, 1e-9) << p;  // a crescent or half: nothing on the left
    }
    if (p > 0 && p < 100) {
      EXPECT_GT(right, left) << p;
    }
  }
  // The edge is anti-aliased: the half moon has levels strictly between 0 and 127.
  const std::vector<BYTE> half = MakePhaseLevels(size, 50);
  int partial = 0;
  for (BYTE v : half) partial += v > 0 && v < 127;
  EXPECT_GT(partial, size);
  EXPECT_TRUE(MakePhaseLevels(9, 50).empty());
  EXPECT_TRUE(MakePhaseLevels(96, 101).empty());
}

}  // namespace
