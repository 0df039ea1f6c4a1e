/*
 * device/screen.cpp: the device's screen surface and its screenshot. See
 * selenodia/screen.h.
 *
 * The surface is made from the settings on first use and again after a
 * change of device (noticed through the device generation) or Reload();
 * a new surface is black. Its lock is the one the GDI takes for every
 * call (device/device.h), since device contexts draw straight into it.
 */

#include "selenodia/screen.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "device/device.h"
#include "selenodia/device.h"
#include "selenodia/png.h"

namespace selenodia::screen {

namespace {

// The version goes up on every remake and every Touch and isn't reset by a remake, so two equal
// readings mean that neither came between them.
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
  // What was drawn since TakeChanged last looked: [left, right) x [top, bottom).
  int changedLeft = 0, changedTop = 0, changedRight = 0, changedBottom = 0;
};

State& state() {
  static State s;
  return s;
}

// Succeeds only if the whole text is one number that fits an int. "96" passes; an empty text,
// "96dpi" or a number too large fails and leaves *value as it was.
bool ParseInt(std::string_view text, int* value) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  *value = v;
  return true;
}

// Reads the settings afresh. A value that doesn't parse or is out of range falls back to its
// default without an error, each setting by itself, but width and height stand or fall together:
// "480x" gives 240x320, not 480x320.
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
  // Rows are padded to a multiple of 4 bytes: 241 pixels at 16 bits take 482 bytes, and (482 + 3)
  // & ~3 makes 484. Step from row to row by the stride, not by width times pixel size.
  s.stride = (static_cast<size_t>(s.width) * (s.depth / 8) + 3) & ~static_cast<size_t>(3);
  s.pixels.assign(s.stride * s.height, 0);
  s.made = true;
  s.generation = device::Generation();
  ++s.version;
  // The whole new surface counts as changed, so the next TakeChanged covers all of it, whatever
  // was pending for the old one.
  s.changedLeft = s.changedTop = 0;
  s.changedRight = s.width;
  s.changedBottom = s.height;
}

// Takes no lock itself: the caller must hold DrawingLock, as a remake replaces the pixels and
// every size.
State& Current() {
  State& s = state();
  if (!s.made || s.generation != device::Generation()) Make(s);
  return s;
}

}  // namespace

std::recursive_mutex& DrawingLock() {
  static std::recursive_mutex m;
  return m;
}

int Width() {
  std::lock_guard lock(DrawingLock());
  return Current().width;
}

int Height() {
  std::lock_guard lock(DrawingLock());
  return Current().height;
}

int Depth() {
  std::lock_guard lock(DrawingLock());
  return Current().depth;
}

int Dpi() {
  std::lock_guard lock(DrawingLock());
  return Current().dpi;
}

int FontPoints() {
  std::lock_guard lock(DrawingLock());
  return Current().fontPoints;
}

// A square screen isn't landscape: 240x240 answers false.
bool Landscape() {
  std::lock_guard lock(DrawingLock());
  const State& s = Current();
  return s.height < s.width;
}

// Skips the generation test in Current, so changed settings take effect even while the device
// stays the same.
void Reload() {
  std::lock_guard lock(DrawingLock());
  Make(state());
}

unsigned long long Version() {
  std::lock_guard lock(DrawingLock());
  return Current().version;
}

void Touch(int left, int top, int right, int bottom) {
  std::lock_guard lock(DrawingLock());
  State& s = state();
  // Counted before clipping, so a rectangle wholly off the surface still raises the version though
  // it adds no area.
  ++s.version;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, s.width);
  bottom = std::min(bottom, s.height);
  if (left >= right || top >= bottom) return;
  // With nothing pending the rectangle is taken as it is. Merging it with the cleared 0, 0, 0, 0
  // would stretch it to the corner: 100..120 would become 0..120.
  if (s.changedLeft >= s.changedRight || s.changedTop >= s.changedBottom) {
    s.changedLeft = left;
    s.changedTop = top;
    s.changedRight = right;
    s.changedBottom = bottom;
    return;
  }
  // One bounding box is kept, not a list: drawing at 10..20 and then at 100..110 reports 10..110,
  // the untouched middle included.
  s.changedLeft = std::min(s.changedLeft, left);
  s.changedTop = std::min(s.changedTop, top);
  s.changedRight = std::max(s.changedRight, right);
  s.changedBottom = std::max(s.changedBottom, bottom);
}

