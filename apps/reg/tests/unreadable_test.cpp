// The registry as the programs that read it see it when it cannot be
// written (a full disk: they still read it) or cannot be opened at all (one
// line and exit 1, never taken for a registry without the key).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_device.h"

namespace {

namespace fs = std::filesystem;

selenodia::test::Output RunOn(const fs::path& device, std::vector<std::string> args, const char* limit = nullptr) {
  args.insert(args.begin() + 1, {"--device", device.string()});
  if (limit) {
    // A file size limit stops every write past it, as a full disk does
    // (with SIGXFSZ ignored, the write answers an error); one block leaves
    // room for what the program prints.
    args.insert(args.begin(), {"/bin/sh", "-c", std::string("ulimit -f ") + limit + "; trap '' XFSZ; exec \"$0\" \"$@\""});
  }
  return selenodia::test::RunProgram(args, {.unset = {"SELENODIA_*", "DISPLAY", "WAYLAND_DISPLAY"}});
}

TEST(FullDisk, TheRegistryIsStillReadAndAWriteIsRefused) {
  selenodia::test::TempDevice device;
  const auto set = RunOn(device.folder(), {SELENODIA_REG, "set", "HKLM\\Software\\Kept", "Name", "REG_SZ", "value"});
  ASSERT_EQ(0, set.status) << set.err;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{SELENODIA_REG, "list", "HKLM\\Software"}, 0, "Kept\nMicrosoft\n"},
      {{SELENODIA_REG, "query", "HKLM\\Software\\Kept", "Name"}, 0, "Name\tREG_SZ\tvalue\n"},
      {{SELENODIA_REG, "query", "HKLM\\Software\\Missing"}, 1, ""},
      {{SELENODIA_REG, "set", "HKLM\\Software\\Kept", "Other", "REG_SZ", "x"}, 1, ""},
      {{SELENODIA_INSTALL, "list"}, 0, ""},
  };
  for (const auto& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    const auto r = RunOn(device.folder(), c.args, "1");
    EXPECT_EQ(c.status, r.status) << what << r.err;
    EXPECT_EQ(c.out, r.out) << what;
    if (c.status) {
      EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << what << r.err;
    }
  }
  const auto after = RunOn(device.folder(), {SELENODIA_REG, "query", "HKLM\\Software\\Kept"});
  EXPECT_EQ("Name\tREG_SZ\tvalue\n", after.out);
}

TEST(UnopenableRegistry, EveryReaderSaysSoInOneLineAndExits1) {
  selenodia::test::TempDevice device;
  std::ofstream(device.folder() / "registry.db", std::ios::binary) << std::string(8192, 'x');
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{SELENODIA_REG, "list", "HKLM\\Software"},
       "selenodia-reg: cannot open HKLM\\Software: the registry database cannot be used\n"},
      {{SELENODIA_REG, "query", "HKLM\\Software\\Missing"},
       "selenodia-reg: cannot open HKLM\\Software\\Missing: the registry database cannot be used\n"},
      {{SELENODIA_REG, "export", "-"}, "selenodia-reg: the registry database cannot be opened\n"},
      {{SELENODIA_INSTALL, "list"}, "selenodia-install: the registry cannot be opened\n"},
      {{SELENODIA_INSTALL, "remove", "Selenodia"}, "selenodia-install: the registry cannot be opened\n"},
      {{SELENODIA_TODAY, "--shot", (device.folder() / "shot.png").string()},
       "selenodia-today: cannot read the Today items: the registry cannot be opened\n"},
  };
  for (const auto& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    const auto r = RunOn(device.folder(), c.args);
    EXPECT_EQ(1, r.status) << what;
    EXPECT_EQ(c.line, r.err) << what;
    EXPECT_EQ("", r.out) << what;
  }
  EXPECT_FALSE(fs::exists(device.folder() / "shot.png"));
}

}  // namespace
