// selenodia-install with Cabinet packages, run as a program on temporary
// devices: the built Selenodia.cab as the Cabinet tools list it; the
// device's order of the setup library's hooks around the files and the
// registry (a probe library logs them); the real package installed,
// installed again and removed with each answer; a library in use never
// replaced, refused before any hook runs; the packages that are refused,
// each leaving the device byte-for-byte as it was; who may install without
// a question (a trusted publisher's signed Cabinet) and where the questions
// are answered (the terminal, a device window open meanwhile).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "host.h"
#include "install_test_support.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/desktop.h"
#include "selenodia/device.h"
#include "selenodia/programs.h"
#include "selenodia/screen.h"
#include "temp_device.h"

namespace installtest {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;


// What the Cabinet must hold, no more and no less. "_setup.xml" and the setup library are for the
// installer itself and do not end up in the install folder.
const std::set<std::string> kPackageNames = {"_setup.xml",  "Selenodia.dll", "SelenodiaConfig.dll",
                                             "SelenodiaSetup.dll", "Default.skn", "DefMoon.bmp",
                                             "DefMoon.mask", "DefDigit.bmp", "DefMarker.bmp", "DefAstroIcon.bmp"};

/* The question about the publisher of an unsigned probe (the device speaks
 * Japanese, as the test devices do), and the outcomes. */
const char kQuestion[] = "Probe: Probeの発行元を確認できません。インストールしますか? ";
const char kNotInstalled[] = "selenodia-install: not installed: the publisher of Probe cannot be verified\n";
const char kInstalled[] = "installed Probe: 2 files into \\Program Files\\Probe\n";

TEST_F(PackageTest, TheBuiltCabinetHoldsTheLibrariesTheSkinAndSetupXml) {
  Result listed = RunProgram(GCAB_TOOL, {"-t", SELENODIA_CAB}, device.folder());
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> lines = Lines(listed.out);
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), kPackageNames);
  // The set comparison above would hide a name listed twice; the number of lines shows it.
  EXPECT_EQ(lines.size(), kPackageNames.size());

  Result extracted = RunProgram(CABEXTRACT_TOOL, {"-l", SELENODIA_CAB}, device.folder());
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  // The separator in front and the newline behind make a name match only as a whole.
  for (const std::string& name : kPackageNames) EXPECT_THAT(extracted.out, HasSubstr(" | " + name + "\n"));
  EXPECT_THAT(extracted.out, HasSubstr("All done, no errors."));

  // Its _setup.xml names the install folder, the item key and the setup library.
  fs::path out = scratch / "x";
  fs::create_directories(out);
  // The -F filter takes out the one file and -d says where to.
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
  // The document has "%InstallDir%\Probe.txt". The install folder is "%CE1%\Probe" and %CE1%
  // stands for \Program Files, which gives this path.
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
  // The same Cabinet installs over itself without complaint. Since the old log is gone, the first
  // line read next is from this run.
  ASSERT_EQ(Install({"install", cab.string()}).status, 0);
  EXPECT_THAT(Hooks()[0], StartsWith("Install_Init window=1 first=1 previous=1 "));

  // Removal: Uninstall_Init while everything is there, Uninstall_Exit after.
  fs::remove(device.files() / "Temp" / "hooks.log");
  // A removal is given the AppName of the document, not the Cabinet.
  r = Install({"remove", "Probe"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "removed Probe\n");
  // The hooks enclose the work: file and key are still there in the first and gone in the second.
  EXPECT_THAT(Hooks(), ElementsAre("Uninstall_Init window=1 dir=\\Program Files\\Probe file=1 key=1",
                                   "Uninstall_Exit window=1 file=0 key=0"));
  EXPECT_FALSE(fs::exists(device.files() / "Program Files" / "Probe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Probe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Probe"));
  // A removal is not given the Cabinet, so the library with the uninstall hooks has to be kept on
  // the device from the installation, and goes with the package.
  EXPECT_FALSE(fs::exists(device.files() / "Windows" / "AppMgr" / "Probe.dll"));  // the kept setup library
  EXPECT_EQ(Install({"list"}).out, "");
}

