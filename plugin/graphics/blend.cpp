/*
 * blend.cpp: the rectangle operations between two DibImages.
 *
 * Every operation is one clipping step followed by a block function applied
 * to the clipped rectangle, row by row, top row first. The block functions
 * sit in a single table keyed by (operation, destination depth, source
 * depth); a pair that is not in the table is not handled and the operation
 * answers false. Each block function is one row function of the pair,
 * named <Operation><destination depth>From<source depth> in the table,
 * repeated down the rows with the row addresses stepped by the strides, so
 * the per-row work is an add, not a call.
 *
 * Arithmetic is lookups only: products by a weight come from BlendTable
 * (row a for the source, row 255 - a for the destination), channel width
 * changes from Expand5/6 and Reduce5/6. Nothing here multiplies or divides
 * per pixel and nothing allocates.
 */
#include <algorithm>
#include <cstring>

#include "dib_internal.h"

namespace {

enum class Op { Copy, Opacity, Coverage, Alpha };

/* What a row function needs beyond the two rows and the width. */
struct RowArgs {
  const BYTE* palette;  // the source's 256 palette entries (8-bit sources)
  const BYTE* srcRow;   // BlendTable row of the opacity (BlendOpacity)
  const BYTE* dstRow;   // BlendTable row of 255 - opacity (BlendOpacity)
  bool mirror;          // SetAlphaFromLevels reads the source row backwards
  // BlendOpacity 16 <- 16: the blended and reduced channel for every pair
  // of source and destination values, 5-bit (index s << 5 | d) and 6-bit
  // (index s << 6 | d), made once per call from the rows above.
  const BYTE* pairs5;
  const BYTE* pairs6;
  // BlendCoverage from 8 bits: the coverage of every palette entry (its
  // brightest channel), so that transparent pixels cost one lookup.
  const BYTE* coverage;
  // BlendCoverage from 8 bits: an index whose entry has no coverage,
  // repeated in the four bytes of `clearWord`, so that four transparent
  // pixels in a row (a glyph's black margins) are passed with one test;
  // and one whose entry has full coverage, repeated in `opaqueWord`, so
  // that four opaque pixels in a row (inside a glyph's strokes) are
  // stored at once from `opaqueFill`, four pixels of its colour in the
  // destination's format.
  bool clearRuns;
  DWORD clearWord;
  bool opaqueRuns;
  DWORD opaqueWord;
  const BYTE* opaqueFill;
};

/* The clipped rectangle: its first destination and source pixels, the
 * strides of both images and the size. */
struct Block {
  BYTE* d;
  size_t dStride;
  const BYTE* s;
  size_t sStride;
  int w;
  int h;
};

using RowFn = void (*)(BYTE* d, const BYTE* s, int w, const RowArgs& a);
using BlockFn = void (*)(const Block& b, const RowArgs& a);

/* A row function applied to every row of the block. The arguments are
 * copied first: no pixel store can reach the copy, so what the row
 * function reads of them stays in registers from row to row. */
template <RowFn Row>
void Rows(const Block& b, const RowArgs& args) {
  const RowArgs a = args;
  BYTE* d = b.d;
  const BYTE* s = b.s;
  const int w = b.w, h = b.h;
  const size_t dStride = b.dStride, sStride = b.sStride;
  for (int r = 0; r < h; ++r, d += dStride, s += sStride) Row(d, s, w, a);
}

const BYTE* const kProducts = BlendTable.data();

/* 8-bit channels of one pixel. */
struct Px {
  unsigned b, g, r, a;
};

template <int S>
inline Px Read(const BYTE* p, const BYTE* palette) {
  if constexpr (S == 8) {
    const BYTE* e = palette + (unsigned(p[0]) << 2);
    return {e[0], e[1], e[2], 255};
  } else if constexpr (S == 16) {
    const unsigned w = unsigned(p[0]) | (unsigned(p[1]) << 8);
    return {Expand5[w & 31], Expand6[(w >> 5) & 63], Expand5[w >> 11], 255};
  } else if constexpr (S == 24) {
    return {p[0], p[1], p[2], 255};
  } else {
    return {p[0], p[1], p[2], p[3]};
  }
}

template <int D>
inline void Write(BYTE* p, unsigned b, unsigned g, unsigned r) {
  if constexpr (D == 16) {
    const unsigned w = (unsigned(Reduce5[r]) << 11) | (unsigned(Reduce6[g]) << 5) | Reduce5[b];
    p[0] = BYTE(w);
    p[1] = BYTE(w >> 8);
  } else {
    p[0] = BYTE(b);
    p[1] = BYTE(g);
    p[2] = BYTE(r);
    if constexpr (D == 32) p[3] = 255;
  }
}

/* Copy, equal depths: the row's bytes at once. */
template <int D>
void CopySame(BYTE* d, const BYTE* s, int w, const RowArgs&) {
  std::memcpy(d, s, size_t(w) * (D / 8));
}

/* Copy between depths through 8-bit channels. */
template <int D, int S>
void CopyConvert(BYTE* __restrict d, const BYTE* __restrict s, int w, const RowArgs& a) {
  for (const BYTE* end = s + size_t(w) * (S / 8); s != end; s += S / 8, d += D / 8) {
    const Px p = Read<S>(s, a.palette);
    Write<D>(d, p.b, p.g, p.r);
  }
}

/* BlendOpacity 24 <- 24: every byte is a channel. */
void Opacity24From24(BYTE* __restrict d, const BYTE* __restrict s, int w, const RowArgs& a) {
  const BYTE* ts = a.srcRow;
  const BYTE* td = a.dstRow;
  for (BYTE* end = d + size_t(w) * 3; d != end; ++d, ++s) *d = BYTE(ts[*s] + td[*d]);
}

/* BlendOpacity 16 <- 16: expand both, blend, reduce, one lookup per
 * channel in the pair tables. */
void Opacity16From16(BYTE* __restrict d, const BYTE* __restrict s, int w, const RowArgs& a) {
  const BYTE* p5 = a.pairs5;
  const BYTE* p6 = a.pairs6;
  for (BYTE* end = d + size_t(w) * 2; d != end; d += 2, s += 2) {
    const unsigned sw = unsigned(s[0]) | (unsigned(s[1]) << 8);
    const unsigned dw = unsigned(d[0]) | (unsigned(d[1]) << 8);
    const unsigned out = (unsigned(p5[((sw >> 6) & 0x3E0) | (dw >> 11)]) << 11) |
                         (unsigned(p6[(sw & 0x7E0) << 1 | ((dw >> 5) & 63)]) << 5) |
                         p5[((sw & 31) << 5) | (dw & 31)];
    d[0] = BYTE(out);
    d[1] = BYTE(out >> 8);
  }
}

/* BlendCoverage: a 32-bit source by its alpha, others by their brightest
 * channel with the colour taken as premultiplied. */
template <int D, int S>
void CoverageRow(BYTE* __restrict d, const BYTE* __restrict s, int w, const RowArgs& a) {
  for (const BYTE* end = s + size_t(w) * (S / 8); s != end; s += S / 8, d += D / 8) {
    const Px p = Read<S>(s, a.palette);
    unsigned k;
    if constexpr (S == 32) {
      k = p.a;
    } else {
      k = std::max(p.r, std::max(p.g, p.b));
    }
    if (k == 0) continue;
    if (k == 255) {
      if constexpr (D == 16 && S == 16) {
        d[0] = s[0];
        d[1] = s[1];
      } else {
        Write<D>(d, p.b, p.g, p.r);
      }
      continue;
    }
    const Px q = Read<D>(d, nullptr);
    const BYTE* td = kProducts + ((255 - k) << 8);
    if constexpr (S == 32) {
      const BYTE* ts = kProducts + (k << 8);
      Write<D>(d, ts[p.b] + td[q.b], ts[p.g] + td[q.g], ts[p.r] + td[q.r]);
    } else {
      Write<D>(d, p.b + td[q.b], p.g + td[q.g], p.r + td[q.r]);
    }
  }
}

/* One pixel of BlendCoverage from 8 bits: the palette entry at `index`
 * by its coverage. The tables come as values so that they stay in
 * registers across the stores (a byte store may alias any memory). */
template <int D>
inline void Coverage8Pixel(BYTE* out, unsigned index, const BYTE* coverage, const BYTE* palette,
                           const BYTE* products) {
  const unsigned k = coverage[index];
  if (k == 0) return;
  const BYTE* e = palette + 4 * size_t(index);
  const unsigned b = e[0], g = e[1], r = e[2];
  if (k == 255) {
    Write<D>(out, b, g, r);
    return;
  }
  const BYTE* td = products + ((255 - k) << 8);
  if constexpr (D == 24) {
    const unsigned qb = out[0], qg = out[1], qr = out[2];
    out[0] = BYTE(b + td[qb]);
    out[1] = BYTE(g + td[qg]);
    out[2] = BYTE(r + td[qr]);
  } else {
    const Px q = Read<D>(out, nullptr);
    Write<D>(out, b + td[q.b], g + td[q.g], r + td[q.r]);
  }
}

/* BlendCoverage from 8 bits: the coverage table of the palette first, so
 * that a transparent pixel costs one lookup, and four transparent or four
 * opaque indices in a row (read as one word) a single comparison. The
 * runs are looked for only when the palette has a transparent entry (any
 * glyph strip has): without one, four opaque pixels are stored one by
 * one. */
template <int D>
void CoverageRowFrom8(BYTE* __restrict d, const BYTE* __restrict s, int w, const RowArgs& a) {
  constexpr int B = D / 8;
  const BYTE* const coverage = a.coverage;
  const BYTE* const palette = a.palette;
  const BYTE* const products = kProducts;
  const BYTE* const end = s + w;
  if (a.clearRuns) {
    const DWORD clear = a.clearWord;
    const DWORD opaque = a.opaqueRuns ? a.opaqueWord : clear;
    const BYTE* const fill = a.opaqueFill;
    for (int n = w >> 2; n != 0; --n, s += 4, d += 4 * B) {
      DWORD four;
      std::memcpy(&four, s, 4);
      if (four == clear) continue;
      if (four == opaque) {
        std::memcpy(d, fill, 4 * B);
        continue;
      }
      Coverage8Pixel<D>(d, s[0], coverage, palette, products);
      Coverage8Pixel<D>(d + B, s[1], coverage, palette, products);
      Coverage8Pixel<D>(d + 2 * B, s[2], coverage, palette, products);
      Coverage8Pixel<D>(d + 3 * B, s[3], coverage, palette, products);
    }
  }
  for (; s != end; ++s, d += B) Coverage8Pixel<D>(d, *s, coverage, palette, products);
}

/* SetAlphaFromLevels 32 <- 8. */
void Alpha32From8(BYTE* d, const BYTE* s, int w, const RowArgs& a) {
  if (a.mirror) {
    for (const BYTE* from = s + w; from != s; d += 4) d[3] = *--from;
  } else {
    for (const BYTE* end = s + w; s != end; ++s, d += 4) d[3] = *s;
  }
}

struct Member {
  Op op;
  int dst;
  int src;
  BlockFn block;
};

constexpr Member kMembers[] = {
    {Op::Copy, 8, 8, Rows<CopySame<8>>},
    {Op::Copy, 16, 16, Rows<CopySame<16>>},
    {Op::Copy, 24, 24, Rows<CopySame<24>>},
    {Op::Copy, 32, 32, Rows<CopySame<32>>},
    {Op::Copy, 16, 8, Rows<CopyConvert<16, 8>>},
    {Op::Copy, 16, 24, Rows<CopyConvert<16, 24>>},
    {Op::Copy, 16, 32, Rows<CopyConvert<16, 32>>},
    {Op::Copy, 24, 8, Rows<CopyConvert<24, 8>>},
    {Op::Copy, 24, 16, Rows<CopyConvert<24, 16>>},
    {Op::Copy, 24, 32, Rows<CopyConvert<24, 32>>},
    {Op::Copy, 32, 8, Rows<CopyConvert<32, 8>>},
    {Op::Copy, 32, 16, Rows<CopyConvert<32, 16>>},
    {Op::Copy, 32, 24, Rows<CopyConvert<32, 24>>},
    {Op::Opacity, 16, 16, Rows<Opacity16From16>},
    {Op::Opacity, 24, 24, Rows<Opacity24From24>},
    {Op::Coverage, 16, 8, Rows<CoverageRowFrom8<16>>},
    {Op::Coverage, 16, 16, Rows<CoverageRow<16, 16>>},
    {Op::Coverage, 16, 24, Rows<CoverageRow<16, 24>>},
    {Op::Coverage, 16, 32, Rows<CoverageRow<16, 32>>},
    {Op::Coverage, 24, 8, Rows<CoverageRowFrom8<24>>},
    {Op::Coverage, 24, 16, Rows<CoverageRow<24, 16>>},
    {Op::Coverage, 24, 24, Rows<CoverageRow<24, 24>>},
    {Op::Coverage, 24, 32, Rows<CoverageRow<24, 32>>},
    {Op::Alpha, 32, 8, Rows<Alpha32From8>},
};

/* The members by (operation, destination depth, source depth), each depth
 * as its slot 0-3 (8, 16, 24, 32 bits), made from the table above. */
constexpr int DepthSlot(int depth) {
  return depth == 8 ? 0 : depth == 16 ? 1 : depth == 24 ? 2 : depth == 32 ? 3 : -1;
}

struct Dispatch {
  BlockFn block[4][4][4];
};

constexpr Dispatch MakeDispatch() {
  Dispatch t{};
  for (const Member& m : kMembers) t.block[int(m.op)][DepthSlot(m.dst)][DepthSlot(m.src)] = m.block;
  return t;
}

constexpr Dispatch kDispatch = MakeDispatch();

BlockFn Find(Op op, int dst, int src) {
  const int d = DepthSlot(dst), s = DepthSlot(src);
  return d < 0 || s < 0 ? nullptr : kDispatch.block[int(op)][d][s];
}

bool Usable(const DibImage& img) { return img.header && img.pixels; }

/* What the operations need of an image, read from its header once. */
struct Shape {
  int width, height, depth;
  size_t stride;
};

Shape ShapeOf(const DibImage& img) {
  const int width = img.Width(), depth = img.Depth();
  return {width, img.Height(), depth, size_t(DibStride(width, depth))};
}

/* Clips the rectangle to both images. Answers false when nothing is left.
 * Arithmetic is 64-bit so that no coordinate can wrap. */
bool Clip(const Shape& dst, const Shape& src, int& dx, int& dy, int& w, int& h, int& sx,
          int& sy) {
  long long x0 = dx, y0 = dy, x1 = sx, y1 = sy, cw = w, ch = h;
  long long m = std::min(x0, x1);
  if (m < 0) {
    x0 -= m;
    x1 -= m;
    cw += m;
  }
  m = std::min(y0, y1);
  if (m < 0) {
    y0 -= m;
    y1 -= m;
    ch += m;
  }
  if (cw <= 0 || ch <= 0) return false;
  if (x0 + cw > dst.width) cw = dst.width - x0;
  if (x1 + cw > src.width) cw = src.width - x1;
  if (y0 + ch > dst.height) ch = dst.height - y0;
  if (y1 + ch > src.height) ch = src.height - y1;
  if (cw <= 0 || ch <= 0) return false;
  dx = int(x0);
  dy = int(y0);
  sx = int(x1);
  sy = int(y1);
  w = int(cw);
  h = int(ch);
  return true;
}

/* One operation: the images' check, the depth pair and the clipping, then
 * the row function on every row. BlendCoverage clips before it looks at
 * the depths, so an empty rectangle succeeds whatever the destination;
 * the others refuse an unhandled pair first. */
bool Run(Op op, DibImage& dst, int dx, int dy, int w, int h, const DibImage& src, int sx, int sy,
         const RowArgs& args) {
  if (!Usable(dst) || !Usable(src)) return false;
  const Shape ds = ShapeOf(dst), ss = ShapeOf(src);
  const BlockFn block = Find(op, ds.depth, ss.depth);
  if (op == Op::Coverage) {
    if (!Clip(ds, ss, dx, dy, w, h, sx, sy)) return true;
    if (!block) return false;
  } else {
    if (!block) return false;
    if (!Clip(ds, ss, dx, dy, w, h, sx, sy)) return true;
  }
  Block b;
  b.dStride = ds.stride;
  b.sStride = ss.stride;
  b.d = dst.pixels + size_t(dy) * b.dStride + size_t(dx) * (ds.depth / 8);
  b.s = src.pixels + size_t(sy) * b.sStride + size_t(sx) * (ss.depth / 8);
  b.w = w;
  b.h = h;
  RowArgs a = args;
  a.palette = src.header + 40;
  block(b, a);
  return true;
}

/* The coverage of every entry of an 8-bit palette (its brightest channel)
 * and the first entry without any, for BlendCoverage from 8 bits. */
struct CoverageTable {
  bool valid;
  bool clearRuns;
  DWORD clearWord;
  bool opaqueRuns;
  DWORD opaqueWord;
  BYTE fill16[8];   // four pixels of the opaque entry's colour, RGB565
  BYTE fill24[12];  // and BGR
  BYTE palette[1024];  // the palette the table was made from
  BYTE coverage[256];
};

/* The table of the palette met last. The glyph strips are blended from
 * again and again (two glyphs a minute, five in a full paint), and
 * comparing a palette costs a fraction of making its table; the
 * comparison is by content, so a changed or reloaded palette never gets
 * another one's table. Blends run on the item window's thread only. */
CoverageTable lastCoverage;

const CoverageTable& CoverageOf(const BYTE* palette) {
  CoverageTable& t = lastCoverage;
  if (t.valid && std::memcmp(t.palette, palette, sizeof t.palette) == 0) return t;
  std::memcpy(t.palette, palette, sizeof t.palette);
  const BYTE* e = palette;
  for (int i = 0; i < 256; ++i, e += 4) t.coverage[i] = std::max(e[2], std::max(e[1], e[0]));
  t.clearRuns = t.opaqueRuns = false;
  t.clearWord = t.opaqueWord = 0;
  for (unsigned i = 0; i < 256 && !t.clearRuns; ++i) {
    if (t.coverage[i] != 0) continue;
    t.clearRuns = true;
    t.clearWord = i * 0x01010101u;
  }
  for (unsigned i = 0; i < 256 && !t.opaqueRuns; ++i) {
    if (t.coverage[i] != 255) continue;
    t.opaqueRuns = true;
    t.opaqueWord = i * 0x01010101u;
    e = palette + 4 * i;
    for (int p = 0; p < 4; ++p) {
      Write<16>(t.fill16 + 2 * p, e[0], e[1], e[2]);
      Write<24>(t.fill24 + 3 * p, e[0], e[1], e[2]);
    }
  }
  t.valid = true;
  return t;
}

}  // namespace

