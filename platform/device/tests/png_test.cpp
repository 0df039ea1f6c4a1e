#include <gtest/gtest.h>

#include <fstream>

#include "selenodia/png.h"
#include "temp_device.h"

using namespace selenodia;

TEST(Png, RgbaAndGreyRoundTripWithStride) {
  test::TempDevice dev;
  // 3x2 RGBA with a padded stride of 16 bytes.
  std::vector<uint8_t> rgba(16 * 2, 0xEE);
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
  EXPECT_TRUE(std::equal(std::begin(row1), std::end(row1), back.pixels.begin() + 12));

  const uint8_t grey[] = {0, 127, 255, 9};
  ASSERT_TRUE(png::Write(file, 2, 2, png::Format::Grey, grey, 2, &error)) << error;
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
  std::ofstream(dev.folder() / "bad.png") << "\x89PNG\r\n\x1a\n garbage";
  png::Image image;
  EXPECT_FALSE(png::Read(dev.folder() / "bad.png", &image, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(png::Read(dev.folder() / "missing.png", &image, &error));
}