TEST_F(PackageTest, AHookThatCancelsStopsBeforeAnythingChanges) {
  fs::path cab = ProbeCab(ProbeFolder());
  // The probe library cancels in the hook that this value names.
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Cancel", u"Install_Init");
  Result r = Install({"install", cab.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "selenodia-install: the setup library cancelled the installation\n");
  EXPECT_FALSE(fs::exists(device.files() / "Program Files" / "Probe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Probe"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Probe"));
  EXPECT_THAT(Hooks(), ElementsAre(StartsWith("Install_Init ")));  // and no Install_Exit

  // The value now names another hook, so the installation that follows goes through and only the
  // removal is cancelled.
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Cancel", u"Uninstall_Init");
  ASSERT_EQ(Install({"install", cab.string()}).status, 0);
  std::map<std::string, std::string> installed = Snapshot(device.files() / "Program Files");
  r = Install({"remove", "Probe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "selenodia-install: the setup library cancelled the removal\n");
  EXPECT_EQ(Snapshot(device.files() / "Program Files"), installed);
  EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, u"Software\\Probe", u"Count"), 7);
  // The record must outlast a cancelled removal, since the package is still installed.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Probe"));
}

TEST_F(PackageTest, TheRealPackageInstallsAgainAndRemovesWithEitherAnswer) {
  Result r = Install({"install", SELENODIA_CAB});
  ASSERT_EQ(r.status, 0) << r.err;
  fs::path installed = device.files() / "Program Files" / "Selenodia";
  for (const std::string& name : kPackageNames) {
    // The installer reads the one and loads the other, but the plan does not list them as files to
    // install.
    if (name == "_setup.xml" || name == "SelenodiaSetup.dll") {
      EXPECT_FALSE(fs::exists(installed / name)) << name;
      continue;
    }
    // The files the Cabinet was built from lie next to it, so the installed bytes are compared
    // with the originals.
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
  // One value is changed and another deleted, so the second installation has to treat them
  // differently: TimeActionID must stay 4, DateActionID must come back as 2.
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
  // Without --answer the question is answered with no, and the answer taken is printed behind it
  // in brackets.
  EXPECT_EQ(r.out,
            "Selenodia: オプション設定がレジストリに記憶されています。消去しますか? [no]\n"
            "removed Selenodia\n");
  EXPECT_FALSE(fs::exists(installed));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kItemKey));
  EXPECT_EQ(RegDword(HKEY_CURRENT_USER, kSettingsKey, u"TimeActionID"), 4);
  // Installed once more so that the other answer has something to remove.
  ASSERT_EQ(Install({"install", SELENODIA_CAB}).status, 0);
  r = Install({"remove", "Selenodia", "--answer", "yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("Selenodia: オプション設定がレジストリに記憶されています。消去しますか? [yes]\n"));
  // The check is on the parent key: with the settings gone, Software\Kestu has to go as well and
  // not stay behind empty.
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
  // Installed once agreeing to an unsigned probe, so that the device has
  // written its clock's minute, which the refused runs' question would.
  ASSERT_EQ(Install({"--answer", "yes", "install", UnsignedProbeCab(ProbeFolder()).string()}).status, 0);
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
  const std::map<std::string, std::string> before = DeviceContents();
  const std::map<std::string, std::string> outsideBefore = Snapshot(outside);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path folder = ProbeFolder("case" + std::to_string(++n));
    if (c.spoil) c.spoil(folder);
    fs::path cab = scratch / ("case" + std::to_string(n) + ".cab");
    ASSERT_TRUE(MakeCab(folder, c.names, cab, c.names.back().find('/') == std::string::npos));
    if (c.damage) c.damage(cab);
    // Unsigned: the user agrees to its publisher, and it is refused all the same.
    Result r = Install({"--answer", "yes", "install", cab.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, StartsWith("selenodia-install: "));
    EXPECT_THAT(r.err, HasSubstr(c.reason));
    EXPECT_EQ(r.ErrLines(), 1) << r.err;
    // Asked only of a package that maps onto the device.
    EXPECT_THAT(r.out, AnyOf("", std::string(kQuestion) + "[yes]\n"));
    EXPECT_EQ(DeviceContents(), before);
    EXPECT_EQ(Snapshot(outside), outsideBefore);
    EXPECT_THAT(Snapshot(temp), IsEmpty());
  }
}


TEST_F(PackageTest, OnlyATrustedPublishersPackageInstallsWithoutAQuestion) {
  fs::path folder = ProbeFolder();
  fs::path plain = scratch / "plain.cab";
  fs::copy_file(UnsignedProbeCab(folder), plain);
  fs::path byBuild = ProbeCab(folder);
  // Another publisher, with a certificate of its own.
  fs::path otherKey = scratch / "other.key", otherCert = scratch / "other.pem", byOther = scratch / "other.cab";
  ASSERT_EQ(RunProgram("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-subj",
                                   "/CN=Another publisher", "-addext", "extendedKeyUsage=codeSigning", "-keyout",
                                   otherKey.string(), "-out", otherCert.string()},
                       scratch)
                .status,
            0);
  ASSERT_EQ(RunProgram("osslsigncode", {"sign", "-certs", otherCert.string(), "-key", otherKey.string(), "-in",
                                        plain.string(), "-out", byOther.string()},
                       scratch)
                .status,
            0);
  fs::path changed = scratch / "changed.cab";
  std::string bytes = ReadFile(byBuild);
  bytes[bytes.size() / 2] ^= 0x5A;
  WriteFile(changed, bytes);

  struct Case {
    const char* what;
    fs::path cab;
    std::vector<std::string> answer;
    int status;
    std::string out, err;
  } cases[] = {
      // (First, so that the device's clock has written its minute, as any question's message loop does.)
      {"unsigned, agreed", plain, {"--answer", "yes"}, 0, std::string(kQuestion) + "[yes]\n" + kInstalled, ""},
      {"signed by the build, which the device trusts", byBuild, {}, 0, kInstalled, ""},
      {"unsigned, nobody to ask", plain, {}, 1, std::string(kQuestion) + "[no]\n", kNotInstalled},
      {"another publisher's, declined", byOther, {"--answer", "no"}, 1, std::string(kQuestion) + "[no]\n",
       kNotInstalled},
      {"another publisher's, agreed", byOther, {"--answer", "yes"}, 0,
       std::string(kQuestion) + "[yes]\n" + kInstalled, ""},
      {"changed after it was signed", changed, {"--answer", "yes"}, 1, "",
       "selenodia-install: refused: the signature of changed.cab does not verify: the Cabinet was changed after "
       "it was signed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> before = DeviceContents();
    std::vector<std::string> args = c.answer;
    args.insert(args.end(), {"install", c.cab.string()});
    Result r = Install(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    if (c.status == 0) {
      EXPECT_THAT(Hooks(), ElementsAre(StartsWith("Install_Init "), StartsWith("Install_Exit ")));
      ASSERT_EQ(Install({"remove", "Probe"}).status, 0);
      fs::remove(device.files() / "Temp" / "hooks.log");
    } else {
      EXPECT_EQ(DeviceContents(), before);  // its setup library never ran, nothing was written
    }
  }

  // Trusted from now on: the other publisher's package installs at once.
  Result trusted = Install({"trust", otherCert.string()});
  EXPECT_EQ(trusted.status, 0) << trusted.err;
  EXPECT_EQ(trusted.out, "trusted other.pem: packages it signs install without a question\n");
  Result r = Install({"install", byOther.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kInstalled);
  // What is no certificate is refused in one line, and the store stays.
  const fs::path store = device.files() / "Windows" / "Certificates";
  const std::map<std::string, std::string> storeBefore = Snapshot(store);
  Result bad = Install({"trust", (folder / "notes.txt").string()});
  EXPECT_EQ(bad.status, 1);
  EXPECT_THAT(bad.err, HasSubstr("notes.txt is not a PEM certificate"));
  EXPECT_EQ(bad.ErrLines(), 1);
  EXPECT_EQ(Snapshot(store), storeBefore);
}

/* The installer run with its standard streams on a pseudo-terminal, into
 * which each of `typed` is typed once the installer asks for it: what the
 * terminal showed (line ends as "\n") and the exit status. */
struct TerminalRun {
  int status = -1;
  std::string shown;
};

TerminalRun OnTerminal(const fs::path& device, const fs::path& temp, const std::vector<std::string>& args,
                       const std::vector<std::string>& typed) {
  TerminalRun run;
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  const fs::path terminal = ptsname(master);
  std::vector<std::string> all{SELENODIA_INSTALL};
  all.insert(all.end(), args.begin(), args.end());
  using selenodia::test::Stream;
  selenodia::test::Child child(all, {.device = device,
                                     .unset = {"TMPDIR", "DISPLAY"},
                                     .set = {"TMPDIR=" + temp.string()},
                                     .in = Stream::File(terminal),
                                     .out = Stream::File(terminal),
                                     .err = Stream::File(terminal)});
  // Until the installer ends and the terminal has no other end (EIO).
  size_t next = 0;
  for (;;) {
    auto asked = [&] {
      size_t prompts = 0;
      for (size_t at = run.shown.find("Enter for"); at != std::string::npos; at = run.shown.find("Enter for", at + 1))
        ++prompts;
      return prompts;
    };
    if (next < typed.size() && asked() > next) {
      EXPECT_EQ(write(master, typed[next].data(), typed[next].size()), static_cast<ssize_t>(typed[next].size()));
      ++next;
    }
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20000) != 1) {
      ADD_FAILURE() << "the installer waits for more than was typed; it showed: " << run.shown;
      break;
    }
    char buffer[4096];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    run.shown.append(buffer, static_cast<size_t>(n));
  }
  run.status = child.Wait();
  close(master);
  run.shown.erase(std::remove(run.shown.begin(), run.shown.end(), '\r'), run.shown.end());
  return run;
}

TEST_F(PackageTest, OnATerminalTheQuestionIsAskedThereAndEnterTakesTheDefault) {
  const fs::path cab = UnsignedProbeCab(ProbeFolder());
  const std::string asked =
      "Probe\n"
      "Probeの発行元を確認できません。インストールしますか?\n"
      "  1) yes\n"
      "  2) no (default)\n"
      "answer 1-2, Enter for no: ";
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    int status;
    std::string shows;  // after the question (the terminal echoes what is typed; ^D as nothing)
  } cases[] = {
      {"Enter takes the default", {"\n"}, 1, "\n" + std::string(kQuestion) + "[no]\n" + kNotInstalled},
      {"a number chooses", {"1\n"}, 0, "1\n" + std::string(kQuestion) + "[yes]\n" + kInstalled},
      {"a name, after what is no choice", {"maybe\n", "YES\n"}, 0,
       "maybe\nnot a choice: maybe\nanswer 1-2, Enter for no: YES\n" + std::string(kQuestion) + "[yes]\n" +
           kInstalled},
      {"the end of input takes the default", {"\x04"}, 1,
       "\nno more input: no, the default\n" + std::string(kQuestion) + "[no]\n" + kNotInstalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalRun run = OnTerminal(device.folder(), temp, {"install", cab.string()}, c.typed);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.shown, asked + c.shows);
    if (c.status == 0) {
      ASSERT_EQ(Install({"remove", "Probe"}).status, 0);
    }
  }
  // --answer wins: nothing is asked on the terminal.
  TerminalRun scripted = OnTerminal(device.folder(), temp, {"--answer", "yes", "install", cab.string()}, {});
  EXPECT_EQ(scripted.status, 0);
  EXPECT_EQ(scripted.shown, std::string(kQuestion) + "[yes]\n" + kInstalled);
}

TEST_F(PackageTest, ASetupLibrarysQuestionIsShownWithItsControlCharactersEscaped) {
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Ask", u"Go on?\nReally\x1b[2J");
  const fs::path cab = ProbeCab(ProbeFolder());  // trusted: the library's is the only question
  TerminalRun run = OnTerminal(device.folder(), temp, {"install", cab.string()}, {"2\n"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.shown,
            "Probe\\tsetup\n"
            "Go on?\\nReally\\x1b[2J\n"
            "  1) ok (default)\n"
            "  2) cancel\n"
            "answer 1-2, Enter for ok: 2\n"
            "Probe\\tsetup: Go on?\\nReally\\x1b[2J [cancel]\n"
            "selenodia-install: the setup library cancelled the installation\n");
  // Not on a terminal and not answered: the default, printed the same way.
  Result r = Install({"install", cab.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Probe\\tsetup: Go on?\\nReally\\x1b[2J [ok]\n" + std::string(kInstalled));
}

TEST_F(PackageTest, WithADeviceWindowOpenTheQuestionsAreAnsweredThere) {
  // The Today screen runs a script that answers the installer's questions
  // as a person at the device window would: the installer itself has no
  // --answer and no terminal, so on its own it would decline.
  std::string error;
  ASSERT_TRUE(selenodia::programs::Register(u"\\Windows\\selenodia-install.exe", SELENODIA_INSTALL, &error)) << error;
  fs::copy_file(UnsignedProbeCab(ProbeFolder()), device.files() / "Temp" / "probe.cab");
  SetString(HKEY_LOCAL_MACHINE, u"Software\\Test", u"Ask", u"Go on?");
  const fs::path script = scratch / "window.script";
  WriteFile(script,
            "answer yes\n"
            "answer cancel\n"
            "run \\Windows\\selenodia-install.exe \"install \\Temp\\probe.cab\" 1\n");
  Result r = RunProgram(SELENODIA_TODAY, {"--script", script.string()}, device.folder(), temp);
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_THAT(r.out, HasSubstr(std::string(kQuestion) + "[yes]\nProbe\\tsetup: Go on? [cancel]\n"));
  EXPECT_THAT(r.err, HasSubstr("the setup library cancelled the installation"));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Probe"));
}

TEST_F(PackageTest, TheQuestionOnTheDeviceScreen) {
  // This process is the device window: a Today screen that serves the
  // desktop, and the installer's question about the package folder
  // (unsigned, as folders are) is drawn on its screen, where it is captured.
  selenodia::today::Host host;
  ASSERT_TRUE(host.Start(nullptr));
  ASSERT_TRUE(host.Settle());
  std::string error;
  ASSERT_TRUE(selenodia::programs::Register(u"\\Windows\\selenodia-install.exe", SELENODIA_INSTALL, &error)) << error;
  ASSERT_TRUE(selenodia::desktop::Serve(&error)) << error;
  const fs::path shot = scratch / "question.png";
  selenodia::automation::OnModalShown([&](HWND) { EXPECT_TRUE(selenodia::automation::Screenshot(shot, &error)); });
  SHELLEXECUTEINFO info{};
  info.cbSize = sizeof info;
  info.lpFile = u"\\Windows\\selenodia-install.exe";
  // Started by the device, the installer takes a package on the device.
  fs::copy(SELENODIA_PACKAGES, device.files() / "Temp" / "package", fs::copy_options::recursive);
  info.lpParameters = u"install \\Temp\\package";
  ASSERT_TRUE(ShellExecuteEx(&info));
  selenodia::automation::PumpUntil([] { return selenodia::automation::Starts().back().ended; });
  selenodia::automation::OnModalShown(nullptr);
  selenodia::desktop::StopServing();
  host.Stop();
  std::vector<selenodia::automation::MessageBoxRecord> boxes = selenodia::automation::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(selenodia::text::Utf8(boxes[0].text), "Selenodiaの発行元を確認できません。インストールしますか?");
  EXPECT_EQ(boxes[0].answer, IDNO);  // its default, nobody being at this screen
  EXPECT_EQ(selenodia::automation::Starts().back().exitStatus, 1);
  ASSERT_TRUE(fs::exists(shot));
  if (std::getenv("SELENODIA_UPDATE_REFERENCE"))
    fs::copy_file(shot, fs::path(SELENODIA_SCREENSHOTS) / "question.png", fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace installtest
