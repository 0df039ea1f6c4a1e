/*
 * device/screen.cpp: the device's screen surface and its screenshot. See
 * selenodia/screen.h.
 *
 * The surface is made from the settings on first use and again after a
 * change of device (noticed through the device generation) or Reload();
 * a new surface is black. It shares the GDI lock, since device contexts
 * draw straight into it.
 */

#include "selenodia/screen.h"

#include <charconv>
#include <cstring>

#include "gdi/internal.h"
#include "selenodia/device.h"
#include "selenodia/png.h"

namespace selenodia::screen {

namespace {

struct State {
  bool made = false;
  unsigned generation = 0;
  int width = 240;
  int height = 320;
  int depth = 16;
  int dpi = 96;
  int fontPoints = 9;
  size_t stride = 0;
  std::vector<uint8_t> pixels;
  unsigned long long version = 0;
};

State& state() {
  static State s;
  return s;
}

bool ParseInt(std::string_view text, int* value) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  *value = v;
  return true;
}

void Make(State& s) {
  s.width = 240;
  s.height = 320;
  std::string size = device::Setting("screen", "240x320");
  auto x = size.find_first_of("xX");
  int w = 0, h = 0;
  if (x != std::string::npos && ParseInt(std::string_view(size).substr(0, x), &w) &&
      ParseInt(std::string_view(size).substr(x + 1), &h) && w >= 1 && h >= 1 && w <= 4096 &&
      h <= 4096) {
    s.width = w;
    s.height = h;
  }
  int depth = 16;
  s.depth = ParseInt(device::Setting("depth", "16"), &depth) && depth == 24 ? 24 : 16;
  int dpi = 96;
  s.dpi = ParseInt(device::Setting("dpi", "96"), &dpi) && dpi >= 24 && dpi <= 960 ? dpi : 96;
  int points = 9;
  s.fontPoints = ParseInt(device::Setting("fontsize", "9"), &points) && points >= 6 && points <= 36 ? points : 9;
  s.stride = (static_cast<size_t>(s.width) * (s.depth / 8) + 3) & ~static_cast<size_t>(3);
  s.pixels.assign(s.stride * s.height, 0);
  s.made = true;
  s.generation = device::Generation();
  ++s.version;
}

State& Current() {
  State& s = state();
  if (!s.made || s.generation != device::Generation()) Make(s);
  return s;
}

}  // namespace

int Width() {
  std::lock_guard lock(gdi::internal::Lock());
  return Current().width;
}

int Height() {
  std::lock_guard lock(gdi::internal::Lock());
  return Current().height;
}

int Depth() {
  std::lock_guard lock(gdi::internal::Lock());
  return Current().depth;
}

int Dpi() {
  std::lock_guard lock(gdi::internal::Lock());
  return Current().dpi;
}

int FontPoints() {
  std::lock_guard lock(gdi::internal::Lock());
  return Current().fontPoints;
}

bool Landscape() {
  std::lock_guard lock(gdi::internal::Lock());
  const State& s = Current();
  return s.height < s.width;
}

void Reload() {
  std::lock_guard lock(gdi::internal::Lock());
  Make(state());
}

unsigned long long Version() {
  std::lock_guard lock(gdi::internal::Lock());
  return Current().version;
}

void Touch() {
  std::lock_guard lock(gdi::internal::Lock());
  ++state().version;
}

Surface Live() {
  std::lock_guard lock(gdi::internal::Lock());
  State& s = Current();
  return Surface{s.pixels.data(), s.width, s.height, s.depth, s.stride};
}

namespace {
uint32_t PixelOf(const State& s, int x, int y) {
  const uint8_t* p = s.pixels.data() + static_cast<size_t>(y) * s.stride;
  if (s.depth == 24) {
    p += 3 * x;
    return p[2] | (p[1] << 8) | (static_cast<uint32_t>(p[0]) << 16);
  }
  uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
  uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return r | (g << 8) | (b << 16);
}
}  // namespace

uint32_t PixelAt(int x, int y) {
  std::lock_guard lock(gdi::internal::Lock());
  const State& s = Current();
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0xFFFFFFFF;
  return PixelOf(s, x, y);
}

std::vector<uint8_t> Rgba(int* width, int* height) {
  std::lock_guard lock(gdi::internal::Lock());
  const State& s = Current();
  std::vector<uint8_t> out(static_cast<size_t>(s.width) * s.height * 4);
  size_t i = 0;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      uint32_t c = PixelOf(s, x, y);
      out[i++] = static_cast<uint8_t>(c);
      out[i++] = static_cast<uint8_t>(c >> 8);
      out[i++] = static_cast<uint8_t>(c >> 16);
      out[i++] = 255;
    }
  }
  if (width) *width = s.width;
  if (height) *height = s.height;
  return out;
}

bool Screenshot(const std::filesystem::path& path, std::string* error) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba = Rgba(&w, &h);
  return png::Write(path, w, h, png::Format::Rgba, rgba.data(), static_cast<size_t>(w) * 4, error);
}

}  // namespace selenodia::screen
