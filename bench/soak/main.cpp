// soak: a simulated year of the Today item (see soak.h), run by hand; CI
// runs a week of it. Prints the report; exit status 0 when nothing was
// found, 1 with faults, 2 for bad arguments.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "soak.h"

namespace {

const char kHelp[] =
    "usage: soak [--days N] [--start ISO8601] [--scratch DIR] [--verbose]\n"
    "\n"
    "Runs the Today item in the Today screen on a temporary device for N\n"
    "simulated days (default 365) of minute ticks from the start (default\n"
    "2010-12-27T00:00:00Z, a UT midnight), with page switches, taps, menus,\n"
    "selection, skin, time zone, locale format and text size changes, and\n"
    "checks every simulated day against a freshly loaded item. The device\n"
    "folder is made in DIR (default /dev/shm when there is one, which keeps\n"
    "the device's writes off the disk) and removed at the end.\n";

// Does not return, so the value lambda in main needs no result after calling it.
[[noreturn]] void Usage(const std::string& message) {
  std::fprintf(stderr, "soak: %s\n", message.c_str());
  std::exit(2);
}

// Also asks for write access, because the device's folder is to be made inside.
bool IsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode) && access(path, W_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  soak::Options options;
  std::string scratch;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the argument after the option and moves i onto it, so the loop does not read the value
    // as an option of its own.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--days") {
      const std::string v = value();
      char* end = nullptr;
      const long days = std::strtol(v.c_str(), &end, 10);
      // A trailing character, as in "12x", leaves end before the terminator and is refused. A
      // number too large for long comes back as the largest long, which the upper limit refuses.
      if (v.empty() || *end || days < 1 || days > 36500) Usage("--days takes a number of days from 1 to 36500");
      options.days = static_cast<int>(days);
    } else if (arg == "--start") {
      // Not parsed here: Soak::SetUp checks the instant and records a fault for one it cannot
      // read.
      options.start = value();
    } else if (arg == "--scratch") {
      scratch = value();
      if (!IsDirectory(scratch.c_str())) Usage("--scratch " + scratch + " is not a writable folder");
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else {
      Usage("unknown argument " + arg);
    }
  }
  if (scratch.empty() && IsDirectory("/dev/shm")) scratch = "/dev/shm";
  // Set before soak::Run, which makes the temporary device.
  if (!scratch.empty()) setenv("SELENODIA_TEST_SCRATCH", scratch.c_str(), 1);

  const soak::Report report = soak::Run(options);
  std::fputs(soak::FormatReport(options, report).c_str(), stdout);
  // A run that failed in setting up has no samples, and a run without samples does not count as a
  // success.
  return report.faultCount == 0 && !report.samples.empty() ? 0 : 1;
}
