// The installer killed (SIGKILL) at random points of an installation, on
// a device where the package was not yet installed and on one where it
// was: afterwards `remove` and a fresh install both work, and the device
// ends as a clean install and removal leave it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "install_test_support.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "temp_device.h"

namespace installtest {
namespace {

const char16_t kAppKey[] = u"Software\\Apps\\Selenodia";

/* Starts `args` on `device` (TMPDIR `temp`, output to /dev/null) and
 * kills it with SIGKILL after `delay`; true when the kill came before it
 * ended. */
bool RunAndKill(const std::vector<std::string>& args, const fs::path& device, const fs::path& temp,
                std::chrono::microseconds delay) {
  selenodia::test::Child child(args, {.device = device,
                                      .set = {"TMPDIR=" + temp.string()},
                                      .out = selenodia::test::Stream::kNull,
                                      .err = selenodia::test::Stream::kNull});
  if (!child.started()) return false;
  // A kill at a random point needs the process to run that long first.
  if (delay.count() > 0) usleep(static_cast<useconds_t>(delay.count()));
  child.Kill(SIGKILL);
  child.Wait();
  return child.signal() == SIGKILL;
}

class KilledInstallTest : public InstallerDeviceTest {
 protected:
  /* The device's files outside its temporary folder, each with the size
   * and a digest of its bytes. */
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& [name, bytes] : Snapshot(device.files())) {
      if (name == "Temp" || name.rfind("Temp/", 0) == 0) continue;
      files[name] = std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>()(bytes));
    }
    return files;
  }

};

TEST_F(KilledInstallTest, AnInstallKilledAnywhereLeavesADeviceThatRemovesAndInstalls) {
  // What a clean install and removal leave, and how long an install takes
  // (the shortest of three, so that most kills come before the end).
  std::chrono::microseconds took = std::chrono::seconds(10);
  std::map<std::string, std::string> installed, pristine;
  for (int i = 0; i < 3; ++i) {
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(Install({"install", SELENODIA_CAB}).status, 0);
    took = std::min(took, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began));
    installed = Files();
    ASSERT_EQ(Install({"remove", "Selenodia"}).status, 0);
    pristine = Files();
  }

  std::mt19937 random(19);
  int killed = 0, failures = 0;
  for (int round = 0; round < 50; ++round) {
    const bool over = round % 2 == 1;  // over an installed copy, or onto a device without one
    const std::chrono::microseconds delay(std::uniform_int_distribution<long>(0, took.count())(random));
    SCOPED_TRACE(testing::Message() << "round " << round << (over ? " over an installed copy" : " fresh")
                                    << ", killed after " << delay.count() << " us");
    if (over) {
      ASSERT_EQ(Install({"install", SELENODIA_CAB}).status, 0);
    }
    if (RunAndKill({SELENODIA_INSTALL, "install", SELENODIA_CAB}, device.folder(), temp, delay)) ++killed;

    // Removal: of what was recorded, or nothing to remove when the kill
    // came before anything was.
    Result r = Install({"remove", "Selenodia"});
    if (KeyExists(HKEY_LOCAL_MACHINE, kAppKey) || r.status != 1) {
      ASSERT_EQ(r.status, 0) << r.err;
    }
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kAppKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kItemKey));
    EXPECT_EQ(Files(), pristine);

    // A fresh install is a clean one. Its time keeps the next kill within
    // an install's length.
    const auto began = std::chrono::steady_clock::now();
    r = Install({"install", SELENODIA_CAB});
    took = std::min(took, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Files(), installed);
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kItemKey, u"Enabled"), 1);
    ASSERT_EQ(Install({"remove", "Selenodia"}).status, 0);
    if (HasFailure() && ++failures > 3) break;
  }
  EXPECT_GE(killed, 25);  // most kills came before the installer ended
}

}  // namespace
}  // namespace installtest
