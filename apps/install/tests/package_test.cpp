// selenodia-install with Cabinet packages, run as a program on temporary
// devices: the built Selenodia.cab as the Cabinet tools list it; the
// device's order of the setup library's hooks around the files and the
// registry (a probe library logs them); the real package installed,
// installed again and removed with each answer; a library in use never
// replaced, refused before any hook runs; and the packages that are refused, each leaving the device
// byte-for-byte as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>

#include "install_test_support.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "temp_device.h"

namespace installtest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;


const std::set<std::string> kPackageNames = {"_setup.xml",  "Selenodia.dll", "SelenodiaConfig.dll",
                                             "SelenodiaSetup.dll", "Default.skn", "DefMoon.bmp",
                                             "DefMoon.mask", "DefDigit.bmp", "DefMarker.bmp", "DefAstroIcon.bmp"};

TEST_F(PackageTest, TheBuiltCabinetHoldsTheLibrariesTheSkinAndSetupXml) {
  Result listed = RunProgram(GCAB_TOOL, {"-t", SELENODIA_CAB}, device.folder());
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> lines = Lines(listed.out);
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), kPackageNames);
  EXPECT_EQ(lines.size(), kPackageNames.size());

  Result extracted = RunProgram(CABEXTRACT_TOOL, {"-l", SELENODIA_CAB}, device.folder());
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  for (const std::string& name : kPackageNames) EXPECT_THAT(extracted.out, HasSubstr(" | " + name + "\n"));
  EXPECT_THAT(extracted.out, HasSubstr("All done, no errors."));

  // Its _setup.xml names the install folder, the item key and the setup library.
  fs::path out = scratch / "x";
  fs::create_directories(out);
  ASSERT_EQ(RunProgram(CABEXTRACT_TOOL, {"-q", "-d", out.string(), "-F", "_setup.xml", SELENODIA_CAB}, out).status, 0);
  std::string xml = ReadFile(out / "_setup.xml");
  EXPECT_THAT(xml, HasSubstr(R"(<parm name="SetupDLL" value="SelenodiaSetup.dll"/>)"));
  EXPECT_THAT(xml, HasSubstr(R"(<parm name="InstallDir" value="%CE1%\Selenodia" translation="install"/>)"));
  EXPECT_THAT(xml, HasSubstr(R"(<characteristic type="HKLM\Software\Microsoft\Today\Items\Selenodia">)"));
}

TEST_F(PackageTest, TheHooksRunInTheDevicesOrderAroundFilesAndRegistry) {
  fs::path cab = ProbeCab(ProbeFolder());
  Result r = Install({"install", cab.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "installed Probe: 2 files into \\Program Files\\Probe\n");
  EXPECT_EQ(ReadFile(device.files() / "Program Files" / "Probe" / "Probe.txt"), "probe v1\n");
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, u"Software\\Probe", u"File"), "\\Program Files\\Probe\\Probe.txt");
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, u"Software\\Probe", u"Count"), 7);
  // Install_Init before anything is in place, Install_Exit after all of it.
  EXPECT_THAT(Hooks(), ElementsAre("Install_Init window=1 first=1 previous=0 dir=\\Program Files\\Probe file=0 key=0",
                                   "Install_Exit window=1 dir=\\Program Files\\Probe failed=0,0,0,0,0 file=1 key=1"));
  // The setup library was loaded from a temporary folder that is gone again.
  EXPECT_THAT(Snapshot(device.files() / "Temp"), ElementsAre(::testing::Key("hooks.log")));
  EXPECT_THAT(Snapshot(temp), IsEmpty());
  EXPECT_EQ(Install({"list"}).out, "Probe\t\\Program Files\\Probe\n");

  // Again: now it was installed before.
  fs::remove(device.files() / "Temp" / "hooks.log");
  ASSERT_EQ(Install({"install", cab.string()}).status, 0);
  EXPECT_THAT(Hooks()[0], StartsWith("Install_Init window=1 first=1 previous=1 "));

  // Removal: Uninstall_Init while everything is there, Uninstall_Exit after.
  fs::remove(device.files() / "Temp" / "hooks.log");
  r = Install({"remove", "Probe"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "removed Probe\n");
  EXPECT_THAT(Hooks(), ElementsAre("Uninstall_Init window=1 dir=\\Program Files\\Probe file=1 key=1",
                                   "Uninstall_Exit window=1 file=0 key=0"));
  EXPECT_FALSE(fs::exists(device.files() / "Program Files" / "Probe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Probe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Probe"));
  EXPECT_FALSE(fs::exists(device.files() / "Windows" / "AppMgr" / "Probe.dll"));  // the kept setup library
  EXPECT_EQ(Install({"list"}).out, "");
}

