// LoadBitmapFile: a BMP file of any bytes on the device. A loaded image
// has the promised shape (top row first, a depth of the accepted subset,
// a 256-entry palette for 8 bits), every pixel can be read, the in-memory
// reader gives the same image, and the copy and blend operations accept
// it as a source.
#include <cstring>

#include "fuzz_support.h"
#include "graphics.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDevice().WriteFile("image.bmp", std::string(reinterpret_cast<const char*>(data), size));
  DibImage image;
  std::string reason;
  const bool loaded = image.LoadBitmapFile(TEXT("\\image.bmp"), &reason);
  DibImage same;
  FuzzCheck(same.LoadBitmapData(data, DWORD(size)) == loaded, "file and memory readers agree");
  if (!loaded) {
    FuzzCheck(!image.header && !image.pixels && image.frameCount == 0, "a refused file leaves the image empty");
    FuzzCheck(!reason.empty(), "a refused file has a reason");
    return 0;
  }
  const int w = image.Width(), h = image.Height(), depth = image.Depth();
  FuzzCheck(w >= 1 && w <= kDibMaxSize && h >= 1 && h <= kDibMaxSize, "sizes within 1..8192");
  FuzzCheck(depth == 8 || depth == 16 || depth == 24 || depth == 32, "an accepted depth");
  FuzzCheck(int32_t(DibImage::HeaderDword(image.header, 8)) < 0, "rows top first in memory");
  FuzzCheck(image.frameCount == 1 && image.currentFrame == 0, "one frame");
  FuzzCheck(image.paletteSize == (depth == 8 ? 1024u : 0u), "8-bit images carry 256 entries");
  const size_t bytes = size_t(image.Stride()) * size_t(h);
  FuzzCheck(std::memcmp(image.pixels, same.pixels, bytes) == 0, "file and memory readers read the same pixels");
  if (depth == 8)
    FuzzCheck(std::memcmp(image.header + 40, same.header + 40, 1024) == 0, "and the same palette");

  // Small images go through the operations that read them as a source.
  if (size_t(w) * size_t(h) <= 4096) {
    DibImage wide, panel;
    FuzzCheck(wide.Create(w, -h, 32, 0, nullptr, nullptr), "a 32-bit copy of the same size");
    FuzzCheck(CopyAll(wide, image), "every depth copies to 32 bits");
    FuzzCheck(panel.Create(w, -h, 24, 0, nullptr, nullptr), "a 24-bit destination");
    FuzzCheck(CopyAll(panel, image), "every depth copies to 24 bits");
    BlendCoverage(panel, 0, 0, w, h, image, 0, 0);
  }
  return 0;
}
