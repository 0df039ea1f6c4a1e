// selenodia-skinkit image FILE.bmp -o OUT.png
//
// Loads a BMP with the item's own reader and writes its pixels as an RGBA
// PNG: 8-bit pixels through their palette, 16-bit ones expanded from
// RGB565, alpha 255 unless the file has 32 bits. FILE is a host file, or a
// device path when it starts with '\'. A refused file exits 1 with the
// reader's reason.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command.h"
#include "graphics.h"
#include "selenodia/png.h"
#include "selenodia/text.h"

namespace {

bool LoadImage(DibImage& img, const std::string& path, std::string* reason) {
  if (!path.empty() && path[0] == '\\')
    return img.LoadBitmapFile(selenodia::text::Utf16(path).c_str(), reason);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *reason = "cannot open the file";
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() > 0xFFFFFFFFu) {
    *reason = "file too large";
    return false;
  }
  return img.LoadBitmapData(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), reason);
}

/* The image as tightly packed RGBA rows. */
std::vector<uint8_t> Rgba(const DibImage& img) {
  const int w = img.Width(), h = img.Height(), depth = img.Depth();
  std::vector<uint8_t> out(size_t(w) * h * 4);
  const BYTE* palette = img.header + 40;
  for (int y = 0; y < h; ++y) {
    const BYTE* p = img.pixels + size_t(y) * img.Stride();
    uint8_t* o = out.data() + size_t(y) * w * 4;
    for (int x = 0; x < w; ++x, o += 4) {
      BYTE b, g, r, a = 255;
      if (depth == 8) {
        const BYTE* e = palette + 4 * p[x];
        b = e[0], g = e[1], r = e[2];
      } else if (depth == 16) {
        const unsigned v = p[2 * x] | (p[2 * x + 1] << 8);
        r = Expand5[v >> 11], g = Expand6[(v >> 5) & 63], b = Expand5[v & 31];
      } else {
        const BYTE* q = p + size_t(x) * (depth / 8);
        b = q[0], g = q[1], r = q[2];
        if (depth == 32) a = q[3];
      }
      o[0] = r, o[1] = g, o[2] = b, o[3] = a;
    }
  }
  return out;
}

int RunImage(int argc, char** argv) {
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
      output = argv[++i];
    } else if (!std::strcmp(argv[i], "--help")) {
      std::printf("usage: selenodia-skinkit image FILE.bmp -o OUT.png\n");
      return 0;
    } else if (argv[i][0] == '-' && argv[i][1]) {
      std::fprintf(stderr, "selenodia-skinkit image: unknown option '%s'\n", argv[i]);
      return 2;
    } else if (input.empty()) {
      input = argv[i];
    } else {
      std::fprintf(stderr, "selenodia-skinkit image: more than one input file\n");
      return 2;
    }
  }
  if (input.empty() || output.empty()) {
    std::fprintf(stderr, "selenodia-skinkit image: needs FILE.bmp and -o OUT.png\n");
    return 2;
  }
  DibImage img;
  std::string reason;
  if (!LoadImage(img, input, &reason)) {
    std::fprintf(stderr, "selenodia-skinkit image: %s: %s\n", input.c_str(), reason.c_str());
    return 1;
  }
  const std::vector<uint8_t> rgba = Rgba(img);
  std::string error;
  if (!selenodia::png::Write(output, img.Width(), img.Height(), selenodia::png::Format::Rgba, rgba.data(),
                             size_t(img.Width()) * 4, &error)) {
    std::fprintf(stderr, "selenodia-skinkit image: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %dx%d, %d bits\n", input.c_str(), img.Width(), img.Height(), img.Depth());
  return 0;
}

const SkinkitCommand command{"image", "FILE.bmp -o OUT.png",
                             "load a BMP with the item's reader and write it as an RGBA PNG", RunImage};

}  // namespace
