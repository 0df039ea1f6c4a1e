// selenodia-reg: the device registry from the command line (the commands
// are in regcommand.cpp). Errors are one line on stderr: exit 2 for bad
// arguments, 1 for a failure (missing key or value, unreadable file,
// registry error).

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "regcommand.h"
#include "selenodia/device.h"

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
  int rc = Run(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (rc != 0) std::fprintf(stderr, "selenodia-reg: %s\n", error.c_str());
  return rc;
}
