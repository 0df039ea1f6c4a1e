// Runs the selenodia-skinkit program (SKINKIT_PROGRAM, set by the test's
// build) against a throw-away device and collects what it said.
#ifndef SELENODIA_SKINKIT_TESTS_RUN_SKINKIT_H
#define SELENODIA_SKINKIT_TESTS_RUN_SKINKIT_H

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace skinkit::test {

struct Run {
  int exitCode = -1;  // -1 when the program could not be started or did not exit
  std::string out;
  std::string err;
};

/* Runs `selenodia-skinkit --device DEVICE ARGUMENTS` (ARGUMENTS in shell
 * syntax). Its stderr goes through "stderr.txt" in the device folder. */
inline Run RunSkinkit(const std::filesystem::path& device, const std::string& arguments) {
  const std::string errPath = (device / "stderr.txt").string();
  const std::string command = std::string("'") + SKINKIT_PROGRAM + "' --device '" + device.string() + "' " +
                              arguments + " 2>'" + errPath + "'";
  Run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errPath);
  std::stringstream text;
  text << err.rdbuf();
  run.err = text.str();
  return run;
}

}  // namespace skinkit::test

#endif
