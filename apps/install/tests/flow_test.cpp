// selenodia-install's runs as a whole, on temporary devices with the probe
// package: one run at a time (a first run paused through the test seam),
// the registry values a hook changed put back when an upgrade is refused
// or killed, files of other applications and of nobody, a path too long
// for the host, temporary folders of crashed runs, Install_Exit asking for
// the application to go again, and a disk that fills while extracting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "install_test_support.h"

namespace installtest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;


/* Waits (up to ten seconds) until `done` holds; whether it did. */
template <typename Done>
bool WaitUntil(Done done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class FlowTest : public PackageTest {
 protected:
  /* Starts the installer with `args`; with `pause`, the run stops at the
   * test seam (files in place, registry not yet committed) until that file
   * is removed. */
  selenodia::test::Child Start(const std::vector<std::string>& args, const fs::path& pause = {}) {
    std::vector<std::string> all{SELENODIA_INSTALL};
    all.insert(all.end(), args.begin(), args.end());
    selenodia::test::SpawnOptions options{.device = device.folder(), .unset = {"TMPDIR", "DISPLAY"},
                                          .set = {"TMPDIR=" + temp.string()}};
    if (!pause.empty()) options.set.push_back("SELENODIA_INSTALL_PAUSE=" + pause.string());
    return selenodia::test::Child(all, options);
  }

  /* The device folder but the installer's lock file, which the first run
   * on a device makes and leaves. */
  std::map<std::string, std::string> DeviceFolder() const {
    std::map<std::string, std::string> s = Snapshot(device.folder());
    s.erase("install.lock");
    return s;
  }

  fs::path Probe() const { return device.files() / "Program Files" / "Probe"; }
  fs::path Journal(const std::string& app) const { return device.files() / "Windows" / "AppMgr" / (app + ".journal"); }
};

TEST_F(FlowTest, ASecondRunWaitsForTheFirstOrIsRefused) {
  const fs::path cab = ProbeCab(ProbeFolder());
  ASSERT_EQ(Install({"install", cab.string()}).status, 0);
  const std::map<std::string, std::string> installed = Snapshot(Probe());

  // The first run upgrades and stops with its journal live.
  const fs::path pause = scratch / "pause";
  selenodia::test::Child first = Start({"install", cab.string()}, pause);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(pause); })) << first.State();
  ASSERT_TRUE(fs::exists(Journal("Probe")));
  const std::string holder = "another run of the installer (process " + std::to_string(first.pid()) +
                             ") works on this device";

  Result refused = Install({"--no-wait", "install", cab.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "selenodia-install: refused: " + holder + " (--no-wait)\n");

  // Another run of the same application waits, says so, and touches
  // nothing until the first is done.
  selenodia::test::Child second = Start({"install", cab.string()});
  ASSERT_TRUE(WaitUntil([&] { return !second.Err().empty(); })) << second.State();
  EXPECT_EQ(second.Err(), "selenodia-install: " + holder + ": waiting for it to end\n");
  EXPECT_TRUE(second.Running());
  EXPECT_TRUE(fs::exists(Journal("Probe")));

  fs::remove(pause);
  EXPECT_EQ(first.Wait(std::chrono::seconds(20)), 0) << first.Err();
  EXPECT_EQ(second.Wait(std::chrono::seconds(20)), 0) << second.Err();
  EXPECT_EQ(Snapshot(Probe()), installed);  // the second run did not take the first's files
  EXPECT_FALSE(fs::exists(Journal("Probe")));
  EXPECT_EQ(Install({"list"}).out, "Probe\t\\Program Files\\Probe\n");
}

TEST_F(FlowTest, ARefusedUpgradeLeavesTheTodayItemOn) {
  // The folder-in-the-way upgrade: Install_Init switched the item off, the
  // swap fails on the last files, and the undo switches it on again.
  ASSERT_EQ(Install({"install", SELENODIA_CAB}).status, 0);
  const fs::path installed = device.files() / "Program Files" / "Selenodia";
  fs::remove(installed / "DefMoon.mask");
  fs::create_directories(installed / "DefMoon.mask");
  const std::map<std::string, std::string> before = Snapshot(installed);

  Result r = Install({"install", SELENODIA_CAB});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("a folder is in the way"));
  EXPECT_EQ(r.ErrLines(), 1) << r.err;
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kItemKey, u"Enabled"), 1);
  EXPECT_EQ(Snapshot(installed), before);
  EXPECT_FALSE(fs::exists(Journal("Selenodia")));
}

