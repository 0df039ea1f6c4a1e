// BMP files of the default skin: 8-bit grey with a 256-entry palette right
// after the 40-byte info header (where the item's reader takes it), 24-bit
// and 32-bit uncompressed, rows bottom-up and padded to 4 bytes.
#include <fstream>

#include "art.h"

namespace skinkit::art {
namespace {

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

}  // namespace

bool WriteBmp(const std::string& path, const Raster& image, int dpi, std::string* error) {
  const int depth = image.channels * 8;
  const size_t stride = (size_t(image.width) * image.channels + 3) & ~size_t(3);
  const size_t palette = image.channels == 1 ? 1024 : 0;
  const size_t offset = 14 + 40 + palette;
  const size_t pixels = stride * size_t(image.height);
  std::vector<uint8_t> file(offset + pixels, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file, 2, uint32_t(file.size()));
  Put32(file, 10, uint32_t(offset));
  Put32(file, 14, 40);
  Put32(file, 18, uint32_t(image.width));
  Put32(file, 22, uint32_t(image.height));  // positive: bottom row first
  Put16(file, 26, 1);
  Put16(file, 28, uint32_t(depth));
  Put32(file, 34, uint32_t(pixels));
  // The resolution the pictures are drawn for, in pixels per metre (96 dpi
  // is 3780): image viewers show it, and the installer compares it with the
  // device's screen.
  const uint32_t perMetre = uint32_t((dpi * 10000 + 127) / 254);
  Put32(file, 38, perMetre);
  Put32(file, 42, perMetre);
  for (size_t i = 0; i < palette / 4; ++i) {
    uint8_t* entry = &file[54 + 4 * i];
    entry[0] = entry[1] = entry[2] = uint8_t(i);
  }
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.At(0, y);
    std::copy(row, row + size_t(image.width) * image.channels, &file[offset + stride * size_t(image.height - 1 - y)]);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  out.close();
  if (!out) {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace skinkit::art
