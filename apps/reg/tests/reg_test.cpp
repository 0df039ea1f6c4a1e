// selenodia-reg run as its own process on a test device: its commands, its
// output, its one-line errors, and the notifications its writes cause in
// another process.

#include <gtest/gtest.h>
#include <regext.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "registry/registry.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace {

using selenodia::text::Utf16;

using Result = selenodia::test::Output;

// Binary mode hands back the exact bytes, which the export checks need for the two leading bytes
// and the line ends. A file that cannot be opened gives an empty string, not a failure.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// GoogleTest builds a new fixture for each test, so each starts on its own device. Tests reach its
// registry two ways: through the child process started by Run, and through Reg calls made in this
// process.
class Reg : public ::testing::Test {
 protected:
  // Runs selenodia-reg with `args` on this test's device.
  Result Run(std::vector<std::string> args) {
    // The program and its device go in front of whatever the test passes, so an empty `args` still
    // starts the program, just without a command. `args` is a copy, which leaves the callers'
    // tables unchanged.
    args.insert(args.begin(), {SELENODIA_REG, "--device", device.folder().string()});
    return selenodia::test::RunProgram(args, {.unset = {"SELENODIA_DEVICE"}});
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    auto path = device.folder() / name;
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file closed before a child process reads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  selenodia::test::TempDevice device;
};

// Each case is checked twice: as the program prints it, and as raw type and bytes read in this
// process. A mistake made alike in writing and printing would still show in the bytes.
TEST_F(Reg, SetThenQueryEveryType) {
  struct Case {
    const char* type;
    const char* data;
    const char* printed;
    DWORD storedType;
    // Raw little-endian bytes with the terminators counted: `%x%` is 3 units and a zero, so 8
    // bytes, and -52428800 wraps to 0xfce00000, stored as 00 00 e0 fc. Data with zero bytes needs
    // an explicit length, or the string would end at the first zero.
    std::string storedBytes;
  } cases[] = {
      {"REG_SZ", "\\Windows\\clock.exe", "REG_SZ\t\\Windows\\clock.exe", REG_SZ,
       std::string(reinterpret_cast<const char*>(u"\\Windows\\clock.exe"), 38)},
      {"sz", "\xE6\x99\x82", "REG_SZ\t\xE6\x99\x82", REG_SZ, std::string("\x42\x66\0\0", 4)},
      {"REG_EXPAND_SZ", "%x%", "REG_EXPAND_SZ\t%x%", REG_EXPAND_SZ,
       std::string(reinterpret_cast<const char*>(u"%x%"), 8)},
      {"REG_MULTI_SZ", "a\\0bc", "REG_MULTI_SZ\ta\\0bc", REG_MULTI_SZ,
       std::string(reinterpret_cast<const char*>(u"a\0bc\0"), 12)},
      {"REG_DWORD", "42", "REG_DWORD\t0x0000002a (42)", REG_DWORD, std::string("\x2a\0\0\0", 4)},
      {"dword", "0xFFFFFFFF", "REG_DWORD\t0xffffffff (4294967295)", REG_DWORD, "\xff\xff\xff\xff"},
      {"REG_DWORD", "-52428800", "REG_DWORD\t0xfce00000 (4242538496)", REG_DWORD, std::string("\0\0\xe0\xfc", 4)},
      {"REG_BINARY", "01,ab,FF", "REG_BINARY\t01 ab ff", REG_BINARY, "\x01\xab\xff"},
      {"binary", "", "REG_BINARY\t", REG_BINARY, ""},
      {"REG_NONE", "00", "REG_NONE\t00", REG_NONE, std::string(1, '\0')},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "V" + std::to_string(n++);
    SCOPED_TRACE(name);
    Result set = Run({"set", "HKCU\\Software\\Kestu\\Selenodia", name, c.type, c.data});
    ASSERT_EQ(set.status, 0) << set.err;
    // Written under HKCU but read under HKEY_CURRENT_USER, so both spellings must lead to the same
    // key.
    Result q = Run({"query", "HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia", name});
    EXPECT_EQ(q.status, 0);
    EXPECT_EQ(q.out, name + "\t" + c.printed + "\n");

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia", 0, 0, &key), ERROR_SUCCESS);
    BYTE data[64];
    // `size` goes in as the buffer's capacity, 64, and comes back as the number of bytes stored.
    // The longest case takes 38, so a longer one may need a larger buffer.
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(RegQueryValueExW(key, Utf16(name).c_str(), nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.storedType);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), c.storedBytes);
    RegCloseKey(key);
  }
  // The key's values in one listing, the default value by its display name.
  ASSERT_EQ(Run({"set", "HKCU\\Software\\T", "", "REG_SZ", "d"}).status, 0);
  ASSERT_EQ(Run({"set", "HKCU\\Software\\T", "b", "REG_DWORD", "1"}).status, 0);
  EXPECT_EQ(Run({"query", "HKCU\\Software\\T"}).out, "(Default)\tREG_SZ\td\nb\tREG_DWORD\t0x00000001 (1)\n");
}

