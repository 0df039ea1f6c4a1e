// Small builders for the graphics tests: BMP files assembled field by field
// (so a test can break any one of them), and pixel access by depth.
#ifndef SELENODIA_GRAPHICS_TEST_IMAGES_H
#define SELENODIA_GRAPHICS_TEST_IMAGES_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics.h"

namespace gtest_images {

inline void Put32(std::vector<BYTE>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = BYTE(x >> (8 * i));
}
inline void Put16(std::vector<BYTE>& v, size_t at, uint16_t x) {
  v[at] = BYTE(x);
  v[at + 1] = BYTE(x >> 8);
}

/* A BMP file. Pixels are given top row first, `stride` bytes a row; the
 * builder stores them bottom-up unless topDown is set. */
struct Bmp {
  int width = 1;
  int height = 1;
  int depth = 24;
  bool topDown = false;
  uint32_t infoSize = 40;
  uint32_t compression = 0xFFFFFFFF;  // default: 3 for 16-bit, 0 otherwise
  uint16_t planes = 1;
  uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
  bool writeMasks = true;             // 16-bit: masks after a 40-byte header
  std::vector<BYTE> palette;          // 4 bytes an entry, as stored
  uint32_t clrUsed = 0;
  std::vector<BYTE> rows;             // top row first, stride bytes a row
  size_t trailing = 0;                // bytes after bfSize

  int Stride() const { return DibStride(width, depth); }

  std::vector<BYTE> Build() const {
    const size_t stride = size_t(Stride());
    const bool hasMasks = depth == 16 && writeMasks && infoSize == 40;
    const size_t headerBytes = infoSize + (hasMasks ? 12 : 0) + palette.size();
    const size_t off = 14 + headerBytes;
    const size_t image = stride * size_t(height);
    std::vector<BYTE> f(off + image + trailing, 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, uint32_t(off + image));
    Put32(f, 10, uint32_t(off));
    Put32(f, 14, infoSize);
    Put32(f, 18, uint32_t(width));
    Put32(f, 22, uint32_t(topDown ? -height : height));
    Put16(f, 26, planes);
    Put16(f, 28, uint16_t(depth));
    Put32(f, 30, compression != 0xFFFFFFFF ? compression : (depth == 16 ? 3 : 0));
    Put32(f, 34, uint32_t(image));
    Put32(f, 38, 2835);
    Put32(f, 42, 2835);
    Put32(f, 46, clrUsed);
    if (depth == 16 && (hasMasks || infoSize >= 52))
      for (int i = 0; i < 3; ++i) Put32(f, 14 + 40 + 4 * i, masks[i]);
    if (!palette.empty())
      std::memcpy(f.data() + 14 + infoSize + (hasMasks ? 12 : 0), palette.data(), palette.size());
    for (int r = 0; r < height; ++r) {
      const int fileRow = topDown ? r : height - 1 - r;
      if (!rows.empty())
        std::memcpy(f.data() + off + size_t(fileRow) * stride, rows.data() + size_t(r) * stride,
                    stride);
    }
    return f;
  }
};

/* Deterministic pseudo-random bytes. */
inline std::vector<BYTE> Noise(size_t n, uint32_t seed) {
  std::vector<BYTE> v(n);
  for (auto& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = BYTE(seed >> 24);
  }
  return v;
}

inline BYTE* At(DibImage& img, int x, int y) {
  return img.pixels + size_t(y) * img.Stride() + size_t(x) * (img.Depth() / 8);
}

/* 8-bit blue, green, red of a pixel of a 16-, 24- or 32-bit image. */
struct Bgr {
  int b, g, r;
  bool operator==(const Bgr&) const = default;
};
inline Bgr ColourAt(DibImage& img, int x, int y) {
  const BYTE* p = At(img, x, y);
  if (img.Depth() == 16) {
    const unsigned w = p[0] | (p[1] << 8);
    return {Expand5[w & 31], Expand6[(w >> 5) & 63], Expand5[w >> 11]};
  }
  return {p[0], p[1], p[2]};
}
inline void SetColour(DibImage& img, int x, int y, Bgr c) {
  BYTE* p = At(img, x, y);
  if (img.Depth() == 16) {
    const unsigned w = (Reduce5[c.r] << 11) | (Reduce6[c.g] << 5) | Reduce5[c.b];
    p[0] = BYTE(w);
    p[1] = BYTE(w >> 8);
  } else {
    p[0] = BYTE(c.b);
    p[1] = BYTE(c.g);
    p[2] = BYTE(c.r);
  }
}

/* A memory image of one colour (an 8-bit image gets a palette whose entry
 * 1 is the colour and fills with index 1). */
inline void Solid(DibImage& img, int w, int h, int depth, Bgr c, int alpha = 255) {
  std::vector<BYTE> pal(1024, 0);
  pal[4] = BYTE(c.b);
  pal[5] = BYTE(c.g);
  pal[6] = BYTE(c.r);
  img.Create(w, -h, depth, 0, nullptr, depth == 8 ? pal.data() : nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (depth == 8) {
        *At(img, x, y) = 1;
      } else {
        SetColour(img, x, y, c);
        if (depth == 32) At(img, x, y)[3] = BYTE(alpha);
      }
    }
}

inline std::vector<BYTE> PixelBytes(const DibImage& img) {
  return std::vector<BYTE>(img.pixels, img.pixels + size_t(img.Stride()) * img.Height());
}

}  // namespace gtest_images

#endif
