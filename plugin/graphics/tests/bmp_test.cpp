// The BMP reader: the accepted subset, the refused variants with their
// reasons, and files crafted to make size checks wrap around.
#include <gtest/gtest.h>

#include <climits>

#include "test_images.h"

using namespace gtest_images;

namespace {

// The noise fills whole rows of DibStride bytes, padding included, so comparing all row bytes
// later also covers the padding. An 8-bit palette uses a different seed from the pixels.
Bmp Picture(int w, int h, int depth, uint32_t seed) {
  Bmp b;
  b.width = w;
  b.height = h;
  b.depth = depth;
  b.rows = Noise(size_t(DibStride(w, depth)) * h, seed);
  if (depth == 8) b.palette = Noise(1024, seed + 1);
  return b;
}

bool Load(DibImage& img, const std::vector<BYTE>& file, std::string* reason = nullptr) {
  return img.LoadBitmapData(file.data(), DWORD(file.size()), reason);
}

// Width 7 needs padding at 8, 16 and 24 bits (7 to 8, 14 to 16 and 21 to 24 bytes) and none at 32.
// Heights 1, 4 and 5 cover a single row, an even count and an odd count with a middle row.
TEST(LoadBitmap, BottomUpAndTopDownFilesGiveTheSamePixels) {
  for (int depth : {8, 16, 24, 32})
    for (int h : {1, 4, 5}) {
      Bmp up = Picture(7, h, depth, uint32_t(depth * 10 + h));
      Bmp down = up;
      down.topDown = true;
      DibImage a, b;
      std::string why;
      ASSERT_TRUE(Load(a, up.Build(), &why)) << why;
      ASSERT_TRUE(Load(b, down.Build(), &why)) << why;
      EXPECT_EQ(PixelBytes(a), up.rows) << depth << " bottom-up, height " << h;
      EXPECT_EQ(PixelBytes(b), up.rows) << depth << " top-down, height " << h;
      // The file was bottom-up, yet the image is kept top-down, which a DIB header states by a
      // negative height.
      EXPECT_EQ(int32_t(DibImage::HeaderDword(a.header, 8)), -h);
      EXPECT_EQ(a.Width(), 7);
      EXPECT_EQ(a.Depth(), depth);
      EXPECT_EQ(DibImage::HeaderDword(a.header, 20), DWORD(a.Stride() * h));
      for (int off : {24, 28, 32, 36}) EXPECT_EQ(DibImage::HeaderDword(a.header, off), 0u);
      EXPECT_EQ(a.frameCount, 1);
      EXPECT_EQ(a.currentFrame, 0);
      if (depth == 8) {
        EXPECT_EQ(std::vector<BYTE>(a.header + 40, a.header + 1064), up.palette);
      }
    }
}

// Each case starts from a sound 3 x 2 picture of 24 bits. The bmp hook edits the description
// before Build; the file hook patches the finished bytes, so all other fields stay as Build wrote
// them.
TEST(LoadBitmap, RefusesVariantsOutsideTheSubsetWithAReason) {
  using File = std::vector<BYTE>;
  struct Case {
    const char* what;
    void (*bmp)(Bmp&);
    void (*file)(File&);
    const char* reason;
  };
  // Changing b.depth does not resize the rows made for 24 bits. Their 2 x 12 = 24 bytes still
  // cover the 16 needed at 16 bits, the 8 at 8 bits and the 24 at 32 bits, so the new depth alone
  // leaves no pixels missing. Height 0x80000000 is INT_MIN, which has no positive counterpart in
  // 32 bits, so negating it before the range check would overflow.
  const Case cases[] = {
      {"5-5-5 masks", [](Bmp& b) { b.depth = 16, b.masks[0] = 0x7C00, b.masks[1] = 0x03E0; }, nullptr,
       "not RGB565"},
      {"16-bit plain RGB", [](Bmp& b) { b.depth = 16, b.compression = 0, b.writeMasks = false; }, nullptr,
       "compression 0 not accepted"},
      {"1-bit", nullptr, [](File& f) { Put16(f, 28, 1); }, "unsupported depth 1"},
      {"4-bit", nullptr, [](File& f) { Put16(f, 28, 4); }, "unsupported depth 4"},
      {"RLE8", [](Bmp& b) { b.depth = 8, b.palette.assign(1024, 0); }, [](File& f) { Put32(f, 30, 1); },
       "compression 1 not accepted"},
      {"24-bit bit fields", [](Bmp& b) { b.compression = 3; }, nullptr, "compression 3"},
      {"two planes", [](Bmp& b) { b.planes = 2; }, nullptr, "planes 2"},
      {"info header of 12 bytes", nullptr, [](File& f) { Put32(f, 14, 12); }, "below 40"},
      {"16-bit without room for masks", [](Bmp& b) { b.depth = 16, b.writeMasks = false; }, nullptr,
       "masks missing"},
      {"no BM", nullptr, [](File& f) { f[0] = 'M'; }, "not a BMP"},
      {"bfSize past the end", nullptr, [](File& f) { Put32(f, 2, uint32_t(f.size() + 1)); },
       "past end of file"},
      {"bfOffBits at bfSize", nullptr, [](File& f) { Put32(f, 10, uint32_t(f.size())); },
       "not below bfSize"},
      {"bfOffBits inside the info header", nullptr, [](File& f) { Put32(f, 10, 40); },
       "inside the info header"},
      {"pixels one byte past bfSize", nullptr, [](File& f) { Put32(f, 2, uint32_t(f.size() - 1)); },
       "pixel data past end"},
      {"width 0", nullptr, [](File& f) { Put32(f, 18, 0); }, "width 0"},
      {"negative width", nullptr, [](File& f) { Put32(f, 18, uint32_t(-5)); }, "width -5"},
      {"height 0", nullptr, [](File& f) { Put32(f, 22, 0); }, "height 0"},
      {"height INT_MIN", nullptr, [](File& f) { Put32(f, 22, 0x80000000u); }, "height -2147483648"},
      {"width near 2^31", nullptr, [](File& f) { Put32(f, 18, 0x7FFFFFFFu); }, "width"},
      {"height near 2^31", nullptr, [](File& f) { Put32(f, 22, 0x7FFFFFF0u); }, "height"},
      // 0x40000001 x 4 bytes is 4 modulo 2^32: a 32-bit size check would pass.
      {"stride wraps 32 bits", [](Bmp& b) { b.depth = 32; }, [](File& f) { Put32(f, 18, 0x40000001u); },
       "width"},
      {"file shorter than its header", nullptr, [](File& f) { f.resize(13); }, "shorter"},
  };
  for (const Case& c : cases) {
    Bmp b = Picture(3, 2, 24, 9);
    if (c.bmp) c.bmp(b);
    File file = b.Build();
    if (c.file) c.file(file);
    DibImage img;
    std::string why;
    EXPECT_FALSE(Load(img, file, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(img.header, nullptr) << c.what;
    EXPECT_EQ(img.block, nullptr) << c.what;
  }
}

TEST(LoadBitmap, PixelDataMayEndExactlyAtBfSizeWithBytesAfterIt) {
  Bmp b = Picture(5, 3, 24, 4);
  b.trailing = 7;  // bfSize covers the pixels, the file is longer
  DibImage img;
  std::string why;
  ASSERT_TRUE(Load(img, b.Build(), &why)) << why;
  EXPECT_EQ(PixelBytes(img), b.rows);
}

TEST(LoadBitmap, EveryTruncationOfAValidFileIsRefused) {
  for (int depth : {8, 16, 24}) {
    const std::vector<BYTE> file = Picture(3, 3, depth, 2).Build();
    // Only the length passed in shrinks. The buffer and its bfSize field stay those of the whole
    // file, so the loader has to notice the cut from the length.
    for (size_t n = 0; n < file.size(); ++n) {
      DibImage img;
      ASSERT_FALSE(img.LoadBitmapData(file.data(), DWORD(n))) << depth << " cut at " << n;
    }
  }
}

/* The colours an 8-bit image shows, as the blends read them. */
std::vector<Bgr> Colours(DibImage& img) {
  DibImage rgb;
  // Copying into a top-down 24-bit image makes the blend look each index up in the palette. Only
  // row 0 is read back, so this suits images one row high.
  rgb.Create(img.Width(), -img.Height(), 24, 0, nullptr, nullptr);
  CopyAll(rgb, img);
  std::vector<Bgr> out;
  for (int x = 0; x < img.Width(); ++x) out.push_back(ColourAt(rgb, x, 0));
  return out;
}

TEST(LoadBitmap, PalettesOfLongInfoHeadersAndShortPalettesAreMovedToOffset40) {
  struct Case {
    const char* what;
    uint32_t infoSize;
    int entries;
    uint32_t clrUsed;
  };
  // entries is what the file stores, clrUsed what its header claims. In the last case clrUsed 0
  // would mean 256 colours while just 3 are stored.
  const Case cases[] = {
      {"V4 header, full palette", 108, 256, 0},
      {"V5 header, full palette", 124, 256, 0},
      {"V5 header, 3 entries", 124, 3, 3},
      {"40-byte header, 3 entries", 40, 3, 3},
      {"40-byte header, 3 entries, clrUsed unset", 40, 3, 0},
  };
  for (const Case& c : cases) {
    Bmp b;
    b.width = 4;
    b.height = 1;
    b.depth = 8;
    b.infoSize = c.infoSize;
    b.clrUsed = c.clrUsed;
    b.palette.assign(size_t(c.entries) * 4, 0);
    for (int i = 0; i < c.entries; ++i) {
      b.palette[i * 4 + 0] = BYTE(10 + i);
      b.palette[i * 4 + 1] = BYTE(20 + i);
      b.palette[i * 4 + 2] = BYTE(30 + i);
    }
    // Four pixels fill the 4-byte row without padding. Index 2 gives blue 12, green 22 and red 32;
    // index 200 lies past a 3-entry palette, where black is expected.
    b.rows = {0, 2, 1, 200};
    DibImage img;
    std::string why;
    ASSERT_TRUE(Load(img, b.Build(), &why)) << c.what << ": " << why;
    EXPECT_EQ(DibImage::HeaderDword(img.header, 0), 40u) << c.what;
    // A short palette is widened to all 256 entries: 40 + 256 x 4 = 1064.
    EXPECT_EQ(img.headerSize, 1064u) << c.what;
    EXPECT_EQ(PixelBytes(img), b.rows) << c.what;
    const Bgr entry200 = c.entries > 200 ? Bgr{210, 220, 230} : Bgr{0, 0, 0};
    EXPECT_EQ(Colours(img), (std::vector<Bgr>{{10, 20, 30}, {12, 22, 32}, {11, 21, 31}, entry200}))
        << c.what;
  }
}

TEST(LoadBitmap, AnInfoHeaderReachingPastBfOffBitsStillLoads) {
  // biSize only has to be 40 or more; the pixels are where bfOffBits says.
  for (int depth : {8, 24, 32}) {
    Bmp b = Picture(3, 2, depth, 12);
    b.palette.clear();
    std::vector<BYTE> file = b.Build();
    // Patched after Build, so bfOffBits and the pixels stay put while the claimed end of the info
    // header moves to 14 + 124 = 138.
    Put32(file, 14, 124);
    DibImage img;
    std::string why;
    ASSERT_TRUE(Load(img, file, &why)) << depth << ": " << why;
    EXPECT_EQ(PixelBytes(img), b.rows) << depth;
    if (depth == 8) {  // no room for a palette: every entry black
      EXPECT_EQ(img.headerSize, 1064u);
      EXPECT_EQ(std::vector<BYTE>(img.header + 40, img.header + 1064), std::vector<BYTE>(1024, 0));
    }
  }
}

TEST(LoadBitmap, SixteenBitFilesWithLongInfoHeadersKeepTheirMasks) {
  Bmp b = Picture(3, 2, 16, 8);
  b.infoSize = 124;  // V5: the masks are fields of the info header
  DibImage img;
  std::string why;
  ASSERT_TRUE(Load(img, b.Build(), &why)) << why;
  EXPECT_EQ(PixelBytes(img), b.rows);
}

TEST(LoadBitmap, ReloadingReleasesThePreviousImage) {
  DibImage img;
  ASSERT_TRUE(Load(img, Picture(4, 4, 24, 1).Build()));
  std::vector<BYTE> bad = Picture(4, 4, 24, 1).Build();
  // Breaks the signature. The refusal must also drop the image loaded before, or its header and
  // pixels would pass for those of the new file.
  bad[1] = 0;
  EXPECT_FALSE(Load(img, bad));
  EXPECT_EQ(img.header, nullptr);
  EXPECT_EQ(img.frameCount, 0);
}

}  // namespace

namespace {

// Valid files with random header bytes changed or the end cut off: each
// load succeeds or refuses, and whatever loads can be converted whole by
// the blends. (Run under the sanitizers, this also shows nothing outside
// the file is read.)
TEST(LoadBitmap, MangledHeadersLoadOrRefuseCleanly) {
  int loaded = 0;
  for (uint32_t seed = 1; seed <= 4000; ++seed) {
    // Each byte of r has one use: 0 to 4 choose size, depth, header length and number of changes,
    // 5 to 7 the places, 8 to 10 the kind of change, 11 to 13 its value, 14 and 15 the cut. With
    // at most 3 changes these ranges do not overlap.
    const std::vector<BYTE> r = Noise(16, seed);
    const int depths[] = {8, 16, 24, 32};
    Bmp b = Picture(1 + r[0] % 9, 1 + r[1] % 5, depths[r[2] % 4], seed);
    if (r[3] & 1) b.infoSize = 124;
    std::vector<BYTE> file = b.Build();
    const int changes = 1 + r[4] % 3;
    for (int i = 0; i < changes; ++i) {
      // The 14-byte file header, a 40-byte info header and 12 bytes of masks end at 66, so an
      // index below 70 falls on header fields or just after them.
      const size_t at = r[5 + i] % std::min<size_t>(file.size(), 70);
      file[at] = r[8 + i] & 1 ? BYTE(r[11 + i]) : BYTE(file[at] ^ (1u << (r[11 + i] % 8)));
    }
    // The remainder is below the file size, so at least one byte is left.
    if (r[15] % 4 == 0) file.resize(file.size() - r[14] % file.size());
    DibImage img;
    if (!img.LoadBitmapData(file.data(), DWORD(file.size()))) continue;
    ++loaded;
    DibImage rgb;
    // Create must accept the size of whatever loaded, so the loader may not let through a width or
    // height outside Create's range.
    ASSERT_TRUE(rgb.Create(img.Width(), -img.Height(), 24, 0, nullptr, nullptr)) << seed;
    ASSERT_TRUE(CopyAll(rgb, img)) << seed;
  }
  EXPECT_GT(loaded, 100);  // the mangling leaves many files loadable
}

}  // namespace