TEST_F(Reg, ListAndDelete) {
  ASSERT_EQ(Run({"set", "HKLM\\Software\\X\\Beta", "v", "REG_DWORD", "1"}).status, 0);
  ASSERT_EQ(Run({"set", "HKLM\\Software\\X\\alpha\\deep", "v", "REG_DWORD", "1"}).status, 0);
  // Beta was made first and a plain byte order would also put it first, so this expects sorting
  // without regard to case. `deep` is absent because the listing stops at direct subkeys.
  EXPECT_EQ(Run({"list", "HKLM\\Software\\X"}).out, "alpha\nBeta\n");

  // The value was set as `v`: names match in either case, while the error below repeats the
  // spelling typed.
  EXPECT_EQ(Run({"delete", "HKLM\\Software\\X\\Beta", "V"}).status, 0);
  Result again = Run({"delete", "HKLM\\Software\\X\\Beta", "V"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "selenodia-reg: no such value: V in HKLM\\Software\\X\\Beta\n");

  // `alpha\deep` is still under X, so the key has to go together with its subkeys.
  EXPECT_EQ(Run({"delete-key", "HKLM\\Software\\X"}).status, 0);
  HKEY probe = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\X", 0, 0, &probe), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Run({"delete-key", "HKLM\\Software\\X"}).status, 1);
}

TEST_F(Reg, ExportAndImportFiles) {
  ASSERT_EQ(Run({"set", "HKCU\\Software\\Kestu\\Selenodia", "MoonActionID", "REG_DWORD", "1"}).status, 0);
  std::string file = (device.folder() / "out.reg").string();
  ASSERT_EQ(Run({"export", file, "HKCU\\Software\\Kestu"}).status, 0);
  std::string exported = Slurp(file);
  ASSERT_GE(exported.size(), 2u);
  // FF FE is the byte order mark of little-endian UTF-16. The comparison with standard output
  // below includes it.
  EXPECT_EQ(exported.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Run({"export", "-", "HKCU\\Software\\Kestu"}).out, exported);

  // With the key gone, the value queried after the import can have come only from the file.
  ASSERT_EQ(Run({"delete-key", "HKCU\\Software\\Kestu"}).status, 0);
  ASSERT_EQ(Run({"import", file}).status, 0);
  EXPECT_EQ(Run({"query", "HKCU\\Software\\Kestu\\Selenodia", "MoonActionID"}).out,
            "MoonActionID\tREG_DWORD\t0x00000001 (1)\n");

  // This file has no byte order mark and ends its lines with a bare newline, unlike the UTF-16
  // export above; its six data bytes are two characters.
  std::string utf8 = WriteFile("in.reg",
                               "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia]\n"
                               "\"ActionName\"=\"\xE6\x99\x82\xE8\xA8\x88\"\n");
  ASSERT_EQ(Run({"import", utf8}).status, 0);
  EXPECT_EQ(Run({"query", "HKCU\\Software\\Kestu\\Selenodia", "ActionName"}).out,
            "ActionName\tREG_SZ\t\xE6\x99\x82\xE8\xA8\x88\n");

  // A file with a bad line changes nothing, and says where it went wrong.
  std::string bad = WriteFile("bad.reg",
                              "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\Software\\Kestu\\Selenodia]\n"
                              "\"MoonActionID\"=dword:00000002\n"
                              "\"Broken\"=dword:xyz\n");
  Result r = Run({"import", bad});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "selenodia-reg: " + bad + ": line 5: a dword must be written dword: and up to 8 hex digits\n");
  EXPECT_EQ(Run({"query", "HKCU\\Software\\Kestu\\Selenodia", "MoonActionID"}).out,
            "MoonActionID\tREG_DWORD\t0x00000001 (1)\n");
}

