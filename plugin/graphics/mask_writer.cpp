/*
 * mask_writer.cpp: phase frame generation and the three frame encoders.
 */
#include "mask_writer.h"

#include <algorithm>
#include <cmath>

#include "graphics.h"

namespace {

// Computes lunar phase images as 7-bit levels and packs them into a mask file. BuildPhaseMaskFile
// drives the work: for each frame it makes the levels, cuts them to the upper half, encodes that
// half in all three codings and hands one result to BuildMaskFile, which adds heads and padding.
// In both compressed codings a literal is one byte with the top bit set, so levels must stay below
// 128; a first byte with that bit clear starts a run or a copy.
constexpr int kSamples = 16;           // per axis, per pixel
constexpr DWORD kMaxRun = 16449;       // longest run of the run coding
constexpr DWORD kMaxCopy = 4210;       // longest copy of the back-reference coding
constexpr DWORD kMaxDistance = 8416;   // farthest copy source
constexpr int kChainLimit = 512;       // candidates tried per position

void PushRun(std::vector<BYTE>& out, DWORD n) {  // n in 2..kMaxRun
  if (n < 66) {
    out.push_back(BYTE(0x40 | (n - 2)));
  } else {
    // Fourteen bits hold the excess over 66, so kMaxRun is 66 + 16383 and the first byte stays
    // below 0x40, distinct from the short form.
    const DWORD x = n - 66;
    out.push_back(BYTE(x >> 8));
    out.push_back(BYTE(x));
  }
}

std::vector<BYTE> EncodeRuns(const std::vector<BYTE>& in) {
  std::vector<BYTE> out;
  BYTE fill = 0;
  size_t i = 0;
  while (i < in.size()) {
    const BYTE v = in[i];
    size_t end = i;
    while (end < in.size() && in[end] == v) ++end;
    DWORD left = DWORD(end - i);
    // A run repeats the last literal, and the fill starts at 0, so leading zeros need no literal:
    // 0 0 0 5 5 5 5 becomes 0x41 0x85 0x41.
    if (v != fill) {
      out.push_back(BYTE(0x80 | v));
      fill = v;
      --left;
    }
    while (left >= 2) {
      const DWORD n = std::min(left, kMaxRun);
      PushRun(out, n);
      left -= n;
    }
    // A run codes at least 2 bytes, so a single leftover, such as the last of 16450 equal bytes,
    // goes out as a literal.
    if (left == 1) out.push_back(BYTE(0x80 | v));
    i = end;
  }
  return out;
}

int LengthBytes(DWORD n) { return n < 115 ? 1 : 2; }
int DistanceBytes(DWORD d) { return d < 225 ? 1 : 2; }

// Writes the length, then the distance. The number of leading zero bits tells the forms apart,
// which sets the limits: 115 + 4095 for lengths and 225 + 8191 for distances.
void PushCopy(std::vector<BYTE>& out, DWORD n, DWORD d) {
  if (n < 67) {
    out.push_back(BYTE(0x40 | (n - 3)));
  } else if (n < 99) {
    out.push_back(BYTE(0x20 | (n - 67)));
  } else if (n < 115) {
    out.push_back(BYTE(0x10 | (n - 99)));
  } else {
    const DWORD x = n - 115;
    out.push_back(BYTE(x >> 8));
    out.push_back(BYTE(x));
  }
  if (d <= 128) {
    out.push_back(BYTE(0x80 | (d - 1)));
  } else if (d <= 192) {
    out.push_back(BYTE(0x40 | (d - 129)));
  } else if (d <= 224) {
    out.push_back(BYTE(0x20 | (d - 193)));
  } else {
    const DWORD x = d - 225;
    out.push_back(BYTE(x >> 8));
    out.push_back(BYTE(x));
  }
}

/* Greedy matching over hash chains of 3-byte prefixes, with one step of
 * lazy evaluation: a match is deferred by a literal when the next
 * position has a clearly better one. */
class BackReferenceEncoder {
 public:
  explicit BackReferenceEncoder(const std::vector<BYTE>& in)
      : in_(in), head_(1 << 16, -1), prev_(in.size(), -1) {}