TEST_F(PackageTest, AHookThatCancelsStopsBeforeAnythingChanges) {
  fs::path cab = ProbeCab(ProbeFolder());
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Cancel", u"Install_Init");
  Result r = Install({"install", cab.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "selenodia-install: the setup library cancelled the installation\n");
  EXPECT_FALSE(fs::exists(device.files() / "Program Files" / "Probe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Probe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Probe"));
  EXPECT_THAT(Hooks(), ElementsAre(StartsWith("Install_Init ")));  // and no Install_Exit

  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Cancel", u"Uninstall_Init");
  ASSERT_EQ(Install({"install", cab.string()}).status, 0);
  std::map<std::string, std::string> installed = Snapshot(device.files() / "Program Files");
  r = Install({"remove", "Probe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "selenodia-install: the setup library cancelled the removal\n");
  EXPECT_EQ(Snapshot(device.files() / "Program Files"), installed);
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, u"Software\\Probe", u"Count"), 7);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Probe"));
}

TEST_F(PackageTest, TheRealPackageInstallsAgainAndRemovesWithEitherAnswer) {
  Result r = Install({"install", SELENODIA_CAB});
  ASSERT_EQ(r.status, 0) << r.err;
  fs::path installed = device.files() / "Program Files" / "Selenodia";
  for (const std::string& name : kPackageNames) {
    if (name == "_setup.xml" || name == "SelenodiaSetup.dll") {
      EXPECT_FALSE(fs::exists(installed / name)) << name;
      continue;
    }
    EXPECT_EQ(ReadFile(installed / name), ReadFile(fs::path(SELENODIA_CAB).parent_path() / name)) << name;
  }
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kItemKey, u"DLL"), "\\Program Files\\Selenodia\\Selenodia.dll");
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kItemKey, u"Enabled"), 1);
  // Install_Exit found the item enabled: UpdateRegistry wrote its defaults.
  EXPECT_EQ(RegString(HKEY_CURRENT_USER, kSettingsKey, u"ActionFile"), "\\Windows\\clock.exe");
  EXPECT_EQ(RegDword(HKEY_CURRENT_USER, kSettingsKey, u"DateActionID"), 2);

  // Again, over a user's changes: what they set stays, what is missing
  // comes back with its default.
  SetDword(HKEY_CURRENT_USER, kSettingsKey, u"TimeActionID", 4);
  HKEY key = nullptr;
  RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, 0, &key);
  RegDeleteValueW(key, u"DateActionID");
  RegCloseKey(key);
  r = Install({"install", SELENODIA_CAB});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(RegDword(HKEY_CURRENT_USER, kSettingsKey, u"TimeActionID"), 4);
  EXPECT_EQ(RegDword(HKEY_CURRENT_USER, kSettingsKey, u"DateActionID"), 2);
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kItemKey, u"Enabled"), 1);

  // Removal asks about the settings: no keeps them, yes takes them away.
  r = Install({"remove", "Selenodia"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Selenodia: オプション設定がレジストリに記憶されています。消去しますか? [no]\n"
            "removed Selenodia\n");
  EXPECT_FALSE(fs::exists(installed));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kItemKey));
  EXPECT_EQ(RegDword(HKEY_CURRENT_USER, kSettingsKey, u"TimeActionID"), 4);
  ASSERT_EQ(Install({"install", SELENODIA_CAB}).status, 0);
  r = Install({"remove", "Selenodia", "--answer", "yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("Selenodia: オプション設定がレジストリに記憶されています。消去しますか? [yes]\n"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\Kestu"));
  EXPECT_FALSE(fs::exists(installed));
  EXPECT_THAT(Snapshot(temp), IsEmpty());
}