Area TakeChanged() {
  std::lock_guard lock(DrawingLock());
  State& s = Current();
  Area a;
  if (s.changedLeft < s.changedRight && s.changedTop < s.changedBottom)
    a = Area{s.changedLeft, s.changedTop, s.changedRight - s.changedLeft, s.changedBottom - s.changedTop};
  // Clearing makes each change reported once, so two callers polling this would each miss what the
  // other took.
  s.changedLeft = s.changedTop = s.changedRight = s.changedBottom = 0;
  return a;
}

Surface Live() {
  std::lock_guard lock(DrawingLock());
  State& s = Current();
  return Surface{s.pixels.data(), s.width, s.height, s.depth, s.stride};
}

namespace {
// Answers 0x00BBGGRR, red in the low byte, from either depth; 24-bit pixels lie in memory as blue,
// green, red. Coordinates aren't checked here, so callers must keep them inside the surface.
uint32_t PixelOf(const State& s, int x, int y) {
  const uint8_t* p = s.pixels.data() + static_cast<size_t>(y) * s.stride;
  if (s.depth == 24) {
    p += 3 * x;
    return p[2] | (p[1] << 8) | (static_cast<uint32_t>(p[0]) << 16);
  }
  uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
  uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
  // The top bits are repeated below to fill 8 bits, so full intensity stays full: 31 becomes 248 |
  // 7 = 255, where a shift alone would stop at 248.
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return r | (g << 8) | (b << 16);
}
}  // namespace

uint32_t PixelAt(int x, int y) {
  std::lock_guard lock(DrawingLock());
  const State& s = Current();
  // No real pixel can equal this answer, since PixelOf leaves the top byte zero.
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0xFFFFFFFF;
  return PixelOf(s, x, y);
}

namespace {
void CopyArea(const State& s, const Area& area, uint8_t* out, size_t stride) {
  for (int y = 0; y < area.height; ++y) {
    uint8_t* row = out + static_cast<size_t>(y) * stride;
    for (int x = 0; x < area.width; ++x) {
      uint32_t c = PixelOf(s, area.x + x, area.y + y);
      row[4 * x] = static_cast<uint8_t>(c);
      row[4 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(c >> 16);
      row[4 * x + 3] = 255;
    }
  }
}
}  // namespace

bool CopyRgba(const Area& area, uint8_t* out, size_t stride) {
  std::lock_guard lock(DrawingLock());
  const State& s = Current();
  // Comparing with the room left avoids overflow in x + width. On a 240 wide screen, x 230 and
  // width 20 fail because 20 > 10. An area partly outside is refused, not clipped, and out stays
  // untouched.
  if (area.Empty() || area.x < 0 || area.y < 0 || area.width > s.width - area.x || area.height > s.height - area.y)
    return false;
  CopyArea(s, area, out, stride);
  return true;
}

// Size and pixels are read under one lock, so they belong to the same surface; calling Width and
// Height separately could straddle a remake.
std::vector<uint8_t> Rgba(int* width, int* height) {
  std::lock_guard lock(DrawingLock());
  const State& s = Current();
  std::vector<uint8_t> out(static_cast<size_t>(s.width) * s.height * 4);
  CopyArea(s, Area{0, 0, s.width, s.height}, out.data(), static_cast<size_t>(s.width) * 4);
  if (width) *width = s.width;
  if (height) *height = s.height;
  return out;
}

bool Screenshot(const std::filesystem::path& path, std::string* error) {
  int w = 0, h = 0;
  // The lock is held only while Rgba copies, so the file is written from the copy without this
  // function blocking drawing.
  std::vector<uint8_t> rgba = Rgba(&w, &h);
  return png::Write(path, w, h, png::Format::Rgba, rgba.data(), static_cast<size_t>(w) * 4, error);
}

}  // namespace selenodia::screen
