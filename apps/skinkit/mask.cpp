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
#include <string>

#include "command.h"
#include "dib_file.h"

namespace {

constexpr char kName[] = "mask";
constexpr char kUsage[] = "FILE.mask (--frame N -o OUT.png | --info)";

const char* CodingName(int coding) {
  switch (coding) {
    case 0: return "plain";
    case 1: return "run";
    case 2: return "back-reference";
  }
  return "?";
}

int RunMask(int argc, char** argv) {
  skinkit::FileArguments args{kName, kUsage, {}, {}};
  long frame = -1;
  bool info = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frame") && i + 1 < argc) {
      char* end = nullptr;
      frame = std::strtol(argv[++i], &end, 10);
      if (!*argv[i] || *end || frame < 0 || frame > 254) {
        std::fprintf(stderr, "selenodia-skinkit mask: --frame wants a number 0..254, not '%s'\n", argv[i]);
        return 2;
      }
    } else if (!std::strcmp(argv[i], "--info")) {
      info = true;
    } else if (int rc = args.Take(argc, argv, &i); rc >= 0) {
      return rc;
    }
  }
  const std::string& input = args.input;
  if (input.empty() || (!info && (frame < 0 || args.output.empty()))) {
    std::fprintf(stderr, "selenodia-skinkit mask: needs FILE.mask and either --frame N -o OUT.png or --info\n");
    return 2;
  }
  DibImage mask;
  std::string reason;
  if (!skinkit::LoadDib(mask, input, &DibImage::LoadMaskFile, &DibImage::LoadMaskData, &reason)) {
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
    if (!skinkit::WritePng(kName, args.output, mask.Width(), mask.Height(), selenodia::png::Format::Grey,
                           mask.pixels, size_t(mask.Stride())))
      return 1;
  }
  return 0;
}

const SkinkitCommand command{kName, kUsage, "write one frame of a mask as a grey PNG, or list its frames", RunMask};

}  // namespace
