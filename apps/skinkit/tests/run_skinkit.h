// Runs the selenodia-skinkit program (SKINKIT_PROGRAM, set by the test's
// build) against a throw-away device and collects what it said.
#ifndef SELENODIA_SKINKIT_TESTS_RUN_SKINKIT_H
#define SELENODIA_SKINKIT_TESTS_RUN_SKINKIT_H

#include <filesystem>
#include <string>

#include "child_process.h"

namespace skinkit::test {

struct Run {
  int exitCode = -1;  // -1 when the program could not be started or did not exit
  std::string out;
  std::string err;
};

/* Runs `selenodia-skinkit --device DEVICE ARGUMENTS` (ARGUMENTS in shell
 * syntax, so through sh). */
inline Run RunSkinkit(const std::filesystem::path& device, const std::string& arguments) {
  const std::string command = std::string("'") + SKINKIT_PROGRAM + "' --device '" + device.string() + "' " + arguments;
  selenodia::test::Output output = selenodia::test::RunProgram({"/bin/sh", "-c", command});
  return {output.status, output.out, output.err};
}

}  // namespace skinkit::test

#endif
