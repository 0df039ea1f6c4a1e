/*
 * Checks the PNG writer and reader against each other through files in a temporary device folder,
 * then feeds the reader damaged files. The damaged ones are made from a real file of the writer by
 * patching its header or cutting its end, so each fails for one chosen reason.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "selenodia/png.h"
#include "temp_device.h"

using namespace selenodia;

TEST(Png, RgbaAndGreyRoundTripWithStride) {
  test::TempDevice dev;
  // 3x2 RGBA with a padded stride of 16 bytes.
  std::vector<uint8_t> rgba(16 * 2, 0xEE);
  // Each row is 12 bytes of pixels followed by 4 of 0xEE padding, which must not reach the file.
  // The alpha values 128 and 0 show that colours come back unaltered under partial and zero alpha.
  const uint8_t row0[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
  const uint8_t row1[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::copy(std::begin(row0), std::end(row0), rgba.begin());
  std::copy(std::begin(row1), std::end(row1), rgba.begin() + 16);
  auto file = dev.folder() / "a.png";
  std::string error;
  ASSERT_TRUE(png::Write(file, 3, 2, png::Format::Rgba, rgba.data(), 16, &error)) << error;
  png::Image back;
  ASSERT_TRUE(png::Read(file, &back, &error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  ASSERT_EQ(back.format, png::Format::Rgba);
  EXPECT_TRUE(std::equal(std::begin(row0), std::end(row0), back.pixels.begin()));
  // The image read back is packed without padding, so its second row starts at byte 12, not 16.
  EXPECT_TRUE(std::equal(std::begin(row1), std::end(row1), back.pixels.begin() + 12));

  const uint8_t grey[] = {0, 127, 255, 9};
  ASSERT_TRUE(png::Write(file, 2, 2, png::Format::Grey, grey, 2, &error)) << error;
  // Reads into the image used before, so the old format and pixels must be replaced, not added to.
  ASSERT_TRUE(png::Read(file, &back, &error)) << error;
  ASSERT_EQ(back.format, png::Format::Grey);
  EXPECT_EQ(back.pixels, std::vector<uint8_t>(std::begin(grey), std::end(grey)));
}

TEST(Png, RefusesBadInput) {
  test::TempDevice dev;
  std::string error;
  uint8_t px[4] = {};
  EXPECT_FALSE(png::Write(dev.folder() / "x.png", 0, 1, png::Format::Rgba, px, 4, &error));
  EXPECT_FALSE(png::Write(dev.folder() / "no/such/dir/x.png", 1, 1, png::Format::Rgba, px, 4, &error));
  // The eight signature bytes are right, so the refusal has to come from what follows them.
  std::ofstream(dev.folder() / "bad.png") << "\x89PNG\r\n\x1a\n garbage";
  png::Image image;
  EXPECT_FALSE(png::Read(dev.folder() / "bad.png", &image, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(png::Read(dev.folder() / "missing.png", &image, &error));
}

namespace {

// The CRC-32 that PNG chunks carry: reflected polynomial, starting from all ones and inverted at
// the end.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// A PNG file of the writer with another size and interlace method in its
// header (the header's checksum made right again).
std::string WithHeader(std::string file, uint32_t width, uint32_t height, char interlace) {
  // PNG numbers are big-endian: 16384 is written as 00 00 40 00.
  auto put = [&file](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = static_cast<char>(v >> (24 - 8 * i));
  };
  // The width follows 8 signature bytes, the 4-byte chunk length and the 4-byte type, hence offset
  // 16.
  put(16, width);
  put(20, height);
  file[28] = interlace;
  // The checksum covers the type and the 13 header bytes, 12 to 28. Left stale, it would get the
  // file refused before its size mattered.
  put(29, Crc32(file.substr(12, 17)));
  return file;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A header can declare far more pixels than the file's data can hold; such
// a file is refused before memory is taken for the pixels, and libpng's
// own complaints never reach the terminal.
TEST(Png, ASizeBeyondTheDataIsRefusedAndNothingIsPrinted) {
  test::TempDevice dev;
  std::string error;
  const uint8_t px[4] = {10, 20, 30, 255};
  const auto file = dev.folder() / "one.png";
  ASSERT_TRUE(png::Write(file, 1, 1, png::Format::Rgba, px, 4, &error)) << error;
  const std::string one = ReadBytes(file);
  // At 4 bytes a pixel, 16384 x 16384 would need 1 GiB. The 2x1 case needs 9 bytes of row data,
  // filter byte included, where the file holds 5. The last case cuts into the closing chunk.
  struct Case {
    std::string bytes;
    bool readable;
    const char* reason;
  } cases[] = {
      {one, true, ""},
      {WithHeader(one, 1, 1, 1), true, ""},  // Adam7: the pixel is in the first pass
      {WithHeader(one, 16384, 16384, 0), false, "the picture is larger than its data"},
      {WithHeader(one, 4096, 4096, 1), false, "the picture is larger than its data"},
      {WithHeader(one, 2, 1, 0), false, "is not a readable PNG file"},  // too little data
      {one.substr(0, one.size() - 5), false, "is not a readable PNG file"},
  };
  for (const Case& c : cases) {
    std::ofstream(dev.folder() / "x.png", std::ios::binary | std::ios::trunc) << c.bytes;
    png::Image image;
    testing::internal::CaptureStderr();
    const bool read = png::Read(dev.folder() / "x.png", &image, &error);
    // The capture must end in each round before the next one starts.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read, c.readable) << error;
    if (read) {
      EXPECT_EQ(image.pixels, std::vector<uint8_t>(std::begin(px), std::end(px)));
    } else {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
}
