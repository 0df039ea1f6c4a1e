// selenodia-skinkit image, mask and make-mask: what a skin author gets,
// checked against the item's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "graphics.h"
#include "mask_writer.h"
#include "run_skinkit.h"
#include "selenodia/png.h"
#include "temp_device.h"

namespace {

using Outcome = skinkit::test::Run;

// Runs the image, mask and make-mask commands on files in a temporary device folder and checks
// what they write with the PNG reader and DibImage. Bitmap tests build their input with Bmp,
// change single header bytes where a refusal is wanted, and compare pixels or error text. Mask
// tests let the program write a file, load it back and compare each checked frame with
// MakePhaseLevels passed through Expand7. Exit code 1 stands for input that cannot be used, 2 for
// a bad command line.
struct SkinkitImage : ::testing::Test {
  selenodia::test::TempDevice device;

  // A full host path, so it does not begin with the backslash that marks a device path. Callers
  // wrap it in single quotes for the shell.
  std::string Path(const std::string& name) { return (device.folder() / name).string(); }

  Outcome Skinkit(const std::string& arguments) { return skinkit::test::RunSkinkit(device.folder(), arguments); }

  // The stream is a temporary that closes at the end of the statement, so the program started next
  // finds the complete file.
  void Write(const std::string& name, const std::vector<BYTE>& bytes) {
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      std::streamsize(bytes.size()));
  }

