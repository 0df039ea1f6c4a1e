/*
 * rotate.cpp: an image turned about its centre into another of the same
 * size, resampled bilinearly.
 *
 * Each destination pixel is mapped back onto the source (the inverse turn,
 * in 16.16 fixed point, stepped along the row) and takes the four source
 * pixels around that point weighted by the distances, with 8-bit fractions
 * (weights summing to 256 along each axis). A level (the 8-bit images, a
 * 32-bit image's alpha) counts 0 where a tap falls outside the source, so
 * the coverage of a shape is carried, not thresholded, and what comes from
 * beyond the source is transparent; a colour tap outside takes the nearest
 * edge pixel, so no black creeps in from beyond the edge under a
 * transparent fringe. Turns by whole quarters map pixel centres onto pixel
 * centres of a square image, which makes them exact permutations, and 0
 * degrees is the identity.
 *
 * One row function per depth, found in a small table as the blend
 * operations are. Inside the source a 32-bit pixel is worked two channels
 * to a word (along the row, then down); a level in one step. Nothing here
 * allocates.
 */
#include <cmath>
#include <cstdint>
#include <cstring>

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

/* Two 8-bit channels at a time, in the low bytes of each half of a word:
 * x + (y - x) f / 256, rounded. A lane never exceeds 255 x 256 + 128, so
 * nothing carries into the other. */
inline uint32_t Lerp2(uint32_t x, uint32_t y, unsigned f) {
  constexpr uint32_t kLanes = 0x00FF00FF;
  return ((x * (256 - f) + y * f + 0x00800080) >> 8) & kLanes;
}

/* A 32-bit pixel inside the source from its four taps (top row `a`, the
 * row below `b`): blue with red, then green with alpha, each lerped along
 * the row and then down. */
inline void Inside32(BYTE* d, const BYTE* a, const BYTE* b, unsigned fx, unsigned fy) {
  constexpr uint32_t kLanes = 0x00FF00FF;
  uint32_t p00, p10, p01, p11;
  std::memcpy(&p00, a, 4);
  std::memcpy(&p10, a + 4, 4);
  std::memcpy(&p01, b, 4);
  std::memcpy(&p11, b + 4, 4);
  const uint32_t br = Lerp2(Lerp2(p00 & kLanes, p10 & kLanes, fx), Lerp2(p01 & kLanes, p11 & kLanes, fx), fy);
  const uint32_t ga = Lerp2(Lerp2((p00 >> 8) & kLanes, (p10 >> 8) & kLanes, fx),
                            Lerp2((p01 >> 8) & kLanes, (p11 >> 8) & kLanes, fx), fy);
  const uint32_t out = br | (ga << 8);
  std::memcpy(d, &out, 4);
}

/* One destination row of `w` pixels, `B` bytes each (1: a level; 4: blue,
 * green, red and alpha), whose first pixel maps to (u, v) on the source and
 * each next one (du, dv) further (16.16). Inside the source the four taps
 * are read directly; beyond it by more than a pixel there is nothing to
 * weigh (level 0, the nearest edge pixel's colour); only the fringe in
 * between looks at each tap. */
template <int B>
void TurnRow(BYTE* d, const Source& s, int64_t u, int64_t v, int64_t du, int64_t dv, int w) {
  for (int x = 0; x < w; ++x, u += du, v += dv, d += B) {
    const Point p = {int(u >> 16), int(v >> 16), unsigned((u >> 8) & 255), unsigned((v >> 8) & 255)};
    unsigned wt[4];
    if (p.x >= 0 && p.y >= 0 && p.x + 1 < s.width && p.y + 1 < s.height) {
      const BYTE* a = s.pixels + size_t(p.y) * s.stride + size_t(p.x) * B;
      const BYTE* b = a + s.stride;
      if constexpr (B == 4) {
        Inside32(d, a, b, p.fx, p.fy);
      } else {
        Weights(p, wt);
        d[0] = BYTE((a[0] * wt[0] + a[1] * wt[1] + b[0] * wt[2] + b[1] * wt[3] + 32768) >> 16);
      }
    } else if (p.x < -1 || p.y < -1 || p.x >= s.width || p.y >= s.height) {
      const BYTE* near = s.pixels + size_t(ClampTo(p.y + (p.fy >> 7), s.height)) * s.stride +
                         size_t(ClampTo(p.x + (p.fx >> 7), s.width)) * B;
      for (int c = 0; c + 1 < B; ++c) d[c] = near[c];
      d[B - 1] = 0;
    } else {
      Weights(p, wt);
      for (int c = 0; c + 1 < B; ++c) d[c] = Colour(s, p, wt, B, c);
      d[B - 1] = Level(s, p, wt, B, B - 1);
    }
  }
}

using RowFn = void (*)(BYTE* d, const Source& s, int64_t u, int64_t v, int64_t du, int64_t dv, int w);

struct Member {
  int depth;
  RowFn row;
};

constexpr Member kMembers[] = {
    {8, TurnRow<1>},
    {32, TurnRow<4>},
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
  // The centre, between pixel centres for an even size, in 16.16. The
  // inverse turn, with y downward: source = centre + R(-turn) (destination
  // - centre); a step right on the destination is (c, s) on the source, a
  // step down (-s, c), exactly, since each product is a whole number of
  // units before the rounding shift.
  const int64_t cx = int64_t(width - 1) << 15, cy = int64_t(height - 1) << 15;
  const Source from = {src.pixels, width, height, size_t(src.Stride())};
  const size_t stride = size_t(dst.Stride());
  for (int y = 0; y < height; ++y) {
    const int64_t dx = -cx, dy = (int64_t(y) << 16) - cy;
    const int64_t u = cx + ((dx * c - dy * s + 32768) >> 16);
    const int64_t v = cy + ((dx * s + dy * c + 32768) >> 16);
    member->row(dst.pixels + size_t(y) * stride, from, u, v, c, s, width);
  }
  return true;
}
