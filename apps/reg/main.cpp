// selenodia-reg: the device registry from the command line (the commands
// are in regcommand.cpp). Errors are one line on stderr: exit 2 for bad
// arguments, 1 for a failure (missing key or value, unreadable file,
// registry error). Started by the device, it takes a device path for the
// file of an import or export.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "regcommand.h"
#include "selenodia/device.h"
#include "selenodia/programs.h"

int main(int argc, char** argv) {
  using namespace selenodia::regcommand;
  std::string error;
  if (!selenodia::device::ApplyCommonOptions(argc, argv, &error)) {
    std::fprintf(stderr, "selenodia-reg: %s\n", error.c_str());
    return kUsage;
  }
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::printf("%s%s", kHelp, selenodia::device::CommonOptionsHelp());
    return 0;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  // The file of an import or export ("-": standard input or output); a
  // device path when the device started the program.
  if (args.size() >= 2 && (args[0] == "import" || args[0] == "export") && args[1] != "-") {
    std::filesystem::path file;
    if (!selenodia::programs::ArgumentFile(args[1], &file, &error)) {
      std::fprintf(stderr, "selenodia-reg: %s\n", error.c_str());
      return kUsage;
    }
    args[1] = file.string();
  }
  int rc = Run(args, &error);
  if (rc != 0) std::fprintf(stderr, "selenodia-reg: %s\n", error.c_str());
  return rc;
}
