// The background's BMP reader on the forms image tools write: every info
// header size, palettes after the header, bit-field masks of any layout,
// top-down rows; and the forms it refuses, each with its reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "background.h"
#include "temp_device.h"

namespace {

using selenodia::today::LoadPicture;
using selenodia::today::Picture;

// Appends the low `bytes` bytes of `v`, lowest first, the byte order BMP fields use: Put(b,
// 0x00FF0000, 4) adds 00 00 FF 00. Higher bytes are dropped, so the 16-bit fields pass 2.
void Put(std::string& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
}

// The cases below fill this by position, so the order of the members matters: moving one silently
// changes what their numbers mean.
struct Bmp {
  uint32_t headerSize = 40;
  int width = 2, height = 2;  // negative height: rows top-down
  uint16_t depth = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> masks;     // in the header (from 52 bytes on) or after a 40-byte one
  std::vector<uint32_t> palette;   // 0x00RRGGBB entries
  std::vector<uint8_t> rows;       // the pixel rows as stored, padding included
};

// Writes the info header first, then what follows it, because the file header must carry the
// offset of the rows. Nothing is checked or corrected, so a case can describe a broken file.
std::string Build(const Bmp& m) {
  std::string info;
  Put(info, m.headerSize, 4);
  Put(info, static_cast<uint32_t>(m.width), 4);
  // A height of -2 is stored as 0xFFFFFFFE, the same 32 bits that read back as -2 when signed.
  Put(info, static_cast<uint32_t>(m.height), 4);
  Put(info, 1, 2);
  Put(info, m.depth, 2);
  Put(info, m.compression, 4);
  Put(info, static_cast<uint32_t>(m.rows.size()), 4);
  Put(info, 3780, 4);
  Put(info, 3780, 4);
  Put(info, static_cast<uint32_t>(m.palette.size()), 4);
  Put(info, 0, 4);
  std::string extra;
  // Masks inside a larger header start right after its first 40 bytes. After a 40-byte header they
  // go to `extra`, ahead of any palette.
  for (uint32_t mask : m.masks) Put(m.headerSize >= 52 ? info : extra, mask, 4);
  // Pads a longer header with zeros, or cuts a shorter one: for size 12 only the first 12 of the
  // 40 bytes stay, the size field among them.
  info.resize(m.headerSize, '\0');
  for (uint32_t c : m.palette) Put(extra, c, 4);
  std::string file = "BM";
  // 14 is the file header: "BM" and three 4-byte fields. With a 40-byte header and three masks
  // after it, the rows start at 14 + 40 + 12 = 66.
  const uint32_t offset = 14 + static_cast<uint32_t>(info.size() + extra.size());
  Put(file, offset + static_cast<uint32_t>(m.rows.size()), 4);
  Put(file, 0, 4);
  Put(file, offset, 4);
  return file + info + extra + std::string(m.rows.begin(), m.rows.end());
}

class BackgroundBmp : public ::testing::Test {
 protected:
  bool Load(const Bmp& bmp, Picture* out, std::string* reason) {
    const std::filesystem::path file = device_.folder() / "picture.bmp";
    // The stream is a temporary, closed at the end of this statement, so the whole file is written
    // before LoadPicture opens it. Each call replaces the previous picture.
    std::ofstream(file, std::ios::binary) << Build(bmp);
    return LoadPicture(file.string(), out, reason);
  }
  selenodia::test::TempDevice device_;
};

// Each case is a 2x2 picture whose pixels, top row first, are red, green,
// blue and white (0x00BBGGRR from Picture::At).
TEST_F(BackgroundBmp, ReadsTheFormsImageToolsWrite) {
  // Red is in the low byte here, while palette entries have it in the high one: entry 0xFF0000
  // must come back as 0x0000FF.
  const std::vector<uint32_t> want = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
  struct Case {
    const char* what;
    Bmp bmp;
  } cases[] = {
      {"24 bits, bottom-up", {40, 2, 2, 24, 0, {}, {}, {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}}},
      {"24 bits, top-down", {40, 2, -2, 24, 0, {}, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}}},
      {"32 bits with masks in a 124-byte header",
       {124, 2, 2, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
        {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255}}},
      {"32 bits with red in the low byte, masks after a 40-byte header",
       {40, 2, 2, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, {},
        {0, 0, 255, 0, 255, 255, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0}}},
      {"32 bits plain", {40, 2, 2, 32, 0, {}, {}, {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0}}},
      {"16 bits 5-5-5", {40, 2, 2, 16, 0, {}, {}, {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}}},
      {"16 bits 5-6-5 masks in a 108-byte header", {108, 2, 2, 16, 3, {0xF800, 0x07E0, 0x001F}, {},
                                                    {0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07}}},
      {"8 bits, palette after a 124-byte header",
       {124, 2, 2, 8, 0, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {2, 3, 0, 0, 0, 1, 0, 0}}},
      {"4 bits", {40, 2, 2, 4, 0, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0x23, 0, 0, 0, 0x01, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture pic;
    std::string reason;
    ASSERT_TRUE(Load(c.bmp, &pic, &reason)) << reason;
    ASSERT_EQ(pic.width, 2);
    ASSERT_EQ(pic.height, 2);
    EXPECT_EQ((std::vector<uint32_t>{pic.At(0, 0), pic.At(1, 0), pic.At(0, 1), pic.At(1, 1)}), want);
  }

  // One bit: a black and white palette, the first pixel the high bit.
  Picture pic;
  std::string reason;
  // 0x80 is binary 10000000: the first pixel takes entry 1, white, and the second entry 0, black.
  // The other three bytes pad the row to four.
  ASSERT_TRUE(Load({40, 2, 1, 1, 0, {}, {0x000000, 0xFFFFFF}, {0x80, 0, 0, 0}}, &pic, &reason)) << reason;
  EXPECT_EQ(pic.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(pic.At(1, 0), 0u);
}

// Each case is meant to break one thing. Two 24-bit pixels take 6 bytes, padded to 8, so two rows
// need 16 and the 8 given run out; mask 0x00F0F000 leaves bits 16 to 19 unset between its set
// bits.
TEST_F(BackgroundBmp, RefusesWhatItCannotReadWithTheReason) {
  struct Case {
    const char* what;
    Bmp bmp;
    const char* reason;
  } cases[] = {
      {"RLE8 rows", {40, 2, 2, 8, 1, {}, {0, 0xFFFFFF}, {0, 0, 0, 0, 0, 0, 0, 0}}, "compressed (RLE)"},
      {"masks with holes", {40, 2, 2, 32, 3, {0x00F0F000, 0xFF00, 0xFF}, {}, std::vector<uint8_t>(16)}, "bit fields"},
      {"a colour past the palette", {40, 2, 2, 8, 0, {}, {0, 0xFFFFFF}, {5, 0, 0, 0, 0, 0, 0, 0}}, "colour 5 of 2"},
      {"rows past the end", {40, 2, 2, 24, 0, {}, {}, std::vector<uint8_t>(8)}, "past the file's end"},
      {"a small header", {12, 2, 2, 24, 0, {}, {}, std::vector<uint8_t>(64)}, "info header of 12 bytes"},
      {"2 bits", {40, 2, 2, 2, 0, {}, {0, 0, 0, 0}, std::vector<uint8_t>(8)}, "depth of 2 bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture pic;
    std::string reason;
    EXPECT_FALSE(Load(c.bmp, &pic, &reason));
    // Looks for a fragment only, so the wording around it may change; the number in it, such as
    // "colour 5 of 2", must still match.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

}  // namespace