// Started by the device (SELENODIA_PROGRAM set, as the shell sets it), the
// file of an import or export is a device path: a host path is refused.
TEST_F(Reg, StartedByTheDeviceItsFilesAreDeviceFiles) {
  // Passes the same arguments as Run; the added variable alone makes the program treat its file
  // arguments as device paths.
  auto asDevice = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {SELENODIA_REG, "--device", device.folder().string()});
    return selenodia::test::RunProgram(
        args, {.unset = {"SELENODIA_DEVICE"}, .set = {"SELENODIA_PROGRAM=\\Windows\\selenodia-reg.exe"}});
  };
  ASSERT_EQ(Run({"set", "HKLM\\Software\\T", "V", "REG_DWORD", "7"}).status, 0);
  const std::string host = WriteFile("host.reg", "Windows Registry Editor Version 5.00\r\n");
  for (const char* command : {"export", "import"}) {
    SCOPED_TRACE(command);
    Result r = asDevice({command, host});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "selenodia-reg: not a device path: " + host + "\n");
  }
  // The refused export must leave the host file as it was, not truncate it before looking at the
  // path.
  EXPECT_EQ(Slurp(host), "Windows Registry Editor Version 5.00\r\n");
  Result r = asDevice({"export", "\\Temp\\t.reg", "HKLM\\Software\\T"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The device path `\Temp\t.reg` lands under the device's files folder. V in UTF-16 is 56 00, and
  // the length 2 keeps that zero byte in the text searched for.
  EXPECT_NE(Slurp(device.files() / "Temp" / "t.reg").find(std::string("V\0", 2)), std::string::npos);
  EXPECT_EQ(asDevice({"import", "Temp/t.reg"}).status, 0);
}

// Status 2 means the command line itself is wrong; status 1 means a well-formed command failed on
// the registry or a file. 4294967296 gets 2, being one more than a DWORD holds.
TEST_F(Reg, BadArgumentsGiveOneLineAndAnExitCode) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* starts;
  } cases[] = {
      {{}, 2, "no command given"},
      {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
      {{"query"}, 2, "query needs KEY [NAME]"},
      {{"set", "HKCU\\X", "n", "REG_SZ"}, 2, "set needs KEY NAME TYPE DATA"},
      {{"set", "HKCU\\X", "n", "REG_QWORD", "1"}, 2, "unknown type 'REG_QWORD'"},
      {{"set", "HKCU\\X", "n", "REG_DWORD", "12x"}, 2, "bad DWORD '12x'"},
      {{"set", "HKCU\\X", "n", "REG_DWORD", "4294967296"}, 2, "bad DWORD"},
      {{"set", "HKCU\\X", "n", "REG_BINARY", "0g"}, 2, "bad hex bytes '0g'"},
      {{"set", "HKCU\\X", "n", "REG_BINARY", "012"}, 2, "bad hex bytes"},
      {{"set", "HKEY_USERS\\X", "n", "REG_SZ", "a"}, 2, "bad key 'HKEY_USERS\\X'"},
      {{"set", "HKCU\\\\X", "n", "REG_SZ", "a"}, 1, "cannot open HKCU\\\\X: bad key path"},
      {{"query", "HKLM\\Nothing"}, 1, "no such key: HKLM\\Nothing"},
      {{"query", "HKLM\\System\\State\\DateTime", "Missing"}, 1, "no such value: Missing"},
      {{"list", "HKLM\\Nothing"}, 1, "no such key: HKLM\\Nothing"},
      {{"delete-key", "HKLM"}, 2, "a root key cannot be deleted"},
      {{"export", "/nonexistent/dir/x.reg", "HKLM"}, 1, "cannot write /nonexistent/dir/x.reg"},
      {{"export", "-", "HKLM\\Nothing"}, 1, "no such key: HKLM\\Nothing"},
      {{"import", "/nonexistent.reg"}, 1, "cannot read /nonexistent.reg"},
      {{"query", "HKLM", "--device"}, 2, "--device needs a value"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // `starts` may leave out the rest of the message.
    EXPECT_EQ(r.err.rfind(std::string("selenodia-reg: ") + c.starts, 0), 0u) << r.err;
    // The first newline must be the last character. An empty `err` would pass too, since npos
    // equals 0 - 1, so the prefix check above is what rules it out.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "exactly one line";
    EXPECT_TRUE(r.out.empty());
  }
  Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: selenodia-reg"), std::string::npos);
}

struct Posted {
  HWND window;
  UINT msg;
};
/* The registry's watch thread may deliver too, so the record is locked. */
std::mutex postedMutex;
// Read and written only under `postedMutex`. It stands outside the test because Record has no
// argument through which to receive it.
std::vector<Posted> posted;
void Record(HWND w, UINT m, WPARAM, LPARAM) {
  std::lock_guard<std::mutex> lock(postedMutex);
  posted.push_back({w, m});
}
std::vector<Posted> TakePosted() {
  std::lock_guard<std::mutex> lock(postedMutex);
  // Taking and emptying happen under one lock, so a message arriving meanwhile is kept for the
  // next call, not lost.
  return std::exchange(posted, {});
}

TEST_F(Reg, ItsWritesNotifyAnotherProcessOncePerChange) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", 0, 0, &key), ERROR_SUCCESS);
  HREGNOTIFY n = nullptr;
  // A made-up handle: Record merely stores it, and the test compares its value.
  HWND window = reinterpret_cast<HWND>(0x500);
  ASSERT_EQ(RegistryNotifyWindow(key, u"", u"Time", window, 1024, 0, nullptr, &n), S_OK);
  TakePosted();
  selenodia::registry::SetNotificationPoster(Record);

  struct Step {
    std::vector<std::string> args;
    // Messages expected from the step: none for writing the same bytes again or for another value,
    // one for new bytes under `TIME`, since case is ignored, and one for the deletion. The steps
    // build on each other, so their order matters.
    size_t messages;
  } steps[] = {
      {{"set", "HKLM\\System\\State\\DateTime", "Time", "REG_BINARY", "0102"}, 1},
      {{"set", "HKLM\\System\\State\\DateTime", "Time", "REG_BINARY", "0102"}, 0},
      {{"set", "HKLM\\System\\State\\DateTime", "Other", "REG_BINARY", "0102"}, 0},
      {{"set", "HKLM\\System\\State\\DateTime", "TIME", "REG_BINARY", "0103"}, 1},
      {{"delete", "HKLM\\System\\State\\DateTime", "Time"}, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args[0] + " " + s.args.back());
    ASSERT_EQ(Run(s.args).status, 0);
    selenodia::registry::PollForChanges();
    // The second poll must add nothing, which is how the count below catches a change reported
    // twice.
    selenodia::registry::PollForChanges();
    std::vector<Posted> got = TakePosted();
    // A wrong count ends the test here, before `got[0]` is read from what may be an empty list.
    ASSERT_EQ(got.size(), s.messages);
    if (s.messages) {
      EXPECT_EQ(got[0].window, window);
      EXPECT_EQ(got[0].msg, 1024u);
    }
  }
  // The poster is process-wide, so it is taken out before the notification and key are closed, and
  // later tests do not record into `posted`.
  selenodia::registry::SetNotificationPoster(nullptr);
  RegistryCloseNotification(n);
  RegCloseKey(key);
}

}  // namespace
