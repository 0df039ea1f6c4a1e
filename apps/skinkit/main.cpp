// selenodia-skinkit: tools for skin authors. Dispatches to the subcommands
// registered in this folder's other source files. They work on the host's
// files, so a start by the device is refused.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "selenodia/device.h"
#include "selenodia/programs.h"

namespace {
// Gathers the subcommands and hands control to the one named on the command line. Their
// constructors run during static initialisation, in no fixed order across source files, so the
// list is a function-local static, created on first use. main applies the device options before it
// looks for a command.
std::vector<const SkinkitCommand*>& Commands() {
  static std::vector<const SkinkitCommand*> commands;
  return commands;
}

void Usage(FILE* out) {
  std::fprintf(out, "usage: selenodia-skinkit [--device DIR] COMMAND [ARGS]\n\ncommands:\n");
  for (const SkinkitCommand* c : Commands())
    std::fprintf(out, "  %s %s\n      %s\n", c->name, c->usage, c->summary);
  std::fprintf(out, "\ndevice options:\n%s", selenodia::device::CommonOptionsHelp());
}
}  // namespace

SkinkitCommand::SkinkitCommand(const char* n, const char* u, const char* s, Run r)
    : name(n), usage(u), summary(s), run(r) {
  // The list keeps the address, so a command must live as long as the program.
  Commands().push_back(this);
}

int main(int argc, char** argv) {
  std::string error;
  if (!selenodia::device::ApplyCommonOptions(argc, argv, &error)) {
    std::fprintf(stderr, "selenodia-skinkit: %s\n", error.c_str());
    return 2;
  }
  if (argc < 2) {
    std::fprintf(stderr, "selenodia-skinkit: no command given (see --help)\n");
    return 2;
  }
  // The tools read and write the author's host files: the host's user only.
  if (selenodia::programs::StartedByDevice()) {
    std::fprintf(stderr, "selenodia-skinkit: a tool of the host's user: not for a start by the device\n");
    return 2;
  }
  if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    Usage(stdout);
    return 0;
  }
  for (const SkinkitCommand* c : Commands()) {
    if (!std::strcmp(c->name, argv[1])) return c->run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "selenodia-skinkit: unknown command '%s' (see --help)\n", argv[1]);
  return 2;
}
