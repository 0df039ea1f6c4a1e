// The pieces shared by the subcommands that read one of the item's image
// files (a BMP, a mask) and write what they see as a PNG: the command line
// (one input file, -o OUT, --help), loading with the item's own reader, and
// writing the PNG. Messages start with "selenodia-skinkit <command>: ".
#ifndef SELENODIA_SKINKIT_DIB_FILE_H
#define SELENODIA_SKINKIT_DIB_FILE_H

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics.h"
#include "selenodia/png.h"
#include "selenodia/text.h"

namespace skinkit {

/* The input file and -o of one command line. */
struct FileArguments {
  const char* command;  // the subcommand's name
  const char* usage;    // its usage line, after the name
  std::string input, output;

  /* Takes argv[*i], the argument no option of the command's own matched:
   * -o OUT (moving *i past OUT), --help, the input file. Answers -1 to go
   * on, else the exit code (0 after --help, 2 for a bad argument, told on
   * stderr). */
  int Take(int argc, char** argv, int* i) {
    const char* a = argv[*i];
    if (!std::strcmp(a, "-o") && *i + 1 < argc) {
      output = argv[++*i];
    } else if (!std::strcmp(a, "--help")) {
      std::printf("usage: selenodia-skinkit %s %s\n", command, usage);
      return 0;
    } else if (a[0] == '-' && a[1]) {
      std::fprintf(stderr, "selenodia-skinkit %s: unknown option '%s'\n", command, a);
      return 2;
    } else if (input.empty()) {
      input = a;
    } else {
      std::fprintf(stderr, "selenodia-skinkit %s: more than one input file\n", command);
      return 2;
    }
    return -1;
  }
};

/* Loads `path` into img with one of the reader's pairs of loaders: a
 * device path (starting with '\') through the file loader, a host file
 * read whole through the data loader. False with the reader's reason. */
inline bool LoadDib(DibImage& img, const std::string& path, bool (DibImage::*fromFile)(LPCWSTR, std::string*),
                    bool (DibImage::*fromData)(const BYTE*, DWORD, std::string*), std::string* reason) {
  if (!path.empty() && path[0] == '\\') return (img.*fromFile)(selenodia::text::Utf16(path).c_str(), reason);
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
  return (img.*fromData)(reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), reason);
}

/* Writes the pixels as a PNG; false after telling why on stderr. */
inline bool WritePng(const char* command, const std::string& output, int width, int height,
                     selenodia::png::Format format, const uint8_t* pixels, size_t stride) {
  std::string error;
  if (selenodia::png::Write(output, width, height, format, pixels, stride, &error)) return true;
  std::fprintf(stderr, "selenodia-skinkit %s: %s\n", command, error.c_str());
  return false;
}

}  // namespace skinkit

#endif
