// selenodia-install run as a program on a temporary device: install,
// reinstall, remove, bad arguments, and failures that must leave the
// device as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace {

namespace fs = std::filesystem;

using Outcome = selenodia::test::Output;

/* Runs selenodia-install with `args` on `device`; its exit status and
 * stderr. The test's packages are unsigned folders: an installation
 * agrees to their publisher. */
Outcome Install(const fs::path& device, const std::vector<std::string>& args) {
  // The device is passed as an option ahead of the command, and stdout is discarded, so the tests
  // here judge a run by its exit status, its stderr and what it left on the device.
  std::vector<std::string> all = {SELENODIA_INSTALL, "--device", device.string()};
  // The answer is added only when the first argument is the command itself. A case that brings its
  // own "--answer" first, such as {"--answer", "maybe", "remove", "Selenodia"}, reaches the
  // program unchanged.
  if (!args.empty() && args[0] == "install") all.insert(all.end(), {"--answer", "yes"});
  all.insert(all.end(), args.begin(), args.end());
  return selenodia::test::RunProgram(all, {.out = selenodia::test::Stream::kNull});
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& p, const std::string& bytes) {
  // Makes the parent folders first, so a test can write into a folder that does not exist yet; an
  // existing file is replaced whole.
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

/* Every file of a folder with its bytes (names starting with '.' too). */
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // With the error code, a folder that does not exist gives an empty map instead of an exception.
  // Only the top level is listed: a subfolder shows as "<folder>", whatever it holds.
  for (const auto& e : fs::directory_iterator(folder, ec))
    out[e.path().filename().string()] = e.is_regular_file() ? Read(e.path()) : "<folder>";
  return out;
}