  std::vector<BYTE> Run() {
    std::vector<BYTE> out;
    size_t pos = 0;
    while (pos < in_.size()) {
      DWORD n, d;
      Longest(pos, &n, &d);
      if (n >= 3 && pos + 1 < in_.size()) {
        DWORD n2, d2;
        // Position pos must be in the chains before pos + 1 is searched, or a copy at distance 1
        // could not be found.
        Insert(pos);
        Longest(pos + 1, &n2, &d2);
        if (Gain(n2, d2) > Gain(n, d) + 1) {
          out.push_back(BYTE(0x80 | in_[pos]));
          ++pos;
          n = n2;
          d = d2;
        }
        PushCopy(out, n, d);
        for (size_t k = pos; k < pos + n; ++k) Insert(k);
        pos += n;
        continue;
      }
      out.push_back(BYTE(0x80 | in_[pos]));
      Insert(pos);
      ++pos;
    }
    return out;
  }

 private:
  // Bytes saved against literals. Three bytes from 225 or more away cost 1 + 2 and gain 0, so
  // Longest rejects them.
  static long Gain(DWORD n, DWORD d) {
    return n < 3 ? 0 : long(n) - LengthBytes(n) - DistanceBytes(d);
  }

  unsigned Hash(size_t p) const {
    return ((unsigned(in_[p]) << 9) ^ (unsigned(in_[p + 1]) << 4) ^ in_[p + 2]) & 0xFFFF;
  }

  void Insert(size_t p) {
    // Run inserts some positions twice. A second insertion would link the position to itself and
    // trap the chain walk there until kChainLimit.
    if (p < inserted_) return;
    inserted_ = p + 1;
    if (p + 3 > in_.size()) return;
    const unsigned h = Hash(p);
    prev_[p] = head_[h];
    head_[h] = long(p);
  }

  /* The longest profitable copy for position p among earlier positions. */
  void Longest(size_t p, DWORD* bestN, DWORD* bestD) {
    *bestN = 0;
    *bestD = 0;
    if (p + 3 > in_.size()) return;
    const size_t limit = std::min<size_t>(kMaxCopy, in_.size() - p);
    long best = 0;
    long cand = head_[Hash(p)];
    // Chains run from the newest position to the oldest, so distances only grow: the first one too
    // far ends the search, and equal gains keep the nearer source.
    for (int tries = 0; cand >= 0 && tries < kChainLimit; ++tries, cand = prev_[cand]) {
      const size_t c = size_t(cand);
      if (c >= p) continue;
      const DWORD d = DWORD(p - c);
      if (d > kMaxDistance) break;
      // The match may run past p into the bytes being coded, so a copy can be longer than its
      // distance and must be decoded byte by byte, front to back.
      size_t n = 0;
      while (n < limit && in_[c + n] == in_[p + n]) ++n;
      // Different prefixes can share a hash, so a candidate may match fewer than 3 bytes.
      if (n < 3) continue;
      const long g = Gain(DWORD(n), d);
      if (g > best) {
        best = g;
        *bestN = DWORD(n);
        *bestD = d;
        if (n == limit) break;
      }
    }
  }

  const std::vector<BYTE>& in_;
  std::vector<long> head_;
  std::vector<long> prev_;
  size_t inserted_ = 0;
};

}  // namespace