TEST_F(PackageTest, ALibraryInUseIsNeverReplacedOrDeleted) {
  ASSERT_EQ(Install({"install", SELENODIA_CAB}).status, 0);
  fs::path config = device.files() / "Program Files" / "Selenodia" / "SelenodiaConfig.dll";
  struct stat st {};
  ASSERT_EQ(stat(config.c_str(), &st), 0);
  ino_t before = st.st_ino;
  // This process has the installed configuration library loaded, as the
  // Today screen has while the item's options are open.
  HMODULE loaded = LoadLibraryW(u"\\Program Files\\Selenodia\\SelenodiaConfig.dll");
  ASSERT_NE(loaded, nullptr);
  std::map<std::string, std::string> files = Snapshot(device.files() / "Program Files");
  const std::string holder = "it is in use by \\Windows\\install_tests.exe (process " + std::to_string(getpid()) +
                             "); close what uses it there";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"install", SELENODIA_CAB},
                                               std::vector<std::string>{"--answer", "yes", "remove", "Selenodia"}}) {
    SCOPED_TRACE(args.back());
    Result r = Install(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(std::string(args[0] == "install" ? "cannot replace" : "cannot delete") +
                                 " \\Program Files\\Selenodia\\SelenodiaConfig.dll: " + holder));
    EXPECT_EQ(r.ErrLines(), 1) << r.err;
    EXPECT_EQ(r.out, "");  // refused before any hook ran: the item stays on, the settings stay
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, kItemKey, u"Enabled"), 1);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_EQ(Snapshot(device.files() / "Program Files"), files);
    ASSERT_EQ(stat(config.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Selenodia"));
  }
  FreeLibrary(loaded);
  EXPECT_EQ(Install({"install", SELENODIA_CAB}).status, 0);
  ASSERT_EQ(stat(config.c_str(), &st), 0);
  EXPECT_NE(st.st_ino, before);  // replaced now
}