bool Copy(DibImage& dst, int dx, int dy, int width, int height, const DibImage& src, int sx,
          int sy) {
  return Run(Op::Copy, dst, dx, dy, width, height, src, sx, sy, RowArgs{});
}

bool CopyAll(DibImage& dst, const DibImage& src) {
  return Copy(dst, 0, 0, dst.Width(), dst.Height(), src, 0, 0);
}

bool BlendOpacity(DibImage& dst, int dx, int dy, int width, int height, const DibImage& src,
                  int sx, int sy, int opacity) {
  if (!Usable(dst) || !Usable(src)) return false;
  if (opacity == 0) return true;
  if (opacity == 255) return Copy(dst, dx, dy, width, height, src, sx, sy);
  if (opacity < 0 || opacity > 255) return false;
  RowArgs a{};
  a.srcRow = kProducts + (opacity << 8);
  a.dstRow = kProducts + ((255 - opacity) << 8);
  BYTE pairs5[32 * 32], pairs6[64 * 64];
  if (dst.Depth() == 16 && src.Depth() == 16) {
    for (int i = 0; i < 32; ++i) {
      const unsigned si = a.srcRow[Expand5[i]];
      for (int j = 0; j < 32; ++j) pairs5[i * 32 + j] = Reduce5[si + a.dstRow[Expand5[j]]];
    }
    for (int i = 0; i < 64; ++i) {
      const unsigned si = a.srcRow[Expand6[i]];
      for (int j = 0; j < 64; ++j) pairs6[i * 64 + j] = Reduce6[si + a.dstRow[Expand6[j]]];
    }
    a.pairs5 = pairs5;
    a.pairs6 = pairs6;
  }
  return Run(Op::Opacity, dst, dx, dy, width, height, src, sx, sy, a);
}

bool BlendCoverage(DibImage& dst, int dx, int dy, int width, int height, const DibImage& src,
                   int sx, int sy) {
  RowArgs a{};
  if (Usable(src) && src.Depth() == 8) {
    const CoverageTable& t = CoverageOf(src.header + 40);
    a.coverage = t.coverage;
    a.clearRuns = t.clearRuns;
    a.clearWord = t.clearWord;
    a.opaqueRuns = t.opaqueRuns;
    a.opaqueWord = t.opaqueWord;
    a.opaqueFill = dst.Depth() == 16 ? t.fill16 : t.fill24;
  }
  return Run(Op::Coverage, dst, dx, dy, width, height, src, sx, sy, a);
}

bool SetAlphaFromLevels(DibImage& dst, int dx, int dy, int width, int height,
                        const DibImage& src, int sx, int sy, bool mirror) {
  RowArgs a{};
  a.mirror = mirror;
  return Run(Op::Alpha, dst, dx, dy, width, height, src, sx, sy, a);
}
