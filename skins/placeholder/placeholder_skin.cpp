// Writes a plain stand-in for the default skin into a folder: Default.skn
// and the images it names (a moon disc, its phase mask, a seven-segment
// digit strip, an AM/PM marker pair and the Sun and Moon icons), all drawn
// here from nothing, so that a package can be made before the real skin
// exists. Usage: selenodia-placeholder-skin OUTPUT_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mask_writer.h"

namespace {

struct Image {
  int width, height;
  std::vector<uint8_t> bgr;  // rows top first
  Image(int w, int h) : width(w), height(h), bgr(static_cast<size_t>(w) * h * 3, 0) {}
  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &bgr[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = b, p[1] = g, p[2] = r;
  }
  void Box(int x0, int y0, int x1, int y1, uint8_t v) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, v, v, v);
  }
  /* A disc of radius r at (cx, cy), its edge anti-aliased on 4x4 samples. */
  void Disc(double cx, double cy, double r, uint8_t red, uint8_t green, uint8_t blue) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        int in = 0;
        for (int s = 0; s < 16; ++s) {
          double dx = x + (s % 4 + 0.5) / 4 - cx, dy = y + (s / 4 + 0.5) / 4 - cy;
          in += dx * dx + dy * dy <= r * r;
        }
        if (in) Set(x, y, static_cast<uint8_t>(red * in / 16), static_cast<uint8_t>(green * in / 16),
                    static_cast<uint8_t>(blue * in / 16));
      }
  }
};

void Put16(std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8 & 0xFF); }
void Put32(std::string& s, unsigned v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

/* A 24-bit bottom-up BMP. */
bool WriteBmp(const std::filesystem::path& file, const Image& img) {
  size_t stride = (static_cast<size_t>(img.width) * 3 + 3) & ~static_cast<size_t>(3);
  std::string out = "BM";
  Put32(out, static_cast<unsigned>(54 + stride * img.height));
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<unsigned>(img.width));
  Put32(out, static_cast<unsigned>(img.height));
  Put16(out, 1);
  Put16(out, 24);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (int y = img.height - 1; y >= 0; --y) {
    out.append(reinterpret_cast<const char*>(&img.bgr[static_cast<size_t>(y) * img.width * 3]),
               static_cast<size_t>(img.width) * 3);
    out.append(stride - static_cast<size_t>(img.width) * 3, '\0');
  }
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

/* Seven-segment digits 0-9, a blank and a colon, white on black, 20 pixels
 * a digit and 10 for the colon (the strip's 10 : 5 proportion). */
Image DigitStrip() {
  const int d = 20, h = 32, t = 3;
  Image img(11 * d + 10, h);
  // Segments a b c d e f g as bits 0..6.
  const int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  for (int g = 0; g < 10; ++g) {
    int x0 = g * d + 3, x1 = g * d + d - 3, y0 = 2, ym = h / 2, y1 = h - 2;
    int s = kSegments[g];
    if (s & 1) img.Box(x0, y0, x1, y0 + t, 255);
    if (s & 2) img.Box(x1 - t, y0, x1, ym, 255);
    if (s & 4) img.Box(x1 - t, ym, x1, y1, 255);
    if (s & 8) img.Box(x0, y1 - t, x1, y1, 255);
    if (s & 16) img.Box(x0, ym, x0 + t, y1, 255);
    if (s & 32) img.Box(x0, y0, x0 + t, ym, 255);
    if (s & 64) img.Box(x0, ym - t / 2, x1, ym - t / 2 + t, 255);
  }
  img.Box(11 * d + 3, 10, 11 * d + 7, 14, 255);
  img.Box(11 * d + 3, 20, 11 * d + 7, 24, 255);
  return img;
}

/* "A" and "P" as blocks, side by side. */
Image MarkerPair() {
  Image img(32, 16);
  for (int half = 0; half < 2; ++half) {
    int x = half * 16;
    img.Box(x + 3, 2, x + 5, 14, 255);
    img.Box(x + 3, 2, x + 13, 4, 255);
    img.Box(x + 3, 8, x + 13, 10, 255);
    img.Box(x + 11, 2, x + 13, half ? 10 : 14, 255);
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: selenodia-placeholder-skin OUTPUT_FOLDER\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);

  const int moon = 64;
  Image disc(moon, moon);
  disc.Disc(moon / 2.0, moon / 2.0, moon / 2.0 - 1, 210, 210, 200);
  Image icons(32, 16);
  icons.Disc(8, 8, 6, 255, 200, 40);
  icons.Disc(24, 8, 6, 200, 200, 190);

  std::vector<MaskFrame> frames;
  for (int percent = 0; percent <= 100; ++percent) {
    std::vector<BYTE> half = MaskHalfOf(MakePhaseLevels(moon, percent), moon, moon);
    frames.push_back(MaskFrame{kMaskRuns, EncodeMaskFrame(half, kMaskRuns)});
  }
  std::vector<BYTE> mask = BuildMaskFile(moon, moon, frames);

  bool ok = WriteBmp(dir / "DefMoon.bmp", disc) && WriteBmp(dir / "DefDigit.bmp", DigitStrip()) &&
            WriteBmp(dir / "DefMarker.bmp", MarkerPair()) && WriteBmp(dir / "DefAstroIcon.bmp", icons);
  std::ofstream m(dir / "DefMoon.mask", std::ios::binary | std::ios::trunc);
  m.write(reinterpret_cast<const char*>(mask.data()), static_cast<std::streamsize>(mask.size()));
  ok = ok && static_cast<bool>(m) && !mask.empty();
  std::ofstream skin(dir / "Default.skn", std::ios::binary | std::ios::trunc);
  skin << "; Stand-in default skin: every value is the built-in default.\r\n"
          "; The images beside it are plain drawings made at build time.\r\n";
  ok = ok && static_cast<bool>(skin);
  if (!ok) {
    std::fprintf(stderr, "selenodia-placeholder-skin: cannot write into %s\n", dir.string().c_str());
    return 1;
  }
  return 0;
}
