/*
 * background.cpp: the default Today background, reading a user's picture
 * and scaling it to cover the Today area. See background.h.
 *
 * The default is drawn in floating point from the size alone: a night sky
 * from deep blue at the top to dusk violet at the horizon, the glow of a
 * moon high on the right, stars (sized by dpi, fewer towards the horizon)
 * and two dark ranges of hills along the bottom. Stars come from a fixed
 * pseudo-random sequence, so a size always gives the same pixels.
 */
#include "background.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "kernel/kernel.h"
#include "selenodia/png.h"
#include "selenodia/text.h"

namespace selenodia::today {

uint32_t Picture::At(int x, int y) const {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16;
}

namespace {

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

double Smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

/* A small linear congruential sequence: the same stars on every run. */
struct Sequence {
  uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  }
};

/* Height of a range of hills at x (0..1 of the width), as a fraction of
 * the picture's height from the top. */
double Ridge(double x, double base, double a1, double f1, double p1, double a2, double f2, double p2) {
  return base - a1 * std::sin(x * f1 + p1) - a2 * std::sin(x * f2 + p2);
}

}  // namespace

Picture DefaultBackground(int width, int height, int dpi) {
  Picture pic;
  if (width <= 0 || height <= 0) return pic;
  pic.width = width;
  pic.height = height;
  std::vector<Rgb> px(static_cast<size_t>(width) * height);
  const Rgb top{10, 14, 44}, middle{33, 46, 104}, horizon{96, 78, 136};
  const double moonX = 0.78 * width, moonY = 0.14 * height;
  const double glow = 0.5 * std::min(width, height);
  for (int y = 0; y < height; ++y) {
    double v = (y + 0.5) / height;
    Rgb sky = v < 0.6 ? Mix(top, middle, Smooth(v / 0.6)) : Mix(middle, horizon, Smooth((v - 0.6) / 0.4));
    for (int x = 0; x < width; ++x) {
      double dx = x + 0.5 - moonX, dy = y + 0.5 - moonY;
      double light = std::exp(-(dx * dx + dy * dy) / (glow * glow)) * 0.3;
      px[static_cast<size_t>(y) * width + x] = Mix(sky, Rgb{150, 172, 228}, light);
    }
  }

  // Stars: about one per 700 square pixels at 96 dpi, each a soft dot.
  double scale = std::max(1.0, dpi / 96.0);
  Sequence seq{0x5e1e0d1au};
  int count = static_cast<int>(static_cast<double>(width) * height / (700.0 * scale * scale));
  for (int i = 0; i < count; ++i) {
    double sx = seq.Next() * width, sy = seq.Next() * height * 0.8;
    double bright = 0.35 + 0.65 * seq.Next() * seq.Next();
    double radius = scale * (0.55 + 0.5 * seq.Next());
    bright *= 1.0 - Smooth((sy / height - 0.45) / 0.35) * 0.8;
    int x0 = static_cast<int>(sx - radius * 2), x1 = static_cast<int>(sx + radius * 2) + 1;
    int y0 = static_cast<int>(sy - radius * 2), y1 = static_cast<int>(sy + radius * 2) + 1;
    for (int y = std::max(0, y0); y <= std::min(height - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(width - 1, x1); ++x) {
        double dx = x + 0.5 - sx, dy = y + 0.5 - sy;
        double a = bright * std::exp(-(dx * dx + dy * dy) / (radius * radius));
        Rgb& p = px[static_cast<size_t>(y) * width + x];
        p = Mix(p, Rgb{255, 250, 235}, std::min(1.0, a));
      }
  }

  // Two ranges of hills, the far one lighter, with a softened edge.
  const Rgb far{44, 38, 84}, near{16, 14, 36};
  for (int x = 0; x < width; ++x) {
    double u = (x + 0.5) / width;
    double farTop = Ridge(u, 0.86, 0.035, 5.1, 0.7, 0.015, 13.0, 2.1) * height;
    double nearTop = Ridge(u, 0.93, 0.03, 3.3, 2.4, 0.012, 17.0, 0.3) * height;
    for (int y = 0; y < height; ++y) {
      Rgb& p = px[static_cast<size_t>(y) * width + x];
      double yc = y + 0.5;
      p = Mix(p, far, std::clamp(yc - farTop + 0.5, 0.0, 1.0));
      p = Mix(p, near, std::clamp(yc - nearTop + 0.5, 0.0, 1.0));
    }
  }

  pic.rgb.resize(px.size() * 3);
  for (size_t i = 0; i < px.size(); ++i) {
    pic.rgb[i * 3] = Byte(px[i].r);
    pic.rgb[i * 3 + 1] = Byte(px[i].g);
    pic.rgb[i * 3 + 2] = Byte(px[i].b);
  }
  return pic;
}

namespace {

/* ---- BMP files as image tools write them ----------------------------------
 *
 * Read layer by layer, each checked before the next is touched: the file
 * header, the info header (any of the sizes tools write: 40, 52, 56, 108 or
 * 124 bytes), the colour masks or the palette, then the rows. Accepted:
 * 1, 4 and 8 bits with a palette, 16 and 32 bits plain (5-5-5 and 8-8-8) or
 * with BI_BITFIELDS masks of any contiguous bits, 24 bits; rows bottom-up
 * or top-down. Alpha is ignored: a background is opaque. Compressed rows
 * (RLE) are refused with a reason.
 */

uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

/* One colour channel of a bit-field mask: its shift and width. */
struct Channel {
  int shift = 0;
  int bits = 0;
  bool Set(uint32_t mask) {
    if (mask == 0) return false;
    while (!(mask & 1)) mask >>= 1, ++shift;
    while (mask & 1) mask >>= 1, ++bits;
    return mask == 0;  // contiguous
  }
  uint8_t Of(uint32_t pixel) const {
    const uint32_t v = (pixel >> shift) & ((1ull << bits) - 1);
    return static_cast<uint8_t>((v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
  }
};

bool FromBitmap(const std::vector<char>& data, Picture* out, std::string* reason) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  const size_t size = data.size();
  auto refuse = [&](const std::string& why) {
    *reason = why;
    return false;
  };
  if (size < 14 + 40) return refuse("a BMP file shorter than its headers");
  const uint32_t offBits = Get32(bytes + 10);
  const uint32_t headerSize = Get32(bytes + 14);
  if (headerSize < 40 || headerSize > size - 14) return refuse("a BMP info header of " + std::to_string(headerSize) + " bytes");
  const uint8_t* info = bytes + 14;
  const int32_t width = static_cast<int32_t>(Get32(info + 4));
  const int32_t rawHeight = static_cast<int32_t>(Get32(info + 8));
  const unsigned depth = Get16(info + 14);
  const uint32_t compression = Get32(info + 16);
  uint32_t used = Get32(info + 32);
  const bool topDown = rawHeight < 0;
  const int64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
  if (width < 1 || width > 16384 || height < 1 || height > 16384)
    return refuse("a BMP picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
  if (Get16(info + 12) != 1) return refuse("a BMP file with more than one plane");

  Channel red, green, blue;
  const uint8_t* palette = nullptr;
  uint32_t paletteCount = 0;
  switch (depth) {
    case 1:
    case 4:
    case 8:
      if (compression != 0) return refuse("compressed (RLE) BMP rows are not accepted");
      if (used == 0 || used > (1u << depth)) used = 1u << depth;
      palette = info + headerSize;
      paletteCount = used;
      if (static_cast<size_t>(palette - bytes) + paletteCount * 4ull > size) return refuse("a BMP palette past the file's end");
      break;
    case 16:
    case 32: {
      uint32_t masks[3];
      if (compression == 3) {
        const uint8_t* at = headerSize >= 52 ? info + 40 : info + headerSize;  // in the header, or after it
        if (headerSize < 52 && static_cast<size_t>(at - bytes) + 12 > size) return refuse("BMP colour masks past the file's end");
        for (int i = 0; i < 3; ++i) masks[i] = Get32(at + 4 * i);
      } else if (compression == 0) {
        if (depth == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        else masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
      } else {
        return refuse("BMP compression " + std::to_string(compression) + " is not accepted");
      }
      if (!red.Set(masks[0]) || !green.Set(masks[1]) || !blue.Set(masks[2]) ||
          (depth == 16 && (masks[0] | masks[1] | masks[2]) > 0xFFFF))
        return refuse("BMP colour masks that are not bit fields of the pixel");
      break;
    }
    case 24:
      if (compression != 0) return refuse("BMP compression " + std::to_string(compression) + " is not accepted");
      break;
    default:
      return refuse("a BMP depth of " + std::to_string(depth) + " bits");
  }
  const size_t stride = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
  if (offBits > size || stride * static_cast<size_t>(height) > size - offBits) return refuse("BMP pixels past the file's end");

  Picture pic;
  pic.width = width;
  pic.height = static_cast<int>(height);
  pic.rgb.resize(static_cast<size_t>(width) * pic.height * 3);
  for (int y = 0; y < pic.height; ++y) {
    const uint8_t* row = bytes + offBits + stride * static_cast<size_t>(topDown ? y : pic.height - 1 - y);
    uint8_t* o = &pic.rgb[static_cast<size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x, o += 3) {
      switch (depth) {
        case 1:
        case 4:
        case 8: {
          const unsigned perByte = 8 / depth;
          const unsigned index = (row[x / perByte] >> (8 - depth * (x % perByte + 1))) & ((1u << depth) - 1);
          if (index >= paletteCount) return refuse("a BMP pixel naming colour " + std::to_string(index) + " of " + std::to_string(paletteCount));
          const uint8_t* e = palette + index * 4;
          o[0] = e[2], o[1] = e[1], o[2] = e[0];
          break;
        }
        case 24: {
          const uint8_t* p = row + x * 3;
          o[0] = p[2], o[1] = p[1], o[2] = p[0];
          break;
        }
        default: {
          const uint32_t v = depth == 16 ? Get16(row + x * 2) : Get32(row + x * 4);
          o[0] = red.Of(v), o[1] = green.Of(v), o[2] = blue.Of(v);
          break;
        }
      }
    }
  }
  *out = std::move(pic);
  return true;
}

/* A PNG composed over black where it is transparent. */
bool FromPng(const std::filesystem::path& file, Picture* out, std::string* reason) {
  png::Image img;
  if (!png::Read(file, &img, reason)) return false;
  Picture pic;
  pic.width = img.width;
  pic.height = img.height;
  pic.rgb.resize(static_cast<size_t>(pic.width) * pic.height * 3);
  size_t n = static_cast<size_t>(pic.width) * pic.height;
  for (size_t i = 0; i < n; ++i) {
    if (img.format == png::Format::Grey) {
      pic.rgb[i * 3] = pic.rgb[i * 3 + 1] = pic.rgb[i * 3 + 2] = img.pixels[i];
    } else {
      const uint8_t* p = &img.pixels[i * 4];
      for (int c = 0; c < 3; ++c) pic.rgb[i * 3 + c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
    }
  }
  *out = std::move(pic);
  return true;
}

}  // namespace

bool LoadPicture(const std::string& path, Picture* out, std::string* reason) {
  std::filesystem::path file = path;
  if (!path.empty() && path[0] == '\\' &&
      !kernel::HostPath(text::Utf16(path).c_str(), &file)) {
    *reason = "not a device path";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    *reason = "cannot open the file";
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return FromPng(file, out, reason);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return FromBitmap(bytes, out, reason);
  *reason = "neither a PNG nor a BMP file";
  return false;
}

Picture TodayBackground(const std::string& file, int width, int height, int dpi, std::string* warning) {
  Picture pic;
  if (!file.empty()) {
    Picture loaded;
    std::string reason;
    if (LoadPicture(file, &loaded, &reason)) pic = ScaleToFill(loaded, width, height);
    else if (warning) *warning = "cannot use the background " + file + ": " + reason + "; using the default";
  }
  if (pic.empty()) pic = DefaultBackground(width, height, dpi);
  return pic;
}

void DitherTo565(Picture* pic) {
  // A 4x4 Bayer matrix, in sixteenths of one step of the coarser channel.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < pic->height; ++y)
    for (int x = 0; x < pic->width; ++x) {
      uint8_t* p = &pic->rgb[(static_cast<size_t>(y) * pic->width + x) * 3];
      for (int c = 0; c < 3; ++c) {
        int bits = c == 1 ? 6 : 5;
        int levels = (1 << bits) - 1;
        // Nearest-below level plus the threshold's share of one step.
        int scaled = p[c] * levels * 16 / 255 + kBayer[y & 3][x & 3];
        int level = std::min(levels, scaled / 16);
        p[c] = static_cast<uint8_t>(bits == 6 ? (level << 2 | level >> 4) : (level << 3 | level >> 2));
      }
    }
}

Picture ScaleToFill(const Picture& src, int width, int height) {
  Picture out;
  if (src.empty() || width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(width) * height * 3);
  // One destination pixel covers `step` source pixels each way.
  double step = std::min(static_cast<double>(src.width) / width, static_cast<double>(src.height) / height);
  double ox = (src.width - width * step) / 2, oy = (src.height - height * step) / 2;
  auto sample = [&](int x, int y, int c) { return src.rgb[(static_cast<size_t>(y) * src.width + x) * 3 + c]; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* o = &out.rgb[(static_cast<size_t>(y) * width + x) * 3];
      if (step > 1.0) {
        // Average every source pixel the destination pixel covers, each
        // weighted by how much of it is covered.
        double x0 = ox + x * step, x1 = x0 + step, y0 = oy + y * step, y1 = y0 + step;
        double sum[3] = {0, 0, 0}, total = 0;
        for (int sy = static_cast<int>(y0); sy < std::min(src.height, static_cast<int>(std::ceil(y1))); ++sy) {
          double wy = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
          for (int sx = static_cast<int>(x0); sx < std::min(src.width, static_cast<int>(std::ceil(x1))); ++sx) {
            double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx)));
            for (int c = 0; c < 3; ++c) sum[c] += w * sample(sx, sy, c);
            total += w;
          }
        }
        for (int c = 0; c < 3; ++c) o[c] = Byte(total > 0 ? sum[c] / total : 0);
      } else {
        double fx = std::clamp(ox + (x + 0.5) * step - 0.5, 0.0, src.width - 1.0);
        double fy = std::clamp(oy + (y + 0.5) * step - 0.5, 0.0, src.height - 1.0);
        int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
        double tx = fx - x0, ty = fy - y0;
        for (int c = 0; c < 3; ++c) {
          double top = sample(x0, y0, c) * (1 - tx) + sample(x1, y0, c) * tx;
          double bottom = sample(x0, y1, c) * (1 - tx) + sample(x1, y1, c) * tx;
          o[c] = Byte(top * (1 - ty) + bottom * ty);
        }
      }
    }
  }
  return out;
}

}  // namespace selenodia::today