  // A file that cannot be opened gives an empty vector, which the mask loader or a later check
  // then has to reject.
  std::vector<BYTE> Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

/* A bottom-up BMP of w x 2 pixels at `depth` from top-first rows. */
std::vector<BYTE> Bmp(int w, int depth, const std::vector<BYTE>& rows, const std::vector<BYTE>& palette = {}) {
  // Rows are padded to a multiple of four bytes: two 24-bit pixels take 6 bytes and the stride is
  // 8. `rows` must hold two full strides, padding included.
  const int stride = DibStride(w, depth);
  // The 40-byte info header is followed by three 4-byte colour masks at 16 bits, or by the
  // palette.
  const size_t header = 40 + (depth == 16 ? 12 : 0) + palette.size();
  std::vector<BYTE> f(14 + header + size_t(stride) * 2, 0);
  // Stores the value low byte first, as BMP fields require, whatever the host's byte order.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = BYTE(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, uint32_t(f.size()));
  put32(10, uint32_t(14 + header));
  put32(14, 40);
  put32(18, uint32_t(w));
  // A positive height marks the rows as bottom-up.
  put32(22, 2);
  f[26] = 1;
  f[28] = BYTE(depth);
  // Compression 3 says that colour masks follow the header; 0 is plain RGB.
  put32(30, depth == 16 ? 3 : 0);
  if (depth == 16) put32(54, 0xF800), put32(58, 0x07E0), put32(62, 0x001F);
  // Masks and palette both start at byte 54, so a 16-bit call must leave the palette empty. The
  // colour count stays 0, which means a full 256 entries at 8 bits.
  std::copy(palette.begin(), palette.end(), f.begin() + 54);
  // Row 0 of the input lands last in the file, and row 1 first.
  for (int r = 0; r < 2; ++r)
    std::copy(rows.begin() + r * stride, rows.begin() + (r + 1) * stride, f.begin() + 14 + header + (1 - r) * stride);
  return f;
}

TEST_F(SkinkitImage, WritesEachDepthAsRgba) {
  std::vector<BYTE> palette(1024, 0);
  // Palette entries are stored blue, green, red, so entry 7 must come out as 3, 2, 1.
  palette[4 * 7 + 0] = 1, palette[4 * 7 + 1] = 2, palette[4 * 7 + 2] = 3;
  struct Case {
    int depth;
    std::vector<BYTE> rows;  // 2 pixels a row, top row first
    std::vector<BYTE> palette;
    // Alpha is 255 except at 32 bits, where the fourth byte is kept: 128 and 7 in the last case.
    std::vector<uint8_t> rgba;  // the top-left and the bottom-right pixel
  };
  const Case cases[] = {
      {8, {7, 0, 0, 0, 0, 7, 0, 0}, palette, {3, 2, 1, 255, 3, 2, 1, 255}},
      // 0xF81F: red 31, green 0, blue 31; 0x07E0: green 63.
      {16, {0x1F, 0xF8, 0, 0, 0, 0, 0xE0, 0x07}, {}, {255, 0, 255, 255, 0, 255, 0, 255}},
      {24, {10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 40, 50, 60, 0, 0}, {},
       {30, 20, 10, 255, 60, 50, 40, 255}},
      {32, {10, 20, 30, 128, 0, 0, 0, 0, 0, 0, 0, 0, 40, 50, 60, 7}, {}, {30, 20, 10, 128, 60, 50, 40, 7}},
  };
  for (const Case& c : cases) {
    Write("in.bmp", Bmp(2, c.depth, c.rows, c.palette));
    const Outcome run = Skinkit("image '" + Path("in.bmp") + "' -o '" + Path("out.png") + "'");
    ASSERT_EQ(run.exitCode, 0) << c.depth << ": " << run.err;
    selenodia::png::Image png;
    std::string error;
    ASSERT_TRUE(selenodia::png::Read(Path("out.png"), &png, &error)) << error;
    ASSERT_EQ(png.format, selenodia::png::Format::Rgba);
    ASSERT_EQ(png.width, 2);
    ASSERT_EQ(png.height, 2);
    // A 2 x 2 RGBA image has 16 bytes, with the bottom-right pixel at 12. Opposite corners show up
    // both a flipped row order and mishandled padding.
    const std::vector<uint8_t> corners = {png.pixels[0], png.pixels[1], png.pixels[2], png.pixels[3],
                                          png.pixels[12], png.pixels[13], png.pixels[14], png.pixels[15]};
    EXPECT_EQ(corners, c.rgba) << c.depth;
  }
}

TEST_F(SkinkitImage, RefusedFilesExitOneWithTheReason) {
  std::vector<BYTE> four = Bmp(2, 24, std::vector<BYTE>(16, 0));
  // Byte 28 is the low byte of the bit depth.
  four[28] = 4;
  std::vector<BYTE> rle = Bmp(2, 8, std::vector<BYTE>(8, 0), std::vector<BYTE>(1024, 0));
  // Byte 30 is the compression field, where 1 means RLE8.
  rle[30] = 1;
  std::vector<BYTE> cut = Bmp(2, 24, std::vector<BYTE>(16, 0));
  // The file is 54 + 16 = 70 bytes, so the low byte can go to 71 or 69 without a carry.
  cut[2] += 1;  // bfSize one past the file
  std::vector<BYTE> longer = Bmp(2, 24, std::vector<BYTE>(16, 0));
  // All the pixel bytes are present, but they end at 70 while the header says 69: the declared
  // size is the limit, not the real one.
  longer[2] -= 1;  // the pixels end one byte after bfSize
  const std::pair<std::vector<BYTE>, std::string> cases[] = {
      {four, "unsupported depth 4"},
      {rle, "compression 1 not accepted"},
      {cut, "past end of file"},
      {longer, "pixel data past end of file"},
  };
  for (const auto& [bytes, reason] : cases) {
    Write("bad.bmp", bytes);
    const Outcome run = Skinkit("image '" + Path("bad.bmp") + "' -o '" + Path("out.png") + "'");
    EXPECT_EQ(run.exitCode, 1) << reason;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  }
  EXPECT_EQ(Skinkit("image '" + Path("missing.bmp") + "' -o '" + Path("out.png") + "'").exitCode, 1);
  // bad.bmp alone would give 1, so the 2 comes from the missing -o.
  EXPECT_EQ(Skinkit("image '" + Path("bad.bmp") + "'").exitCode, 2);
  EXPECT_EQ(Skinkit("image --bogus").exitCode, 2);
}

TEST_F(SkinkitImage, DevicePathsGoThroughTheDevice) {
  // The file is stored as DefDigit.bmp and asked for in lower case, so the lookup must ignore
  // case.
  device.WriteFile("Program Files/Selenodia/DefDigit.bmp", [&] {
    // Padding is filled with 9 as well, which does no harm since it is not part of a pixel.
    const std::vector<BYTE> b = Bmp(2, 24, std::vector<BYTE>(16, 9));
    return std::string(b.begin(), b.end());
  }());
  const Outcome run = Skinkit("image '\\Program Files\\Selenodia\\defdigit.bmp' -o '" + Path("out.png") + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  selenodia::png::Image png;
  std::string error;
  ASSERT_TRUE(selenodia::png::Read(Path("out.png"), &png, &error)) << error;
  EXPECT_EQ(png.pixels[0], 9);
}

TEST_F(SkinkitImage, MakeMaskRoundTripsThroughTheItemsReaderInEveryCoding) {
  for (int coding : {0, 1, 2}) {
    const Outcome run = Skinkit("make-mask --size 48 --frames 101 --coding " + std::to_string(coding) + " -o '" +
                            Path("moon.mask") + "' --info");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The report names back-references whichever coding was asked for.
    EXPECT_NE(run.out.find("back-reference"), std::string::npos) << run.out;
    const std::vector<BYTE> file = Read("moon.mask");
    DibImage mask;
    std::string why;
    ASSERT_TRUE(mask.LoadMaskData(file.data(), DWORD(file.size()), &why)) << why;
    ASSERT_EQ(mask.frameCount, 101);
    ASSERT_EQ(mask.Width(), 48);
    ASSERT_EQ(mask.Height(), 48);
    // 101 frames cover phases 0 to 100 with both ends included.
    for (int p = 0; p <= 100; ++p) {
      ASSERT_TRUE(mask.SelectFrame(p)) << coding << " frame " << p;
      // Byte 2 of a frame's table entry holds its coding.
      EXPECT_EQ(mask.frameTable[p][2], coding);
      const std::vector<BYTE> levels = MakePhaseLevels(48, p);
      for (size_t i = 0; i < levels.size(); ++i)
        ASSERT_EQ(mask.pixels[i], Expand7[levels[i]]) << "coding " << coding << " frame " << p << " byte " << i;
    }
  }
}

TEST_F(SkinkitImage, MakeMaskByDefaultTakesTheShorterCodingOfEachFrame) {
  const Outcome run = Skinkit("make-mask --size 96 --frames 101 -o '" + Path("moon.mask") + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<BYTE> file = Read("moon.mask");
  DibImage mask;
  ASSERT_TRUE(mask.LoadMaskData(file.data(), DWORD(file.size())));
  ASSERT_EQ(mask.frameCount, 101);
  for (int p = 0; p <= 100; ++p) {
    const std::vector<BYTE> half = MaskHalfOf(MakePhaseLevels(96, p), 96, 96);
    // Compares the sizes of the two encodings of the half frame. Just the length is checked below,
    // so either coding will do on a tie.
    const size_t shorter = std::min(EncodeMaskFrame(half, kMaskRuns).size(),
                                    EncodeMaskFrame(half, kMaskBackReferences).size());
    // The encoded length is stored four bytes into the table entry.
    EXPECT_EQ(DibImage::HeaderDword(mask.frameTable[p], 4), shorter) << p;
    ASSERT_TRUE(mask.SelectFrame(p));
    // Samples one pixel, the last column of row 48, to show that the frame decodes.
    EXPECT_EQ(mask.pixels[96 * 48 + 95], Expand7[MakePhaseLevels(96, p)[96 * 48 + 95]]) << p;
  }
}

TEST_F(SkinkitImage, MaskFrameAndInfo) {
  ASSERT_EQ(Skinkit("make-mask --size 10 --frames 3 --coding 1 -o '" + Path("m.mask") + "'").exitCode, 0);
  const Outcome info = Skinkit("mask '" + Path("m.mask") + "' --info");
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("frames 3\nsize 10x10\nframe 0: run, "), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("frame 2: run, "), std::string::npos) << info.out;

  const Outcome frame = Skinkit("mask '" + Path("m.mask") + "' --frame 2 -o '" + Path("f.png") + "'");
  ASSERT_EQ(frame.exitCode, 0) << frame.err;
  selenodia::png::Image png;
  std::string error;
  ASSERT_TRUE(selenodia::png::Read(Path("f.png"), &png, &error)) << error;
  ASSERT_EQ(png.format, selenodia::png::Format::Grey);
  // The phase is the frame number itself, not scaled to the frame count: frame 2 of 3 is phase 2,
  // not 100.
  const std::vector<BYTE> levels = MakePhaseLevels(10, 2);
  ASSERT_EQ(png.pixels.size(), levels.size());
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(png.pixels[i], Expand7[levels[i]]) << i;

  // Frames count from 0, so 3 is one past the end. That depends on the file, hence 1 and not 2.
  EXPECT_EQ(Skinkit("mask '" + Path("m.mask") + "' --frame 3 -o '" + Path("f.png") + "'").exitCode, 1);
  std::vector<BYTE> bad = Read("m.mask");
  // The frame table starts at byte 8, so this is the coding byte of frame 0; 3 is one above the
  // highest known coding.
  bad[8 + 2] = 3;
  Write("bad.mask", bad);
  const Outcome refused = Skinkit("mask '" + Path("bad.mask") + "' --info");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("coding 3"), std::string::npos) << refused.err;
  // Size 9 and 102 frames each lie one step beyond values accepted above, 10 and 101.
  EXPECT_EQ(Skinkit("make-mask --size 9 --frames 101 -o '" + Path("x.mask") + "'").exitCode, 2);
  EXPECT_EQ(Skinkit("make-mask --size 48 --frames 102 -o '" + Path("x.mask") + "'").exitCode, 2);
  EXPECT_EQ(Skinkit("make-mask --size 48 --frames 101 --coding 3 -o '" + Path("x.mask") + "'").exitCode, 2);
}

}  // namespace
