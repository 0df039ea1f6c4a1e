// The real package installed, installed again and removed while the Today
// screen (selenodia-today) runs in another process of the same device: its
// script starts the installer as the device's program and checks what the
// Today screen shows afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "install_test_support.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/programs.h"
#include "temp_device.h"

namespace installtest {
namespace {

using ::testing::HasSubstr;


class TodayRunningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    selenodia::device::SetSetting("clock", "2010-01-01T12:00:00Z");
    selenodia::clock::SetFixed(std::string_view("2010-01-01T12:00:00Z"));
    std::string error;
    // The device's installer is selenodia-install.
    ASSERT_TRUE(selenodia::programs::Register(u"\\Windows\\selenodia-install.exe", SELENODIA_INSTALL, &error)) << error;
    fs::copy_file(SELENODIA_CAB, device.files() / "Temp" / "Selenodia.cab");
    scripts = device.folder() / "scripts";
    fs::create_directories(scripts);
    TrustBuildCertificate(device.files());
  }

  /* Runs the Today screen with a script; its result. */
  Result Today(const std::string& name, const std::string& script) {
    WriteFile(scripts / name, script);
    return RunProgram(SELENODIA_TODAY, {"--script", (scripts / name).string()}, device.folder());
  }

  ino_t Inode(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  selenodia::test::TempDevice device;
  fs::path scripts;
};

TEST_F(TodayRunningTest, InstallReinstallAndRemoveWhileTheTodayScreenShows) {
  const fs::path dll = device.files() / "Program Files" / "Selenodia" / "Selenodia.dll";

  // Installed: the item appears.
  Result r = Today("install.script",
                   "expect-no-item Selenodia\n"
                   "shot empty.png\n"
                   "run \\Windows\\selenodia-install.exe \"install \\Temp\\Selenodia.cab\"\n"
                   "expect-item Selenodia\n"
                   "shot installed.png\n"
                   "expect-differ empty.png installed.png\n");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_THAT(r.out, HasSubstr("installed Selenodia: 8 files into \\Program Files\\Selenodia\n"));
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, kSettingsKey, u"ActionFile"), "\\Windows\\clock.exe");

  // Installed again while it shows: the installer has the Today screen let
  // the item go before it replaces the library (a library in use is never
  // replaced), then the item shows again and UpdateRegistry has written
  // the default that went missing.
  HKEY key = nullptr;
  RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key);
  RegDeleteValueW(key, u"MoonActionID");
  RegCloseKey(key);
  ino_t before = Inode(dll);
  r = Today("reinstall.script",
            "expect-item Selenodia\n"
            "shot before.png\n"
            "run \\Windows\\selenodia-install.exe \"install \\Temp\\Selenodia.cab\"\n"
            "expect-item Selenodia\n"
            "shot after.png\n"
            "expect-same before.png after.png\n");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(Inode(dll), before);  // a new file
  EXPECT_EQ(RegDword(HKEY_CURRENT_USER, kSettingsKey, u"MoonActionID"), 1);
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kItemKey, u"Enabled"), 1);

  // Removed, answering yes: the item disappears and the settings are gone.
  r = Today("remove.script",
            "expect-item Selenodia\n"
            "run \\Windows\\selenodia-install.exe \"--answer yes remove Selenodia\"\n"
            "expect-no-item Selenodia\n"
            "shot removed.png\n"
            "expect-same empty.png removed.png\n");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_THAT(r.out, HasSubstr("消去しますか? [yes]\nremoved Selenodia\n"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Kestu"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kItemKey));
  EXPECT_FALSE(fs::exists(dll.parent_path()));
}

// A tap's parameters come from values any package may write: the installer
// the device starts takes device paths only, writes no Cabinet and trusts
// no publisher.
TEST_F(TodayRunningTest, StartedByTheDeviceTheInstallerStaysOnTheDevice) {
  const fs::path host = device.folder() / "host";  // outside the device's files
  fs::create_directories(host);
  WriteFile(host / "notes.txt", "the user's notes\n");
  fs::copy_file(SELENODIA_CAB, host / "Selenodia.cab");
  fs::copy_file(SELENODIA_SIGNING_CERT, device.files() / "Temp" / "publisher.pem");
  // The package's folder, which pack would make a Cabinet of.
  ASSERT_EQ(RunProgram(CABEXTRACT_TOOL, {"-q", "-d", (host / "package").string(), SELENODIA_CAB}, host).status, 0);
  Result r = Today("host.script",
                   "run \\Windows\\selenodia-install.exe \"pack " + (host / "package").string() + " " +
                       (host / "notes.txt").string() +
                       "\" 2\n"
                       "run \\Windows\\selenodia-install.exe \"trust \\Temp\\publisher.pem\" 2\n"
                       "run \\Windows\\selenodia-install.exe \"install " + (host / "Selenodia.cab").string() + "\" 1\n"
                       "expect-no-item Selenodia\n"
                       "run \\Windows\\selenodia-install.exe \"install Temp\\Selenodia.cab\"\n"
                       "expect-item Selenodia\n");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_THAT(r.err, HasSubstr("selenodia-install: pack is the host user's: not for a start by the device\n"));
  EXPECT_THAT(r.err, HasSubstr("selenodia-install: trust is the host user's: not for a start by the device\n"));
  EXPECT_FALSE(fs::exists(device.files() / "Windows" / "Certificates" / "publisher.pem"));
  EXPECT_THAT(r.err, HasSubstr("selenodia-install: refused: \"" + (host / "Selenodia.cab").string() +
                                   "\" leaves the device\n"));
  EXPECT_EQ(ReadFile(host / "notes.txt"), "the user's notes\n");
}

}  // namespace
}  // namespace installtest
