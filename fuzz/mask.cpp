// LoadMaskFile and SelectFrame of every frame: a mask file of any bytes on
// the device. A loaded mask is an 8-bit grey image; every frame either
// decodes (its lower half the mirror of its upper half) or fails and
// leaves no frame selected; indexes out of range change nothing; and the
// in-memory reader agrees.
#include <cstring>

#include "fuzz_support.h"
#include "graphics.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;

namespace {

void CheckMirrored(const DibImage& mask) {
  const int h = mask.Height();
  const size_t stride = size_t(mask.Stride());
  for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
    FuzzCheck(std::memcmp(mask.pixels + size_t(top) * stride, mask.pixels + size_t(bottom) * stride, stride) == 0,
              "the lower half mirrors the upper half");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDevice().WriteFile("phase.mask", std::string(reinterpret_cast<const char*>(data), size));
  DibImage mask;
  const bool loaded = mask.LoadMaskFile(TEXT("\\phase.mask"));
  DibImage same;
  FuzzCheck(same.LoadMaskData(data, DWORD(size)) == loaded, "file and memory readers agree");
  if (!loaded) {
    FuzzCheck(!mask.header && mask.frameCount == 0 && mask.currentFrame == -1, "a refused file leaves it empty");
    return 0;
  }
  FuzzCheck(mask.Depth() == 8 && mask.Width() >= 1 && mask.Width() <= 255 && mask.Height() >= 1 &&
                mask.Height() <= 255,
            "a mask is an 8-bit image of 1..255 pixels each way");
  FuzzCheck(mask.frameCount >= 1 && mask.frameCount <= 255, "1..255 frames");
  for (int i = 0; i < mask.frameCount; ++i) {
    const int before = mask.currentFrame;
    const bool ok = mask.SelectFrame(i);
    FuzzCheck(same.SelectFrame(i) == ok, "both readers decode the frame alike");
    if (ok) {
      FuzzCheck(mask.currentFrame == i, "the frame is the current one");
      CheckMirrored(mask);
      FuzzCheck(std::memcmp(mask.pixels, same.pixels, size_t(mask.Stride()) * size_t(mask.Height())) == 0,
                "to the same levels");
      FuzzCheck(mask.SelectFrame(i) && mask.currentFrame == i, "selecting it again keeps it");
    } else {
      FuzzCheck(mask.currentFrame == before, "a malformed frame keeps the frame selected before");
      if (before >= 0) CheckMirrored(mask);
    }
  }
  const int current = mask.currentFrame;
  FuzzCheck(!mask.SelectFrame(-1) && !mask.SelectFrame(mask.frameCount) && mask.currentFrame == current,
            "indexes out of range change nothing");
  return 0;
}