TEST_F(FlowTest, AKilledUpgradeIsUndoneWithTheValuesItsHookChanged) {
  const fs::path cab = ProbeCab(ProbeFolder());
  ASSERT_EQ(Install({"install", cab.string()}).status, 0);
  const std::map<std::string, std::string> installed = Snapshot(Probe());

  // Install_Init writes Count = 0; the run is killed before its commit.
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Switch", u"1");
  const fs::path pause = scratch / "pause";
  selenodia::test::Child run = Start({"install", cab.string()}, pause);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(pause); })) << run.State();
  run.Kill(SIGKILL);
  run.Wait();
  ASSERT_EQ(RegDword(HKEY_LOCAL_MACHINE, u"Software\\Probe", u"Count"), 0);

  // The next run of the application undoes it whole before its own hook,
  // which cancels.
  HKEY test = nullptr;
  RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, 0, &test);
  RegDeleteValueW(test, u"Switch");
  RegCloseKey(test);
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Cancel", u"Uninstall_Init");
  Result r = Install({"remove", "Probe"});
  EXPECT_EQ(r.err, "selenodia-install: the setup library cancelled the removal\n");
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, u"Software\\Probe", u"Count"), 7);
  EXPECT_EQ(Snapshot(Probe()), installed);
  EXPECT_FALSE(fs::exists(Journal("Probe")));
}

