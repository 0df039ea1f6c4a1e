/*
 * rotate.cpp: an image turned about its centre into another of the same
 * size, resampled bilinearly.
 *
 * Each destination pixel is mapped back onto the source (the inverse turn,
 * in 16.16 fixed point) and takes the four source pixels around that point
 * weighted by the distances, with 8-bit fractions so that the weights sum to
 * 65536. A level (the 8-bit images, a 32-bit image's alpha) counts 0 where a
 * tap falls outside the source, so the coverage of a shape is carried, not
 * thresholded, and what comes from beyond the source is transparent; a
 * colour tap outside takes the nearest edge pixel, so no black creeps in
 * from beyond the edge under a transparent fringe. Turns by whole quarters
 * map pixel centres onto pixel centres of a square image, which makes them
 * exact permutations, and 0 degrees is the identity.
 *
 * One row function per depth, found in a small table as the blend
 * operations are. Nothing here allocates.
 */
#include <cmath>
#include <cstdint>

#include "graphics.h"

namespace {

/* Where the rows of one turn read from. */
struct Source {
  const BYTE* pixels;
  int width, height;
  size_t stride;
};

/* One destination pixel's point on the source: the top-left tap and the
 * fractions (0..255) toward the next column and row. */
struct Point {
  int x, y;
  unsigned fx, fy;
};

inline bool Inside(const Source& s, int x, int y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

inline int ClampTo(int v, int limit) { return v < 0 ? 0 : v >= limit ? limit - 1 : v; }

/* The four taps' weights, top-left, top-right, bottom-left, bottom-right. */
inline void Weights(const Point& p, unsigned w[4]) {
  const unsigned gx = 256 - p.fx, gy = 256 - p.fy;
  w[0] = gx * gy;
  w[1] = p.fx * gy;
  w[2] = gx * p.fy;
  w[3] = p.fx * p.fy;
}

/* Byte `channel` of the taps around `p` (pixels `bytes` wide), a level:
 * taps outside count 0. */
inline BYTE Level(const Source& s, const Point& p, const unsigned w[4], int bytes, int channel) {
  uint32_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    const int x = p.x + (i & 1), y = p.y + (i >> 1);
    if (Inside(s, x, y)) sum += w[i] * s.pixels[size_t(y) * s.stride + size_t(x) * bytes + channel];
  }
  return BYTE((sum + 32768) >> 16);
}

/* The same for a colour: taps outside take the nearest edge pixel. */
inline BYTE Colour(const Source& s, const Point& p, const unsigned w[4], int bytes, int channel) {
  uint32_t sum = 0;
  for (int i = 0; i < 4; ++i) {
    const int x = ClampTo(p.x + (i & 1), s.width), y = ClampTo(p.y + (i >> 1), s.height);
    sum += w[i] * s.pixels[size_t(y) * s.stride + size_t(x) * bytes + channel];
  }
  return BYTE((sum + 32768) >> 16);
}

void TurnPixel8(BYTE* d, const Source& s, const Point& p) {
  unsigned w[4];
  Weights(p, w);
  d[0] = Level(s, p, w, 1, 0);
}

void TurnPixel32(BYTE* d, const Source& s, const Point& p) {
  unsigned w[4];
  Weights(p, w);
  for (int c = 0; c < 3; ++c) d[c] = Colour(s, p, w, 4, c);
  d[3] = Level(s, p, w, 4, 3);
}

using PixelFn = void (*)(BYTE* d, const Source& s, const Point& p);

struct Member {
  int depth;
  PixelFn pixel;
};

constexpr Member kMembers[] = {
    {8, TurnPixel8},
    {32, TurnPixel32},
};

const Member* Find(int depth) {
  for (const Member& m : kMembers)
    if (m.depth == depth) return &m;
  return nullptr;
}

/* round(x * 65536). */
int64_t Fixed(double x) { return int64_t(std::floor(x * 65536.0 + 0.5)); }

}  // namespace

bool RotateImage(DibImage& dst, const DibImage& src, int degrees) {
  if (!dst.header || !dst.pixels || !src.header || !src.pixels) return false;
  const int width = src.Width(), height = src.Height(), depth = src.Depth();
  if (dst.Width() != width || dst.Height() != height || dst.Depth() != depth) return false;
  const Member* member = Find(depth);
  if (!member) return false;

  const int turn = ((degrees % 360) + 360) % 360;
  const double radians = turn * 0.017453292519943295;
  const int64_t c = Fixed(std::cos(radians)), s = Fixed(std::sin(radians));
  // The centre, between pixel centres for an even size, in 16.16.
  const int64_t cx = int64_t(width - 1) << 15, cy = int64_t(height - 1) << 15;
  const Source from = {src.pixels, width, height, size_t(src.Stride())};
  const size_t stride = size_t(dst.Stride()), bytes = size_t(depth / 8);
  for (int y = 0; y < height; ++y) {
    BYTE* row = dst.pixels + size_t(y) * stride;
    const int64_t dy = (int64_t(y) << 16) - cy;
    for (int x = 0; x < width; ++x) {
      // The inverse turn: source = centre + R(-turn) (destination - centre),
      // with y downward.
      const int64_t dx = (int64_t(x) << 16) - cx;
      const int64_t u = cx + ((dx * c - dy * s + 32768) >> 16);
      const int64_t v = cy + ((dx * s + dy * c + 32768) >> 16);
      const Point p = {int(u >> 16), int(v >> 16), unsigned((u >> 8) & 255), unsigned((v >> 8) & 255)};
      member->pixel(row + size_t(x) * bytes, from, p);
    }
  }
  return true;
}
