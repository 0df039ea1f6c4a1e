/*
 * tables.cpp: the channel conversion tables and the 256 x 256 product table
 * used by every blend. They are computed at compile time from their
 * rounding rules; no rule ever lands exactly halfway between two integers,
 * so round(p / q) is (2p + q) / (2q) in integers.
 */
#include "graphics.h"

namespace {

/* round(i * num / den) for every i below N. */
template <size_t N>
constexpr std::array<BYTE, N> Scaled(unsigned num, unsigned den) {
  std::array<BYTE, N> t{};
  for (unsigned i = 0; i < N; ++i) t[i] = static_cast<BYTE>((2 * i * num + den) / (2 * den));
  return t;
}

constexpr std::array<BYTE, 65536> Products() {
  std::array<BYTE, 65536> t{};
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned x = 0; x < 256; ++x) t[a * 256 + x] = static_cast<BYTE>((2 * a * x + 255) / 510);
  return t;
}

}  // namespace

constexpr std::array<BYTE, 32> Expand5 = Scaled<32>(255, 31);
constexpr std::array<BYTE, 64> Expand6 = Scaled<64>(255, 63);
constexpr std::array<BYTE, 128> Expand7 = Scaled<128>(255, 127);
constexpr std::array<BYTE, 256> Reduce5 = Scaled<256>(31, 255);
constexpr std::array<BYTE, 256> Reduce6 = Scaled<256>(63, 255);
alignas(64) constexpr std::array<BYTE, 65536> BlendTable = Products();