TEST_F(PackageTest, RefusedPackagesLeaveTheDeviceAsItWas) {
  // The device holds the probe already, and a link that leads off it.
  fs::path outside = scratch / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, device.files() / "Program Files" / "Link");
  ASSERT_EQ(Install({"install", ProbeCab(ProbeFolder())}).status, 0);
  fs::remove(device.files() / "Temp" / "hooks.log");

  auto edit = [](const std::string& from, const std::string& to) {
    return [from, to](const fs::path& folder) {
      std::string xml = ReadFile(folder / "_setup.xml");
      size_t at = xml.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      WriteFile(folder / "_setup.xml", xml.replace(at, from.size(), to));
    };
  };
  using Cab = std::vector<std::string>;
  const Cab all = {"_setup.xml", "probe1.txt", "notes.txt", "ProbeSetup.dll"};
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;  // the package folder, before the Cabinet is made
    Cab names;                                   // what goes into the Cabinet
    std::function<void(const fs::path&)> damage;  // the Cabinet, after
    const char* reason;                           // part of the one line
  } cases[] = {
      {"truncated", nullptr, all, [](const fs::path& c) { fs::resize_file(c, fs::file_size(c) / 2); }, "damaged"},
      {"a damaged block", nullptr, all,
       [](const fs::path& c) {
         std::string b = ReadFile(c);
         b[b.size() - 40] ^= 0x5A;
         WriteFile(c, b);
       },
       "damaged"},
      {"cut inside its header", nullptr, all, [](const fs::path& c) { fs::resize_file(c, 30); }, "no readable cabinet"},
      {"no cabinet at all", nullptr, all, [](const fs::path& c) { WriteFile(c, "<wap-provisioningdoc/>"); },
       "no readable cabinet"},
      {"no _setup.xml", nullptr, {"probe1.txt", "notes.txt", "ProbeSetup.dll"}, nullptr, "holds no _setup.xml"},
      {"a file name with a folder", [](const fs::path& f) { WriteFile(f / "sub" / "x.txt", "x"); },
       {"_setup.xml", "probe1.txt", "notes.txt", "ProbeSetup.dll", "sub/x.txt"}, nullptr, "not a plain file name"},
      {"_setup.xml not well formed", edit("</wap-provisioningdoc>", "<characteristic"), all, nullptr,
       "not well formed"},
      {"a Source not in the Cabinet", edit(R"(value="notes.txt")", R"(value="missing.txt")"), all, nullptr,
       "\"missing.txt\", which is not in the package"},
      {"a file left out of the Cabinet", nullptr, {"_setup.xml", "probe1.txt", "ProbeSetup.dll"}, nullptr,
       "\"notes.txt\", which is not in the package"},
      {"a setup library not in the Cabinet", edit(R"(value="ProbeSetup.dll")", R"(value="Gone.dll")"), all, nullptr,
       "\"Gone.dll\" is not in the package"},
      {"an install folder above the root", edit(R"(%CE1%\Probe" translation)", R"(%CE1%\..\..\..\x" translation)"),
       all, nullptr, "InstallDir"},
      {"a file name climbing out", edit(R"(type="Notes.txt")", R"(type="..\..\..\notes.txt")"), all, nullptr,
       "leaves the device"},
      {"a folder on the host", edit(R"(type="%CE1%\Probe" translation)", R"(type="/tmp" translation)"), all, nullptr,
       "leaves the device"},
      {"an unknown folder name", edit(R"(type="%CE1%\Probe" translation)", R"(type="%CE99%\Probe" translation)"),
       all, nullptr, "leaves the device"},
      {"a folder through a link off the device",
       edit(R"(type="%CE1%\Probe" translation)", R"(type="%CE1%\Link" translation)"), all, nullptr,
       "\"\\Program Files\\Link\" leaves the device"},
      {"counts that do not match", edit(R"(name="NumFiles" value="2")", R"(name="NumFiles" value="3")"), all,
       nullptr, "NumFiles 3 but lists 2"},
      {"an operation it does not do",
       edit(R"(<characteristic type="Extract">)", R"(<characteristic type="Shortcut">)"), all, nullptr,
       "another way than by Extract"},
      {"a setup library that does not load", [](const fs::path& f) { WriteFile(f / "ProbeSetup.dll", "MZ not ELF"); },
       all, nullptr, "does not load"},
  };
  const std::map<std::string, std::string> before = Snapshot(device.folder());
  const std::map<std::string, std::string> outsideBefore = Snapshot(outside);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path folder = ProbeFolder("case" + std::to_string(++n));
    if (c.spoil) c.spoil(folder);
    fs::path cab = scratch / ("case" + std::to_string(n) + ".cab");
    ASSERT_TRUE(MakeCab(folder, c.names, cab, c.names.back().find('/') == std::string::npos));
    if (c.damage) c.damage(cab);
    Result r = Install({"install", cab.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, StartsWith("selenodia-install: "));
    EXPECT_THAT(r.err, HasSubstr(c.reason));
    EXPECT_EQ(r.ErrLines(), 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(device.folder()), before);  // byte for byte, registry included
    EXPECT_EQ(Snapshot(outside), outsideBefore);
    EXPECT_THAT(Snapshot(temp), IsEmpty());
  }
}

}  // namespace
}  // namespace installtest
