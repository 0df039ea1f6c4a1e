// The conversion and product tables against their rounding rules, and the
// properties the blends rely on so that no sum needs clamping.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics.h"

namespace {

// No product divided by an odd 31, 63, 127 or 255 lands exactly on a half, so the tie rule of
// lround never matters here.
int Round(double q) { return int(std::lround(q)); }

TEST(Tables, MatchTheirRoundingRules) {
  for (int i = 0; i < 32; ++i) EXPECT_EQ(Expand5[i], Round(i * 255.0 / 31)) << i;
  for (int i = 0; i < 64; ++i) EXPECT_EQ(Expand6[i], Round(i * 255.0 / 63)) << i;
  for (int i = 0; i < 128; ++i) EXPECT_EQ(Expand7[i], Round(i * 255.0 / 127)) << i;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(Reduce5[i], Round(i * 31.0 / 255)) << i;
    EXPECT_EQ(Reduce6[i], Round(i * 63.0 / 255)) << i;
  }
  // ASSERT stops at the first wrong entry instead of reporting up to 65536 of them.
  for (int a = 0; a < 256; ++a)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(BlendTable[a * 256 + x], Round(a * x / 255.0)) << a << "," << x;
}

TEST(Tables, EveryRgb565WordSurvivesExpandAndReduce) {
  for (unsigned w = 0; w < 65536; ++w) {
    // Expanding errs by at most a half, which reducing shrinks well below a half: 10 becomes 82,
    // and 82 * 31 / 255 = 9.97 gives 10 again.
    const unsigned r = Expand5[w >> 11], g = Expand6[(w >> 5) & 63], b = Expand5[w & 31];
    const unsigned back = (Reduce5[r] << 11) | (Reduce6[g] << 5) | Reduce5[b];
    ASSERT_EQ(back, w);
  }
}

TEST(Tables, ComplementaryWeightsAddUpAndNeverOverflow) {
  // The two fractions are complementary, so they round in opposite directions: for a = 84, x =
  // 200, 65.88 and 134.12 give 66 + 134.
  for (int a = 0; a < 256; ++a)
    for (int x = 0; x < 256; ++x)
      ASSERT_EQ(BlendTable[a * 256 + x] + BlendTable[(255 - a) * 256 + x], x) << a << "," << x;
  for (int a = 0; a < 256; ++a)
    for (int s = 0; s < 256; ++s) {
      // Worst destination is 255 for both sums.
      ASSERT_LE(BlendTable[a * 256 + s] + BlendTable[(255 - a) * 256 + 255], 255);
      // A source already multiplied by its alpha cannot exceed it; 84 + 171 just fits, while s =
      // 85 at a = 84 would reach 256.
      if (s <= a) {
        ASSERT_LE(s + BlendTable[(255 - a) * 256 + 255], 255) << a << "," << s;
      }
    }
}

}  // namespace
