// The Today screen's background picture (selenodia::today::LoadPicture and
// TodayBackground, the "background" device setting): the input is the
// picture file, a PNG or BMP on the device. A refused picture has a
// one-line reason and the Today area gets exactly the default background;
// an accepted one has a sane size and pixel buffer, and its cover of the
// Today area (two sizes: portrait and a thin landscape strip) is that size,
// every pixel a blend of the picture's own colours (each channel between
// the picture's least and greatest), and is what the host shows. A PNG
// input has its chunk checksums made right before it is written, so that
// the fuzzer's changes reach the decoder instead of stopping at the first
// checksum.
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "background.h"
#include "fuzz_support.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;
using selenodia::today::DefaultBackground;
using selenodia::today::LoadPicture;
using selenodia::today::Picture;
using selenodia::today::ScaleToFill;
using selenodia::today::TodayBackground;

namespace {

const char kDevicePath[] = "\\My Documents\\background.img";
constexpr int kDpi = 96;
struct Area {
  int width, height;
};
constexpr Area kAreas[] = {{48, 60}, {61, 13}};

bool OneLine(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

uint32_t Crc32(const char* bytes, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ uint8_t(bytes[i])) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

/* The file with the checksum of every whole chunk after the PNG signature
 * recomputed; anything else unchanged. */
std::string WithChunkChecksums(std::string file) {
  if (file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return file;
  size_t at = 8;
  while (at + 12 <= file.size()) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | uint8_t(file[at + size_t(i)]);
    if (length > file.size() - at - 12) break;
    const uint32_t crc = Crc32(file.data() + at + 4, length + 4);
    for (int i = 0; i < 4; ++i) file[at + 8 + length + size_t(i)] = static_cast<char>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  return file;
}

bool Sized(const Picture& pic, int width, int height) {
  return pic.width == width && pic.height == height && pic.rgb.size() == size_t(width) * size_t(height) * 3;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Picture defaults[] = {DefaultBackground(kAreas[0].width, kAreas[0].height, kDpi),
                                     DefaultBackground(kAreas[1].width, kAreas[1].height, kDpi)};
  FuzzDevice().WriteFile("My Documents/background.img",
                         WithChunkChecksums(std::string(reinterpret_cast<const char*>(data), size)));
  Picture pic;
  std::string reason;
  const bool loaded = LoadPicture(kDevicePath, &pic, &reason);
  for (size_t a = 0; a < std::size(kAreas); ++a) {
    const Area area = kAreas[a];
    std::string warning;
    // The host's own choice, for every area when the picture is refused
    // (that costs little) and for the first one when it is accepted.
    Picture shown;
    if (!loaded || a == 0) {
      shown = TodayBackground(kDevicePath, area.width, area.height, kDpi, &warning);
      FuzzCheck(Sized(shown, area.width, area.height), "the background is the size of the Today area");
    }
    if (!loaded) {
      FuzzCheck(OneLine(reason) && OneLine(warning), "a refused picture is told in one line");
      FuzzCheck(shown.rgb == defaults[a].rgb, "a refused picture leaves the default background");
      continue;
    }
    if (a == 0) FuzzCheck(warning.empty(), "an accepted picture is used without a warning");
    FuzzCheck(pic.width >= 1 && pic.height >= 1 && pic.width <= 16384 && pic.height <= 16384 &&
                  pic.rgb.size() == size_t(pic.width) * size_t(pic.height) * 3,
              "an accepted picture has a sane size and all its pixels");
    uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (size_t i = 0; i < pic.rgb.size(); ++i) {
      low[i % 3] = std::min(low[i % 3], pic.rgb[i]);
      high[i % 3] = std::max(high[i % 3], pic.rgb[i]);
    }
    const Picture cover = ScaleToFill(pic, area.width, area.height);
    FuzzCheck(Sized(cover, area.width, area.height), "the cover fills the area");
    for (size_t i = 0; i < cover.rgb.size(); ++i)
      FuzzCheck(cover.rgb[i] >= low[i % 3] && cover.rgb[i] <= high[i % 3], "the cover blends the picture's colours");
    if (a == 0) FuzzCheck(shown.rgb == cover.rgb, "the host shows the cover");
  }
  return 0;
}