TEST_F(FlowTest, APackageTakesNoFileItDoesNotOwn) {
  ASSERT_EQ(Install({"install", ProbeCab(ProbeFolder())}).status, 0);
  device.WriteFile("My Documents/notes.txt", "mine\n");
  const fs::path hooks = device.files() / "Temp" / "hooks.log";
  fs::remove(hooks);
  const std::map<std::string, std::string> before = Snapshot(device.files());

  // Another application's file: refused.
  const fs::path other = ProbeFolder("other");
  EditSetup(other, R"(name="AppName" value="Probe")", R"(name="AppName" value="Other")");
  EditSetup(other, R"(HKLM\Software\Probe)", R"(HKLM\Software\Other)");
  Result r = Install({"install", ProbeCab(other).string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "selenodia-install: refused: \\Program Files\\Probe\\Probe.txt belongs to the application Probe\n");
  EXPECT_EQ(Snapshot(device.files()), before);

  // A file nobody owns: kept aside while the package's stands there, and
  // back at removal.
  const fs::path notes = ProbeFolder("notes");
  EditSetup(notes, R"(name="AppName" value="Probe")", R"(name="AppName" value="Notes")");
  EditSetup(notes, R"(type="%CE1%\Probe" translation)", R"(type="%CE5%" translation)");
  EditSetup(notes, R"(HKLM\Software\Probe)", R"(HKLM\Software\Notes)");
  r = Install({"install", ProbeCab(notes).string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path documents = device.files() / "My Documents";
  EXPECT_EQ(ReadFile(documents / "notes.txt"), "notes\n");
  EXPECT_EQ(ReadFile(documents / ".notes.txt.kept"), "mine\n");
  HKEY record = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Notes", 0, 0, &record), ERROR_SUCCESS);
  WCHAR kept[200] = {};
  DWORD type = 0, size = sizeof kept - 2;
  EXPECT_EQ(RegQueryValueExW(record, u"Kept", nullptr, &type, reinterpret_cast<BYTE*>(kept), &size), ERROR_SUCCESS);
  RegCloseKey(record);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(selenodia::text::Utf8(kept), "\\My Documents\\Notes.txt");

  ASSERT_EQ(Install({"remove", "Notes"}).status, 0);
  fs::remove(hooks);
  EXPECT_EQ(Snapshot(device.files()), before);
}

TEST_F(FlowTest, APathTooLongForTheHostIsRefusedInOneLineLeavingNothing) {
  // 86 kanji: 86 units on the device, 258 bytes on the host.
  std::string name;
  for (int i = 0; i < 86; ++i) name += "漢";
  const fs::path folder = ProbeFolder();
  EditSetup(folder, R"(type="%CE1%\Probe" translation)", R"(type="%CE1%\Probe\)" + name + R"(" translation)");
  const fs::path cab = ProbeCab(folder);
  const std::map<std::string, std::string> before = DeviceFolder();
  Result r = Install({"install", cab.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, StartsWith("selenodia-install: refused: \"\\Program Files\\Probe\\" + name));
  EXPECT_THAT(r.err, HasSubstr("is too long for the host's file system (a name of 258 bytes, at most 255)"));
  EXPECT_EQ(r.ErrLines(), 1) << r.err;
  EXPECT_EQ(DeviceFolder(), before);
  EXPECT_THAT(Snapshot(temp), IsEmpty());
}

TEST_F(FlowTest, TemporaryFoldersGoWhenARunCrashesAndTheNextRunTakesWhatIsLeft) {
  const fs::path cab = ProbeCab(ProbeFolder());
  const fs::path deviceTemp = device.files() / "Temp";
  auto setupFolders = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(deviceTemp)) n += e.path().filename().string().rfind("setup-", 0) == 0;
    return n;
  };
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Crash", u"Install_Init");
  Result r = Install({"install", cab.string()});
  EXPECT_NE(r.status, 0);  // ended by the crash (a sanitizer reports it and exits instead)
  EXPECT_TRUE(WaitUntil([&] { return Snapshot(temp).empty() && setupFolders() == 0; }));

  // What an earlier run left: a dead process's host folder and the
  // device's setup folder go, a live process's folder stays.
  HKEY test = nullptr;
  RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, 0, &test);
  RegDeleteValueW(test, u"Crash");
  RegCloseKey(test);
  const std::string live = "selenodia-install-" + std::to_string(getpid()) + "-live";
  for (const std::string& name : {std::string("selenodia-install-2147483646-dead"), live})
    WriteFile(temp / name / "f1", "x");
  WriteFile(deviceTemp / "setup-left" / "ProbeSetup.dll", "x");
  r = Install({"install", cab.string()});
  ASSERT_EQ(r.status, 0) << r.err;  // and the crashed run's journal was undone first
  EXPECT_THAT(Snapshot(temp), ElementsAre(::testing::Key(live), ::testing::Key(live + "/f1")));
  EXPECT_EQ(setupFolders(), 0);
}

TEST_F(FlowTest, InstallExitAskingToUninstallRemovesTheApplicationAgain) {
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Cancel", u"Install_Exit");
  Result r = Install({"install", ProbeCab(ProbeFolder()).string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "selenodia-install: the setup library undid the installation of Probe: it is removed again\n");
  EXPECT_THAT(Hooks(), ElementsAre(StartsWith("Install_Init "), StartsWith("Install_Exit ")));
  EXPECT_FALSE(fs::exists(Probe()));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Probe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Probe"));
  EXPECT_FALSE(fs::exists(device.files() / "Windows" / "AppMgr" / "Probe.dll"));
  EXPECT_EQ(Install({"list"}).out, "");
}

TEST_F(FlowTest, RunningOutOfSpaceWhileExtractingSaysSo) {
  const fs::path folder = ProbeFolder();
  WriteFile(folder / "probe1.txt", std::string(200000, 'p'));
  const fs::path cab = ProbeCab(folder);
  const std::map<std::string, std::string> before = DeviceFolder();
  // A file size limit of 64 KiB (128 blocks of 512 bytes) stands for a full disk.
  Result r = RunProgram("/bin/sh", {"-c", "ulimit -f 128 && exec \"$0\" install \"$1\"", SELENODIA_INSTALL,
                                    cab.string()},
                        device.folder(), temp);
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, StartsWith("selenodia-install: refused: no space left to extract probe.cab"));
  EXPECT_EQ(r.ErrLines(), 1) << r.err;
  EXPECT_EQ(DeviceFolder(), before);
  EXPECT_THAT(Snapshot(temp), IsEmpty());
}

}  // namespace
}  // namespace installtest
