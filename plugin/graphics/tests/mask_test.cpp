// The mask reader and the frame decoders, on hand-coded frames.
#include <gtest/gtest.h>

#include "mask_writer.h"
#include "test_images.h"

using namespace gtest_images;

namespace {

std::vector<BYTE> File(int w, int h, const std::vector<MaskFrame>& frames) {
  return BuildMaskFile(w, h, frames);
}

bool Load(DibImage& img, const std::vector<BYTE>& file, std::string* why = nullptr) {
  return img.LoadMaskData(file.data(), DWORD(file.size()), why);
}

/* The first n decoded bytes of the upper half. */
std::vector<int> Head(const DibImage& img, size_t n) {
  return std::vector<int>(img.pixels, img.pixels + n);
}

TEST(LoadMask, MakesAGreyEightBitImageWithFrameZeroDecoded) {
  DibImage img;
  std::string why;
  // A 5-pixel row takes 8 bytes in memory, so the upper half of 4 rows needs 2 x 8 = 16 coded
  // bytes. Level 127 is the highest and expands to 255.
  ASSERT_TRUE(Load(img, File(5, 4, {{kMaskPlain, std::vector<BYTE>(16, 127)}, {kMaskPlain, {}}}), &why))
      << why;
  EXPECT_EQ(img.Width(), 5);
  EXPECT_EQ(img.Height(), 4);
  EXPECT_EQ(img.Depth(), 8);
  EXPECT_EQ(img.frameCount, 2);
  EXPECT_EQ(img.currentFrame, 0);
  for (int i : {0, 77, 255}) {
    EXPECT_EQ(img.header[40 + 4 * i], i);
    EXPECT_EQ(img.header[40 + 4 * i + 2], i);
  }
  EXPECT_EQ(*At(img, 4, 3), 255);
}

TEST(LoadMask, RefusesBrokenHeadsAndRecords) {
  // The file head takes 8 bytes. The record of frame 0 follows with its own 8-byte head, 2 coded
  // bytes and 2 of padding, so frame 1 begins at 8 + 12 = 20. Within a record the coding is at
  // offset 2 and the length at offset 4. The edits below rely on these positions.
  const std::vector<BYTE> good = File(4, 2, {{kMaskRuns, {0x85, 0x41}}, {kMaskPlain, {1, 2, 3, 4}}});
  struct Case {
    const char* what;
    void (*edit)(std::vector<BYTE>&);
    const char* reason;
  };
  // The length 0xFFFFFFF0 added to the data start at 16 is exactly 2^32, so a 32-bit sum would
  // come back to 0 and seem to lie inside the file.
  const Case cases[] = {
      {"frame count 0", [](std::vector<BYTE>& f) { f[2] = 0; }, "frame count 0"},
      {"second frame coding 3", [](std::vector<BYTE>& f) { f[8 + 12 + 2] = 3; }, "frame 1 coding 3"},
      {"first frame magic", [](std::vector<BYTE>& f) { f[8] = 'X'; }, "frame 0 has no"},
      {"magic", [](std::vector<BYTE>& f) { f[1] = 'X'; }, "not a mask"},
      {"short head", [](std::vector<BYTE>& f) { f.resize(7); }, "shorter"},
      {"width 0", [](std::vector<BYTE>& f) { f[3] = 0; }, "not accepted"},
      {"height 0", [](std::vector<BYTE>& f) { f[4] = 0; }, "not accepted"},
      {"second record head cut", [](std::vector<BYTE>& f) { f.resize(8 + 12 + 7); }, "frame 1 record head"},
      {"one frame more than stored", [](std::vector<BYTE>& f) { f[2] = 3; }, "frame 2 record head"},
      {"length skips past the end", [](std::vector<BYTE>& f) { Put32(f, 8 + 4, 0xFFFFFFF0u); },
       "frame 1 record head"},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> f = good;
    c.edit(f);
    DibImage img;
    std::string why;
    EXPECT_FALSE(Load(img, f, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(img.header, nullptr) << c.what;
    EXPECT_EQ(img.frameData, nullptr) << c.what;
  }
}

TEST(SelectFrame, DecodesTheDocumentedExamples) {
  struct Case {
    const char* what;
    int coding;
    std::vector<BYTE> data;
    int width;  // height 2: the half is one row
    std::vector<int> want;
  };
  // A byte with the top bit set is a literal level in the run and back-reference codings. In runs
  // 0x40 means 2 repeats and 0x41 means 3. In back-references 0x41 is length 4 and the 0x81 after
  // it distance 2, so 2, 4 grows to 2, 4, 2, 4, 2, 4: bytes just copied serve as the source for
  // later ones.
  const Case cases[] = {
      {"run: literal then 3 more", kMaskRuns, {0x85, 0x41}, 4, {10, 10, 10, 10}},
      {"run starts from level 0", kMaskRuns, {0x40, 0x81}, 4, {0, 0, 2, 0}},
      {"back-reference distance 1 length 5", kMaskBackReferences, {0x85, 0x42, 0x80}, 8,
       {10, 10, 10, 10, 10, 10, 0, 0}},
      {"back-reference longer than its distance", kMaskBackReferences, {0x81, 0x82, 0x41, 0x81}, 8,
       {2, 4, 2, 4, 2, 4, 0, 0}},
      {"plain", kMaskPlain, {0, 1, 126, 127}, 4, {0, 2, 253, 255}},
  };
  for (const Case& c : cases) {
    DibImage img;
    ASSERT_TRUE(Load(img, File(c.width, 2, {{c.coding, c.data}})));
    ASSERT_EQ(img.currentFrame, 0) << c.what;
    EXPECT_EQ(Head(img, c.want.size()), c.want) << c.what;
  }
}

TEST(SelectFrame, DecodesEveryLengthAndDistanceForm) {
  // Distinct literals first, so that a copy's source is visible.
  auto literals = [](int n) {
    std::vector<BYTE> v;
    for (int i = 0; i < n; ++i) v.push_back(BYTE(0x80 | (i % 120)));
    return v;
  };
  auto expand = [](int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(Expand7[i % 120]);
    return v;
  };
  struct Case {
    const char* what;
    int coding;
    std::vector<BYTE> data;
    std::vector<int> want;
  };
  // A copy of 0x20 is 67 long and one of 0x11 is 100. The two-byte form adds 115 to its value, so
  // 0x00 0x05 is 120 and 0x01 0x00 is 256 + 115 = 371. The two-byte run adds 66 in the same way,
  // so 0x00 0x00 is 66.
  std::vector<Case> cases = {
      {"run 65", kMaskRuns, {0x85, 0x7F}, std::vector<int>(66, 10)},
      {"run 66 (two bytes)", kMaskRuns, {0x85, 0x00, 0x00}, std::vector<int>(67, 10)},
      {"run 321", kMaskRuns, {0x85, 0x01, 0x03}, std::vector<int>(1 + 256 + 3 + 66, 10)},
      {"copy 67", kMaskBackReferences, {0x81, 0x20, 0x80}, std::vector<int>(68, 2)},
      {"copy 100", kMaskBackReferences, {0x81, 0x11, 0x80}, std::vector<int>(101, 2)},
      {"copy 120 (two bytes)", kMaskBackReferences, {0x81, 0x00, 0x05, 0x80}, std::vector<int>(121, 2)},
      {"copy 371", kMaskBackReferences, {0x81, 0x01, 0x00, 0x80}, std::vector<int>(1 + 256 + 115, 2)},
  };
  struct Far {
    int distance;
    std::vector<BYTE> field;
  };
  // In one byte 0xFF is distance 128, 0x41 is 130 and 0x27 is 200. The two-byte form adds 225:
  // 0x00 75 is 300, and 0x01 0xDB is 256 + 219 + 225 = 700.
  for (const Far& f : {Far{128, {0xFF}}, Far{130, {0x41}}, Far{200, {0x27}}, Far{300, {0x00, 75}},
                       Far{700, {0x01, 0xDB}}}) {
    Case c{"far copy", kMaskBackReferences, literals(f.distance), expand(f.distance)};
    c.data.push_back(0x40);  // length 3
    c.data.insert(c.data.end(), f.field.begin(), f.field.end());
    // With as many literals as the distance, the copy begins at byte 0 and must repeat the first
    // three levels. A distance one too short would begin at the second.
    for (int k = 0; k < 3; ++k) c.want.push_back(c.want[size_t(k)]);
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    DibImage img;
    // The stride of 252 makes the upper half 4 x 252 = 1008 bytes, more than the longest output of
    // 703, so the mirror does not touch what is compared.
    ASSERT_TRUE(Load(img, File(250, 8, {{c.coding, c.data}})));
    ASSERT_EQ(img.currentFrame, 0) << c.what;
    EXPECT_EQ(Head(img, c.want.size()), c.want) << c.what << " " << c.want.size();
    // Catches an output that is one byte too long.
    EXPECT_EQ(img.pixels[c.want.size()], 0) << c.what;
  }
}

TEST(SelectFrame, MirrorsTheUpperHalfAndKeepsAnOddMiddleRow) {
  DibImage img;
  // 4 x 3: the half is 6 bytes, row 0 and the first half of the middle row.
  ASSERT_TRUE(Load(img, File(4, 3, {{kMaskPlain, {1, 2, 3, 4, 5, 6}}})));
  EXPECT_EQ(Head(img, 12), (std::vector<int>{2, 4, 6, 8, 10, 12, 0, 0, 2, 4, 6, 8}));
  DibImage even;
  ASSERT_TRUE(Load(even, File(4, 4, {{kMaskPlain, {1, 2, 3, 4, 5, 6, 7, 8}}})));
  EXPECT_EQ(Head(even, 16), (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 10, 12, 14, 16, 2, 4, 6, 8}));
}

TEST(SelectFrame, OutputPastTheHalfStaysInsideTheImage) {
  struct Case {
    const char* what;
    int height;
    int coding;
    std::vector<BYTE> data;
    std::vector<int> want;  // the whole 4 x height image
  };
  // The copy 0x43 has length 6, so 2 + 6 = 8 bytes fill the image though its half is 4. In the
  // second case 0x44 repeats the 2 six times, which makes seven, and the literal shown as 10 ends
  // row 1. In the last, 1 + 11 bytes fill all twelve.
  const Case cases[] = {
      // 4 x 2: the copy runs into row 1, which the mirror then overwrites.
      {"even height, copy to the end", 2, kMaskBackReferences, {0x81, 0x82, 0x43, 0x81},
       {2, 4, 2, 4, 2, 4, 2, 4}},
      // 4 x 3: the half ends in the middle row; its second half keeps
      // what the frame coded, the last row mirrors the first.
      {"odd height, run through the middle row", 3, kMaskRuns, {0x81, 0x44, 0x85},
       {2, 2, 2, 2, 2, 2, 2, 10, 2, 2, 2, 2}},
      {"odd height, run to the end", 3, kMaskRuns, {0x85, 0x49},
       {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    DibImage img;
    ASSERT_TRUE(Load(img, File(4, c.height, {{kMaskPlain, {0, 0}}, {c.coding, c.data}})));
    ASSERT_TRUE(img.SelectFrame(1)) << c.what;
    EXPECT_EQ(img.currentFrame, 1) << c.what;
    EXPECT_EQ(Head(img, c.want.size()), c.want) << c.what;
    // A later frame that codes only its half clears what the longer one
    // left in the middle row.
    ASSERT_TRUE(img.SelectFrame(0)) << c.what;
    EXPECT_EQ(Head(img, c.want.size()), std::vector<int>(c.want.size(), 0)) << c.what;
  }
}

TEST(SelectFrame, CachesTheCurrentFrameAndRefusesIndicesOutOfRange) {
  DibImage img;
  ASSERT_TRUE(Load(img, File(4, 2, {{kMaskPlain, {1, 1, 1, 1}}, {kMaskPlain, {9, 9, 9, 9}}})));
  img.pixels[0] = 77;  // a fresh decode would overwrite this
  EXPECT_TRUE(img.SelectFrame(0));
  EXPECT_EQ(img.pixels[0], 77);
  EXPECT_FALSE(img.SelectFrame(2));
  EXPECT_FALSE(img.SelectFrame(-1));
  EXPECT_EQ(img.currentFrame, 0);
  EXPECT_TRUE(img.SelectFrame(1));
  EXPECT_EQ(img.pixels[0], Expand7[9]);
  EXPECT_EQ(img.currentFrame, 1);
  DibImage plain;
  // An image from Create has no coded frames, yet its one picture counts as frame 0.
  plain.Create(2, 2, 8, 0, nullptr, nullptr);
  EXPECT_TRUE(plain.SelectFrame(0));
  EXPECT_FALSE(plain.SelectFrame(1));
}

TEST(SelectFrame, MalformedFramesFailWithoutTouchingMemoryOutsideTheImage) {
  struct Case {
    const char* what;
    int coding;
    std::vector<BYTE> data;
  };
  const Case cases[] = {
      {"run longer than the image", kMaskRuns, {0x85, 0x47}},
      {"literal past the image", kMaskRuns, {0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81}},
      {"long run without its second byte", kMaskRuns, {0x85, 0x00}},
      {"copy before the first byte", kMaskBackReferences, {0x81, 0x40, 0x81}},
      {"copy past the image", kMaskBackReferences, {0x81, 0x45, 0x80}},
      {"copy without its distance", kMaskBackReferences, {0x81, 0x40}},
      {"long copy without its second byte", kMaskBackReferences, {0x81, 0x00}},
      {"far distance without its second byte", kMaskBackReferences, {0x81, 0x40, 0x00}},
      {"plain level above 127", kMaskPlain, {1, 200, 3, 4}},
  };
  for (const Case& c : cases) {
    DibImage img;
    // Frame 1 is sound; the malformed frame 0 does not fail the load.
    ASSERT_TRUE(Load(img, File(4, 2, {{c.coding, c.data}, {kMaskPlain, {127, 127, 127, 127}}}))) << c.what;
    EXPECT_EQ(img.currentFrame, -1) << c.what;
    EXPECT_EQ(Head(img, 8), std::vector<int>(8, 0)) << c.what;
    // Without a good frame before it, none is left.
    EXPECT_FALSE(img.SelectFrame(0)) << c.what;
    EXPECT_EQ(img.currentFrame, -1) << c.what;
    EXPECT_EQ(Head(img, 8), std::vector<int>(8, 0)) << c.what;
    // After a good frame, its levels stay.
    ASSERT_TRUE(img.SelectFrame(1));
    EXPECT_FALSE(img.SelectFrame(0)) << c.what;
    EXPECT_EQ(img.currentFrame, 1) << c.what;
    EXPECT_EQ(Head(img, 8), std::vector<int>(8, 255)) << c.what;
  }
}

TEST(SelectFrame, CodedDataRunningPastTheFileFails) {
  // The file is 20 bytes long and its coded data starts at 16, so length 3 ends at 19 and length 5
  // at 21. Both loads succeed, as a bad frame 0 only leaves no frame current.
  std::vector<BYTE> f = File(4, 2, {{kMaskRuns, {0x85, 0x41}}});
  Put32(f, 8 + 4, 3);  // takes in a padding byte 0: a long run without its second byte
  DibImage img;
  ASSERT_TRUE(Load(img, f));
  EXPECT_EQ(img.currentFrame, -1);
  Put32(f, 8 + 4, 5);  // past the last byte of the file
  ASSERT_TRUE(Load(img, f));
  EXPECT_EQ(img.currentFrame, -1);
}

TEST(SelectFrame, AShortFrameLeavesTheRestEmpty) {
  DibImage img;
  // Frame 0 sets every pixel to 255, so the zeros after the single 10 show that nothing of it
  // remains once frame 1 is decoded.
  ASSERT_TRUE(Load(img, File(4, 2, {{kMaskPlain, {127, 127, 127, 127}}, {kMaskRuns, {0x85}}})));
  ASSERT_TRUE(img.SelectFrame(1));
  EXPECT_EQ(Head(img, 8), (std::vector<int>{10, 0, 0, 0, 10, 0, 0, 0}));
}

}  // namespace

namespace {

// Arbitrary coded bytes in every coding: each frame decodes or fails, and
// a frame that decodes keeps its lower half the mirror of its upper half.
// (Run under the sanitizers, this also shows nothing is read or written
// outside the image and the frame data.)
TEST(SelectFrame, ArbitraryCodedBytesDecodeOrFailCleanly) {
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    const std::vector<BYTE> r = Noise(80, seed);
    const int w = 1 + r[0] % 12, h = 1 + r[1] % 9;
    std::vector<MaskFrame> frames;
    for (int f = 0; f < 3; ++f) {
      const size_t n = r[2 + f] % 24;
      frames.push_back({int(r[5 + f] % 3), std::vector<BYTE>(r.begin() + 8 + f * 24, r.begin() + 8 + f * 24 + n)});
    }
    std::vector<BYTE> file = BuildMaskFile(w, h, frames);
    if (r[79] & 1) file.resize(file.size() - r[78] % 4);  // sometimes cut into the last record
    DibImage img;
    if (!img.LoadMaskData(file.data(), DWORD(file.size()))) continue;
    for (int f : {2, 0, 1}) {
      const int previous = img.currentFrame;
      const int stride = img.Stride();
      if (!img.SelectFrame(f)) {
        // The frame decoded before stays, or none with no levels at all.
        EXPECT_EQ(img.currentFrame, previous) << "seed " << seed;
        if (img.currentFrame < 0) {
          const std::vector<BYTE> zero(size_t(stride) * size_t(h), 0);
          ASSERT_EQ(0, std::memcmp(img.pixels, zero.data(), zero.size())) << "seed " << seed;
          continue;
        }
      }
      for (int y = 0; y < h / 2; ++y)
        ASSERT_EQ(0, std::memcmp(img.pixels + y * stride, img.pixels + (h - 1 - y) * stride, size_t(stride)))
            << "seed " << seed;
    }
  }
}

}  // namespace
