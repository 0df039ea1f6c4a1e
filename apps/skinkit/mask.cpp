// selenodia-skinkit mask FILE.mask (--frame N -o OUT.png | --info)
//
// Loads a mask file with the item's own reader. --frame writes frame N's
// levels, lower half mirrored as the item sees them, as a grey PNG; --info
// prints the frame count, the size, and each frame's coding and coded
// length. FILE is a host file, or a device path when it starts with '\'.
// A refused file or a frame that cannot be decoded exits 1.

#include <cstdio>
#include <cstdlib>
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

bool LoadMask(DibImage& img, const std::string& path, std::string* reason) {
  if (!path.empty() && path[0] == '\\')
    return img.LoadMaskFile(selenodia::text::Utf16(path).c_str(), reason);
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
  return img.LoadMaskData(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), reason);
}

const char* CodingName(int coding) {
  switch (coding) {
    case 0: return "plain";
    case 1: return "run";
    case 2: return "back-reference";
  }
  return "?";
}

int RunMask(int argc, char** argv) {
  std::string input, output;
  long frame = -1;
  bool info = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
      output = argv[++i];
    } else if (!std::strcmp(argv[i], "--frame") && i + 1 < argc) {
      char* end = nullptr;
      frame = std::strtol(argv[++i], &end, 10);
      if (!*argv[i] || *end || frame < 0 || frame > 254) {
        std::fprintf(stderr, "selenodia-skinkit mask: --frame wants a number 0..254, not '%s'\n", argv[i]);
        return 2;
      }
    } else if (!std::strcmp(argv[i], "--info")) {
      info = true;
    } else if (!std::strcmp(argv[i], "--help")) {
      std::printf("usage: selenodia-skinkit mask FILE.mask (--frame N -o OUT.png | --info)\n");
      return 0;
    } else if (argv[i][0] == '-' && argv[i][1]) {
      std::fprintf(stderr, "selenodia-skinkit mask: unknown option '%s'\n", argv[i]);
      return 2;
    } else if (input.empty()) {
      input = argv[i];
    } else {
      std::fprintf(stderr, "selenodia-skinkit mask: more than one input file\n");
      return 2;
    }
  }
  if (input.empty() || (!info && (frame < 0 || output.empty()))) {
    std::fprintf(stderr, "selenodia-skinkit mask: needs FILE.mask and either --frame N -o OUT.png or --info\n");
    return 2;
  }
  DibImage mask;
  std::string reason;
  if (!LoadMask(mask, input, &reason)) {
    std::fprintf(stderr, "selenodia-skinkit mask: %s: %s\n", input.c_str(), reason.c_str());
    return 1;
  }
  if (info) {
    std::printf("frames %d\nsize %dx%d\n", mask.frameCount, mask.Width(), mask.Height());
    for (int i = 0; i < mask.frameCount; ++i) {
      const BYTE* rec = mask.frameTable[i];
      std::printf("frame %d: %s, %u bytes\n", i, CodingName(rec[2]), unsigned(DibImage::HeaderDword(rec, 4)));
    }
  }
  if (frame >= 0) {
    if (frame >= mask.frameCount) {
      std::fprintf(stderr, "selenodia-skinkit mask: %s: frame %ld out of range (the file has %d)\n",
                   input.c_str(), frame, mask.frameCount);
      return 1;
    }
    if (!mask.SelectFrame(int(frame))) {
      std::fprintf(stderr, "selenodia-skinkit mask: %s: frame %ld is malformed\n", input.c_str(), frame);
      return 1;
    }
    std::string error;
    if (!selenodia::png::Write(output, mask.Width(), mask.Height(), selenodia::png::Format::Grey, mask.pixels,
                               size_t(mask.Stride()), &error)) {
      std::fprintf(stderr, "selenodia-skinkit mask: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

const SkinkitCommand command{"mask", "FILE.mask (--frame N -o OUT.png | --info)",
                             "write one frame of a mask as a grey PNG, or list its frames", RunMask};

}  // namespace
