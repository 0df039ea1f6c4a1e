// DibImage on the device: files read through the platform's file calls,
// and surface images the platform's drawing lands in.
#include <gtest/gtest.h>

#include <string>

#include "mask_writer.h"
#include "temp_device.h"
#include "test_images.h"

using namespace gtest_images;

namespace {

// Built from the iterator range, so zero bytes in the file data are kept.
std::string Bytes(const std::vector<BYTE>& v) { return std::string(v.begin(), v.end()); }

TEST(DeviceFiles, LoadBitmapFileReadsTheDevicePathCaseInsensitively) {
  selenodia::test::TempDevice device;
  Bmp b;
  b.width = 3;
  b.height = 2;
  b.rows = Noise(size_t(b.Stride()) * 2, 1);
  device.WriteFile("Program Files/Selenodia/Skin/Moon.bmp", Bytes(b.Build()));
  DibImage img;
  std::string why;
  ASSERT_TRUE(img.LoadBitmapFile(TEXT("\\program files\\selenodia\\skin\\MOON.BMP"), &why)) << why;
  EXPECT_EQ(PixelBytes(img), b.rows);
  // The image still holds Moon.bmp here. A file that cannot be opened must clear it and not leave
  // the old picture in place.
  EXPECT_FALSE(img.LoadBitmapFile(TEXT("\\Program Files\\Selenodia\\Skin\\Missing.bmp"), &why));
  EXPECT_EQ(why, "cannot open the file");
  EXPECT_EQ(img.header, nullptr);
  EXPECT_FALSE(img.LoadBitmapFile(nullptr));
}

TEST(DeviceFiles, LoadMaskFileReadsAndDecodesFrameZero) {
  selenodia::test::TempDevice device;
  // 0x85 is the literal level 5, shown as 10, and 0x41 repeats it 3 times. That fills the 4-byte
  // upper half, and the mirror makes it 8 bytes of 10.
  const std::vector<BYTE> file = BuildMaskFile(4, 2, {{kMaskRuns, {0x85, 0x41}}});
  device.WriteFile("DefMoon.mask", Bytes(file));
  DibImage mask;
  ASSERT_TRUE(mask.LoadMaskFile(TEXT("\\DefMoon.mask")));
  EXPECT_EQ(mask.currentFrame, 0);
  EXPECT_EQ(PixelBytes(mask), std::vector<BYTE>(8, 10));
  device.WriteFile("Cut.mask", Bytes(file).substr(0, 7));
  std::string why;
  EXPECT_FALSE(mask.LoadMaskFile(TEXT("\\Cut.mask"), &why));
  EXPECT_NE(why.find("shorter"), std::string::npos) << why;
}

TEST(Surface, PlatformDrawingLandsInThePixels) {
  selenodia::test::TempDevice device;
  // Taken before the first image, so the count at the end shows whether a bitmap, brush or device
  // context was left behind at one of the depths.
  const DWORD objects = GetGuiResources(nullptr, GR_GDIOBJECTS);
  for (int depth : {16, 24, 32}) {
    DibImage img;
    ASSERT_TRUE(img.Create(6, 4, depth, kDibSurface, nullptr, nullptr)) << depth;
    ASSERT_NE(img.bitmap, nullptr);
    EXPECT_TRUE(img.ownsHeader);
    EXPECT_EQ(img.block, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, img.bitmap);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    RECT r = {1, 0, 3, 1};  // top row, columns 1 and 2
    FillRect(dc, &r, brush);
    // GDI does not delete a bitmap while it is selected into a device context, so the old one goes
    // back before img.Release runs.
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteDC(dc);
    EXPECT_EQ(ColourAt(img, 1, 0), (Bgr{0, 0, 255})) << depth;
    EXPECT_EQ(ColourAt(img, 3, 0), (Bgr{0, 0, 0})) << depth;
    // This pixel staying black, with the one above it red, shows that row 0 is the top row of the
    // surface.
    EXPECT_EQ(ColourAt(img, 1, 1), (Bgr{0, 0, 0})) << depth;
    // The blends work on surfaces like on memory images.
    DibImage white;
    Solid(white, 6, 4, depth, {255, 255, 255});
    ASSERT_TRUE(Copy(img, 5, 3, 1, 1, white, 0, 0));
    EXPECT_EQ(ColourAt(img, 5, 3), (Bgr{255, 255, 255}));
    img.Release();
    EXPECT_EQ(img.bitmap, nullptr);
  }
  EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), objects);
}

TEST(Surface, CreateFromBottomUpPixels) {
  selenodia::test::TempDevice device;
  // At 8 bits a row of one pixel takes 4 bytes. The positive height makes the first row given, the
  // one with 1, the bottom row, so 2 must come first in the pixels.
  const std::vector<BYTE> rows = {1, 0, 0, 0, 2, 0, 0, 0};
  std::vector<BYTE> pal(1024, 0);
  DibImage img;
  ASSERT_TRUE(img.Create(1, 2, 8, kDibSurface, rows.data(), pal.data()));
  EXPECT_EQ(img.pixels[0], 2);
  EXPECT_EQ(img.pixels[4], 1);
}

}  // namespace
