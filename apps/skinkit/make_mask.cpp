// selenodia-skinkit make-mask --size N --frames F [--coding 0|1|2] -o FILE.mask [--info]
//
// Generates the Moon's phase frames as a mask file: frame i is a disc of
// N x N pixels lit on the right over i percent of its area, with an
// anti-aliased terminator and limb; each frame stores the upper half and
// the reader mirrors the lower half. --coding picks plain (0), run (1) or
// back-reference (2) coding for every frame; without it each frame takes
// the shorter of run and back-reference coding. --info prints what each
// coding would take for these frames. FILE is a host path.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "command.h"
#include "mask_writer.h"

namespace {

bool Number(const char* text, long low, long high, long* out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < low || v > high) return false;
  *out = v;
  return true;
}

int RunMakeMask(int argc, char** argv) {
  long size = -1, frames = -1, coding = -1;  // -1: the shorter per frame
  std::string output;
  bool info = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(a, "--size") && hasValue) {
      if (!Number(argv[++i], 2, 254, &size) || size % 2) {
        std::fprintf(stderr, "selenodia-skinkit make-mask: --size wants an even number 2..254, not '%s'\n",
                     argv[i]);
        return 2;
      }
    } else if (!std::strcmp(a, "--frames") && hasValue) {
      if (!Number(argv[++i], 1, 101, &frames)) {
        std::fprintf(stderr, "selenodia-skinkit make-mask: --frames wants 1..101 (frame i is i percent), not '%s'\n",
                     argv[i]);
        return 2;
      }
    } else if (!std::strcmp(a, "--coding") && hasValue) {
      if (!Number(argv[++i], 0, 2, &coding)) {
        std::fprintf(stderr, "selenodia-skinkit make-mask: --coding wants 0, 1 or 2, not '%s'\n", argv[i]);
        return 2;
      }
    } else if (!std::strcmp(a, "-o") && hasValue) {
      output = argv[++i];
    } else if (!std::strcmp(a, "--info")) {
      info = true;
    } else if (!std::strcmp(a, "--help")) {
      std::printf("usage: selenodia-skinkit make-mask --size N --frames F [--coding 0|1|2] -o FILE.mask [--info]\n");
      return 0;
    } else {
      std::fprintf(stderr, "selenodia-skinkit make-mask: unexpected argument '%s'\n", a);
      return 2;
    }
  }
  if (size < 0 || frames < 0 || output.empty()) {
    std::fprintf(stderr, "selenodia-skinkit make-mask: needs --size N, --frames F and -o FILE.mask\n");
    return 2;
  }
  size_t totals[3] = {0, 0, 0};
  const std::vector<BYTE> file = BuildPhaseMaskFile(int(size), int(frames), int(coding), totals);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "selenodia-skinkit make-mask: cannot write '%s'\n", output.c_str());
    return 1;
  }
  if (info) {
    if (coding < 0)
      std::printf("%ld frames of %ldx%ld, each in the shorter of run and back-reference coding: %zu bytes\n",
                  frames, size, size, file.size());
    else
      std::printf("%ld frames of %ldx%ld, written with coding %ld: %zu bytes\n", frames, size, size, coding,
                  file.size());
    std::printf("frame records by coding: plain %zu, run %zu, back-reference %zu bytes\n", totals[0], totals[1],
                totals[2]);
  }
  return 0;
}

const SkinkitCommand command{"make-mask", "--size N --frames F [--coding 0|1|2] -o FILE.mask [--info]",
                             "generate the Moon's phase frames as a mask file", RunMakeMask};

}  // namespace
