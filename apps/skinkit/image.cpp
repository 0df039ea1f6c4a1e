// selenodia-skinkit image FILE.bmp -o OUT.png
//
// Loads a BMP with the item's own reader and writes its pixels as an RGBA
// PNG: 8-bit pixels through their palette, 16-bit ones expanded from
// RGB565, alpha 255 unless the file has 32 bits. FILE is a host file, or a
// device path when it starts with '\'. A refused file exits 1 with the
// reader's reason.

#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "dib_file.h"

namespace {

constexpr char kName[] = "image";
constexpr char kUsage[] = "FILE.bmp -o OUT.png";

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
  skinkit::FileArguments args{kName, kUsage, {}, {}};
  for (int i = 1; i < argc; ++i)
    if (int rc = args.Take(argc, argv, &i); rc >= 0) return rc;
  const std::string& input = args.input;
  if (input.empty() || args.output.empty()) {
    std::fprintf(stderr, "selenodia-skinkit image: needs FILE.bmp and -o OUT.png\n");
    return 2;
  }
  DibImage img;
  std::string reason;
  if (!skinkit::LoadDib(img, input, &DibImage::LoadBitmapFile, &DibImage::LoadBitmapData, &reason)) {
    std::fprintf(stderr, "selenodia-skinkit image: %s: %s\n", input.c_str(), reason.c_str());
    return 1;
  }
  const std::vector<uint8_t> rgba = Rgba(img);
  if (!skinkit::WritePng(kName, args.output, img.Width(), img.Height(), selenodia::png::Format::Rgba, rgba.data(),
                         size_t(img.Width()) * 4))
    return 1;
  std::printf("%s: %dx%d, %d bits\n", input.c_str(), img.Width(), img.Height(), img.Depth());
  return 0;
}

const SkinkitCommand command{kName, kUsage, "load a BMP with the item's reader and write it as an RGBA PNG", RunImage};

}  // namespace