std::vector<BYTE> MakePhaseLevels(int size, int percent) {
  if (size < 2 || size > 254 || size % 2 || percent < 0 || percent > 100) return {};
  std::vector<BYTE> levels(size_t(size) * size, 0);
  const double c = size / 2.0, r = size / 2.0;
  // k goes from 1 (nothing lit) through 0 (right half lit) to -1 (whole disc lit).
  const double k = 1.0 - 2.0 * percent / 100.0;  // terminator: u = k * sqrt(r^2 - v^2)
  std::vector<int> counts(size);
  for (int y = 0; y < size / 2; ++y) {
    std::fill(counts.begin(), counts.end(), 0);
    for (int j = 0; j < kSamples; ++j) {
      const double v = y + (j + 0.5) / kSamples - c;
      if (v * v >= r * r) continue;
      const double s = std::sqrt(r * r - v * v);
      // Lit samples of this line: lo < u <= s with u = (m + 0.5) / kSamples - c.
      const long mLo = long(std::floor((k * s + c) * kSamples - 0.5)) + 1;
      const long mHi = long(std::floor((s + c) * kSamples - 0.5));
      for (int x = 0; x < size; ++x) {
        // Counts the overlap of the lit span with this pixel's 16 samples instead of testing each
        // one. At size 2 and 50 percent mLo is 16, so column 0 stays dark.
        const long first = std::max(mLo, long(x) * kSamples);
        const long last = std::min(mHi, long(x) * kSamples + kSamples - 1);
        if (last >= first) counts[x] += int(last - first + 1);
      }
    }
    for (int x = 0; x < size; ++x) {
      // Rounds count * 127 / 256 to nearest, halves up: 128 lit samples give 64, all 256 give 127.
      const int v = (counts[x] * 127 * 2 + kSamples * kSamples) / (2 * kSamples * kSamples);
      levels[size_t(y) * size + x] = BYTE(v);
      levels[size_t(size - 1 - y) * size + x] = BYTE(v);
    }
  }
  return levels;
}

std::vector<BYTE> MaskHalfOf(const std::vector<BYTE>& levels, int width, int height) {
  const size_t stride = size_t(DibStride(width, 8));
  std::vector<BYTE> image(stride * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image[y * stride + x] = levels[size_t(y) * width + x];
  // The cut is in bytes, not rows: with an odd height it falls in the middle of a row.
  image.resize(stride * height / 2);
  return image;
}

std::vector<BYTE> EncodeMaskFrame(const std::vector<BYTE>& half, int coding) {
  switch (coding) {
    case kMaskPlain: return half;
    case kMaskRuns: return EncodeRuns(half);
    case kMaskBackReferences: return BackReferenceEncoder(half).Run();
    default: return {};
  }
}

std::vector<BYTE> BuildMaskFile(int width, int height, const std::vector<MaskFrame>& frames) {
  if (frames.empty() || frames.size() > 255 || width < 1 || width > 255 || height < 1 ||
      height > 255)
    return {};
  std::vector<BYTE> out = {0x41, 0x4D, BYTE(frames.size()), BYTE(width), BYTE(height), 0, 0, 0};
  for (const MaskFrame& f : frames) {
    // The record stores the length before padding. All heads are 8 bytes, so padding the whole
    // file to 4 also aligns each record.
    const DWORD n = DWORD(f.data.size());
    const BYTE head[8] = {0x49, 0x42, BYTE(f.coding), 0,
                          BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), f.data.begin(), f.data.end());
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

std::vector<BYTE> BuildPhaseMaskFile(int size, int frames, int coding, size_t* recordBytes) {
  if (size < 2 || size > 254 || size % 2 || frames < 1 || frames > 101 || coding < -1 || coding > 2) return {};
  std::vector<MaskFrame> coded;
  size_t totals[3] = {0, 0, 0};
  for (int i = 0; i < frames; ++i) {
    // The frame index is the lit percentage, hence at most 101 frames; 30 frames stop at 29
    // percent.
    const std::vector<BYTE> half = MaskHalfOf(MakePhaseLevels(size, i), size, size);
    std::vector<BYTE> data[3];
    for (int c = 0; c < 3; ++c) {
      data[c] = EncodeMaskFrame(half, c);
      // Data plus the 8-byte head, rounded up to 4: 5 data bytes take 16. This must agree with the
      // padding in BuildMaskFile.
      totals[c] += (data[c].size() + 11) / 4 * 4;
    }
    int use = coding;
    // A tie goes to runs, and plain is never picked automatically, even when it is shorter.
    if (use < 0) use = data[kMaskBackReferences].size() < data[kMaskRuns].size() ? kMaskBackReferences : kMaskRuns;
    coded.push_back({use, std::move(data[use])});
  }
  // The array needs room for three totals. They leave out the 8-byte file head, and a rejected
  // argument leaves the array untouched.
  if (recordBytes)
    for (int c = 0; c < 3; ++c) recordBytes[c] = totals[c];
  return BuildMaskFile(size, size, coded);
}