/* The Today item key's values as "name=value" (DWORDs in decimal). */
std::vector<std::string> ItemKey() {
  std::vector<std::string> out;
  HKEY key = nullptr;
  // A missing key gives an empty list, which is how a test sees that the removal took the key
  // away.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today\\Items\\Selenodia", 0, 0, &key) != ERROR_SUCCESS)
    return out;
  for (DWORD i = 0;; ++i) {
    WCHAR name[64];
    BYTE data[600];
    // Both sizes are set again on each turn because RegEnumValueW overwrites them with the lengths
    // it found; the name's counts characters, the data's bytes.
    DWORD length = 64, type = 0, size = sizeof data;
    if (RegEnumValueW(key, i, name, &length, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    std::string v = type == REG_DWORD ? std::to_string(*reinterpret_cast<DWORD*>(data))
                                      : selenodia::text::Utf8(reinterpret_cast<const char16_t*>(data));
    out.push_back(selenodia::text::Utf8(name) + "=" + v);
  }
  RegCloseKey(key);
  return out;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own device and a
// package at "v1". The version text in each file lets a test tell from the bytes which package a
// file came from.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package = device.folder() / "package";
    Write(package / "Selenodia.dll", "item v1");
    Write(package / "SelenodiaConfig.dll", "config v1");
    Write(package / "Default.skn", "; skin v1\r\n");
    Write(package / "Zed.bmp", "BM v1");
  }

  fs::path Installed() const { return device.files() / "Program Files" / "Selenodia"; }

  selenodia::test::TempDevice device;
  fs::path package;
};

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

TEST_F(InstallTest, InstallReinstallAndRemove) {
  Outcome r = Install(device.folder(), {"install", package.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Equal maps mean the same names and the same bytes, so a file left out, added or altered by the
  // installer fails here.
  EXPECT_EQ(Contents(Installed()), Contents(package));
  EXPECT_THAT(ItemKey(), UnorderedElementsAre("DLL=\\Program Files\\Selenodia\\Selenodia.dll", "Enabled=1",
                                              "Type=4", "Options=1"));

  // A newer package: one file changed, one gone, one new.
  Write(package / "Selenodia.dll", "item v2");
  fs::remove(package / "Zed.bmp");
  Write(package / "DefMoon.bmp", "BM moon");
  r = Install(device.folder(), {"install", package.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // This also proves that Zed.bmp, which the newer package lacks, went from the installed folder,
  // and that DefMoon.bmp came.
  EXPECT_EQ(Contents(Installed()), Contents(package));
  EXPECT_EQ(ItemKey().size(), 4u);

  // A file the user put there is not the package's: it stays at removal.
  Write(Installed() / "Mine.skn", "mine");
  r = Install(device.folder(), {"remove", "Selenodia"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(Contents(Installed()), ElementsAre(std::pair<const std::string, std::string>("Mine.skn", "mine")));
  EXPECT_TRUE(ItemKey().empty());
  // Without this the folder could not be gone at the end of the test, since a removal leaves the
  // user's file, and the folder with it.
  fs::remove(Installed() / "Mine.skn");

  // Removing what is not there fails with one line.
  r = Install(device.folder(), {"remove", "Selenodia"});
  // Status 1 is a run that failed; bad arguments end with 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

  // Installing again after a removal works from scratch.
  r = Install(device.folder(), {"install", package.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Contents(Installed()), Contents(package));
  r = Install(device.folder(), {"remove", "Selenodia"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(Installed()));
}

TEST_F(InstallTest, AFailedInstallLeavesTheEarlierOneAsItWas) {
  ASSERT_EQ(Install(device.folder(), {"install", package.string()}).status, 0);
  std::map<std::string, std::string> before = Contents(Installed());
  std::vector<std::string> key = ItemKey();
  // The package now differs from what is installed, so a file that was swapped in and not put back
  // would show as "v2".
  Write(package / "Selenodia.dll", "item v2");
  Write(package / "Default.skn", "; skin v2\r\n");

  // The cases run in order on one device and one package, and the second starts by deleting the
  // broken link the first one made.
  struct Case {
    const char* what;
    void (*spoil)(const fs::path& package, const fs::path& installed);
  } cases[] = {
      // A package file that cannot be read: nothing is copied.
      {"unreadable file", [](const fs::path& p, const fs::path&) { fs::create_symlink(p / "missing", p / "Broken.bmp"); }},
      // A folder where the last file goes: the earlier files were already
      // swapped in, and go back.
      {"folder in the way", [](const fs::path& p, const fs::path& i) {
         fs::remove(p / "Broken.bmp");
         // The file has to go first: create_directories fails where a regular file has the name.
         fs::remove(i / "Zed.bmp");
         fs::create_directories(i / "Zed.bmp");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil(package, Installed());
    // Taken after the spoiling, so the folder put in the way counts as part of the state the
    // failed run must preserve.
    std::map<std::string, std::string> expected = Contents(Installed());
    Outcome r = Install(device.folder(), {"install", package.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Contents(Installed()), expected);  // no temporary file is left either
    EXPECT_EQ(ItemKey(), key);
    // Compared with the state before the loop, so the check does not depend on the snapshot taken
    // for this case.
    EXPECT_EQ(Contents(Installed())["Selenodia.dll"], before["Selenodia.dll"]);
  }
}

TEST_F(InstallTest, ADamagedJournalIsSetAsideAndTheRunGoesOn) {
  ASSERT_EQ(Install(device.folder(), {"install", package.string()}).status, 0);
  const std::map<std::string, std::string> installed = Contents(Installed());
  const fs::path journal = device.files() / "Windows" / "AppMgr" / "Selenodia.journal";
  const std::string damaged = "txn 0123\nkind install\nfile 0 Program Files/Selenodia/Selenodia.dll\n";
  // The order matters: the removal needs the application that the install turn leaves in place.
  for (const char* command : {"install", "remove"}) {
    SCOPED_TRACE(command);
    // Written anew on each turn, because the run before moved the journal away.
    Write(journal, damaged);
    Outcome r = Install(device.folder(), {command, std::string(command) == "install" ? package.string() : "Selenodia"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "selenodia-install: the journal of an interrupted run of Selenodia is damaged: set aside as "
              "\\Windows\\AppMgr\\Selenodia.journal.bad, nothing done with it\n");
    EXPECT_FALSE(fs::exists(journal));
    // The bytes set aside must be the damaged ones, unchanged.
    EXPECT_EQ(Read(device.files() / "Windows" / "AppMgr" / "Selenodia.journal.bad"), damaged);
    if (std::string(command) == "install") {
      EXPECT_EQ(Contents(Installed()), installed);  // reinstalled, not undone
    }
  }
  EXPECT_FALSE(fs::exists(Installed()));
}

TEST_F(InstallTest, BadArgumentsExitTwoWithOneLine) {
  fs::path empty = device.folder() / "empty";
  fs::create_directories(empty);
  // The first two words decide little here: several cases are a valid command with one argument
  // too many or too few, so the count of arguments is tested as well as their content.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"install"},
      {"install", package.string(), "extra"},
      {"install", (device.folder() / "nowhere").string()},
      {"install", empty.string()},  // no Selenodia.dll
      {"remove"},
      {"remove", "Selenodia", "extra"},
      {"--answer", "maybe", "remove", "Selenodia"},
      {"list", "extra"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "" : args[0] + (args.size() > 1 ? " " + args[1] : ""));
    Outcome r = Install(device.folder(), args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // Matters most for the case with a good package and an "extra" argument: the run must stop
    // before it installs anything.
    EXPECT_FALSE(fs::exists(Installed()));
  }
}

}  // namespace
