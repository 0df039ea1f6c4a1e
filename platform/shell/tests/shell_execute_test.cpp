// Starting programs: the record's layout, what stands in for a device
// program (a registered host program, the built-in clock, nothing), the
// arguments a host program receives, documents and web addresses through
// the associations, refused paths and the record of every start.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/programs.h"
#include "selenodia/screen.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace {

namespace automation = selenodia::automation;
namespace programs = selenodia::programs;
namespace fs = std::filesystem;
using automation::StartOutcome;

// The blanks in the folder and file path matter: the path must survive as one name through
// registration, start and record. No test creates a file there; registering the name is enough.
const char16_t kProbeDevicePath[] = u"\\Program Files\\Probe Tool\\probe.exe";

// Gives each test a device folder, a fixed clock and empty records. device_ is a member, so it
// exists before SetUp stores a setting and outlives TearDown. Tests go through Run, which keeps
// the error and hInstApp of the latest call for checking.
class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The time starts exactly on a minute, which the clock test counts from when it advances the
    // clock by seconds.
    selenodia::clock::SetFixed(std::string_view("2010-01-01T12:34:00Z"));
    selenodia::device::SetSetting("tz", "UTC");
    // The records are not part of the fixture, so starts made by an earlier test could otherwise
    // be counted here.
    automation::ClearRecords();
  }
  void TearDown() override {
    // Comes first because a running probe still writes into the device's folder.
    automation::WaitForStartedPrograms();
    // The windows are found through the start records, so this must happen before ClearRecords. A
    // window the test has closed itself is still listed, hence the IsWindow check.
    for (HWND h : OpenWindows())
      if (IsWindow(h)) DestroyWindow(h);
    automation::PumpUntilIdle();
    automation::ClearRecords();
  }
  // Lists windows from the current records, open or not; after ClearRecords the earlier ones are
  // no longer found.
  std::vector<HWND> OpenWindows() const {
    std::vector<HWND> out;
    for (const auto& s : automation::Starts())
      if (s.window) out.push_back(s.window);
    return out;
  }

  // ShellExecuteEx as the item calls it: record of the device's size, no
  // mask, no window, no verb, SW_SHOWNORMAL.
  BOOL Run(const char16_t* file, const char16_t* params, ULONG mask = 0, const char16_t* verb = nullptr) {
    // Zeroing leaves the window, directory and hInstApp empty, so an hInstApp seen afterwards was
    // set by the call.
    SHELLEXECUTEINFO info{};
    info.cbSize = SHELLEXECUTEINFO_DEVICE_SIZE;
    info.fMask = mask;
    info.lpVerb = verb;
    info.lpFile = file;
    info.lpParameters = params;
    info.nShow = SW_SHOWNORMAL;
    BOOL ok = ShellExecuteEx(&info);
    // Read straight after the call, before another call can replace it.
    lastError_ = GetLastError();
    // Kept as a number because it carries a code rather than a usable handle: above 32 means
    // started, the SE_ERR_ values mean failure.
    hInstApp_ = reinterpret_cast<uintptr_t>(info.hInstApp);
    return ok;
  }

  // An empty record stands in when nothing was recorded, so a check fails with a message instead
  // of reading the back of an empty vector.
  automation::StartRecord LastStart() const {
    std::vector<automation::StartRecord> s = automation::Starts();
    return s.empty() ? automation::StartRecord{} : s.back();
  }

  // What the probe wrote: the count of descriptors it inherited, then its
  // arguments. Empty when it did not run.
  std::vector<std::string> ProbeOutput() const {
    // Binary mode keeps NUL bytes and line breaks as written. A missing file reads as no bytes and
    // so gives an empty list.
    std::ifstream in(device_.folder() / "probe.out", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      // A NUL ends an entry instead of separating two, so empty arguments are kept: the bytes 0,
      // NUL, a, NUL, NUL give "0", "a" and "". Bytes after the last NUL are ignored.
      if (bytes[i] == '\0') {
        out.push_back(bytes.substr(start, i - start));
        start = i + 1;
      }
    }
    return out;
  }

  // A failed assertion here returns from this helper only; the test is marked failed but carries
  // on.
  void RegisterProbe(const char16_t* devicePath = kProbeDevicePath) {
    std::string error;
    ASSERT_TRUE(programs::Register(devicePath, SHELL_ARGV_PROBE, &error)) << error;
  }

  selenodia::test::TempDevice device_;
  DWORD lastError_ = 0;
  uintptr_t hInstApp_ = 0;
};

// Uses no fixture because it looks at the type alone and starts nothing.
TEST(ShellExecuteInfo, FieldsInTheDevicesOrder) {
  // The device's record is fifteen 4-byte fields; here pointers and handles
  // have the host's width but the order is the same.
  std::vector<size_t> offsets = {
      offsetof(SHELLEXECUTEINFO, cbSize),       offsetof(SHELLEXECUTEINFO, fMask),
      offsetof(SHELLEXECUTEINFO, hwnd),         offsetof(SHELLEXECUTEINFO, lpVerb),
      offsetof(SHELLEXECUTEINFO, lpFile),       offsetof(SHELLEXECUTEINFO, lpParameters),
      offsetof(SHELLEXECUTEINFO, lpDirectory),  offsetof(SHELLEXECUTEINFO, nShow),
      offsetof(SHELLEXECUTEINFO, hInstApp),     offsetof(SHELLEXECUTEINFO, lpIDList),
      offsetof(SHELLEXECUTEINFO, lpClass),      offsetof(SHELLEXECUTEINFO, hkeyClass),
      offsetof(SHELLEXECUTEINFO, dwHotKey),     offsetof(SHELLEXECUTEINFO, hIcon),
      offsetof(SHELLEXECUTEINFO, hProcess)};
  // Fifteen fields of 4 bytes make the 60 that callers pass as cbSize, whatever sizeof gives on
  // the host.
  EXPECT_EQ(offsets.size() * 4, static_cast<size_t>(SHELLEXECUTEINFO_DEVICE_SIZE));
  EXPECT_EQ(offsets[0], 0u);
  EXPECT_EQ(offsets[1], 4u);
  // Two 4-byte fields come before the window handle, so it lies at 8 whether handles take 4 or 8
  // bytes.
  EXPECT_EQ(offsets[2], 8u);
  // Later offsets depend on pointer width and padding, so only their order is checked; two swapped
  // fields would fail.
  for (size_t i = 1; i < offsets.size(); ++i) EXPECT_LT(offsets[i - 1], offsets[i]) << "field " << i;
  // sizeof does not evaluate its operand, so the null pointer is not followed.
  EXPECT_EQ(sizeof(((SHELLEXECUTEINFO*)nullptr)->cbSize), 4u);
  EXPECT_EQ(sizeof(((SHELLEXECUTEINFO*)nullptr)->fMask), 4u);
  EXPECT_EQ(sizeof(((SHELLEXECUTEINFO*)nullptr)->nShow), 4u);
  EXPECT_EQ(sizeof(((SHELLEXECUTEINFO*)nullptr)->dwHotKey), 4u);
}

TEST_F(ShellExecuteTest, MalformedRequestsAreRefusedUnrecorded) {
  struct Case {
    const char* what;
    DWORD size;
    ULONG mask;
    const char16_t* file;
  };
  // The first four cases name the clock, which would otherwise start, so the size or mask must be
  // what refuses them. Size 56 is one 4-byte field short of 60.
  const Case cases[] = {
      {"size 0", 0, 0, u"\\Windows\\clock.exe"},
      {"size 56", 56, 0, u"\\Windows\\clock.exe"},
      {"a process handle asked for", SHELLEXECUTEINFO_DEVICE_SIZE, SEE_MASK_NOCLOSEPROCESS, u"\\Windows\\clock.exe"},
      {"a class key", SHELLEXECUTEINFO_DEVICE_SIZE, SEE_MASK_CLASSNAME, u"\\Windows\\clock.exe"},
      {"no file", SHELLEXECUTEINFO_DEVICE_SIZE, 0, nullptr},
      {"an empty file", SHELLEXECUTEINFO_DEVICE_SIZE, 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SHELLEXECUTEINFO info{};
    info.cbSize = c.size;
    info.fMask = c.mask;
    info.lpFile = c.file;
    // Cleared each time, or the error left by the previous case would satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(ShellExecuteEx(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SetLastError(0);
  EXPECT_FALSE(ShellExecuteEx(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A malformed request is turned away before anything is recorded, shown or opened, unlike the
  // refused paths tested below, which leave a record and a box.
  EXPECT_TRUE(automation::Starts().empty());
  EXPECT_TRUE(automation::MessageBoxes().empty());
  EXPECT_TRUE(OpenWindows().empty());
}

// Every parameter string reaches the host program as exactly these
// arguments, started without a shell: nothing in them runs anything.
TEST_F(ShellExecuteTest, ParametersReachTheHostProgramAsExactlyTheseArguments) {
  RegisterProbe();
  // The device program a host program stands in for is its own, whatever
  // the starting process was started as.
  setenv("SELENODIA_PROGRAM", "\\Windows\\starter.exe", 1);
  // Several parameter strings contain a command that would create this file. It appears only if
  // something interprets them, so its absence at the end covers every case.
  const std::string marker = (device_.folder() / "marker").string();
  struct Case {
    std::u16string file;
    std::u16string params;
    std::vector<std::string> args;
  };
  const std::u16string probe = kProbeDevicePath;
  const std::u16string m = selenodia::text::Utf16(marker);
  // The expected lists follow the rules of SplitCommandLine. In the case with \\server\share, the
  // two backslashes before the closing quote become one and the quote still closes, while the
  // three before the last quote become one backslash and a literal quote.
  const Case cases[] = {
      {probe, u"", {}},
      {probe, u"   ", {}},
      {probe, u"a b\tc   d", {"a", "b", "c", "d"}},
      {probe, u"\"two words\" x", {"two words", "x"}},
      {probe, u"a\"b c\"d", {"ab cd"}},
      {probe, u"\"\" x \"\"", {"", "x", ""}},
      {probe, u"\"a \\\"quoted\\\" word\"", {"a \"quoted\" word"}},
      {probe, u"\"a\"\"b\"", {"a\"b"}},
      {probe, u"\\\\server\\share \"c:\\\\path\\\\\" x\\\\\\\"y", {"\\\\server\\share", "c:\\\\path\\", "x\\\"y"}},
      {probe, u"a;b ; touch " + m, {"a;b", ";", "touch", marker}},
      {probe, u"$(touch " + m + u") `touch " + m + u"`", {"$(touch", marker + ")", "`touch", marker + "`"}},
      {probe, u"\"$(touch " + m + u")\" \"`touch " + m + u"`\"", {"$(touch " + marker + ")", "`touch " + marker + "`"}},
      {probe, u"| > " + m + u" < & && * ~ $HOME %PATH%", {"|", ">", marker, "<", "&", "&&", "*", "~", "$HOME", "%PATH%"}},
      {probe, u"..\\..\\etc\\passwd ../../..", {"..\\..\\etc\\passwd", "../../.."}},
      {probe, u"line\nbreak", {"line\nbreak"}},
      {probe, u"時計 ✓", {"時計", "✓"}},
      // The program's path, spelled another way, is the same program.
      {u"\\PROGRAM FILES\\probe tool\\PROBE.EXE", u"x", {"x"}},
      {u"Program Files/Probe Tool//./probe.exe", u"y", {"y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(selenodia::text::Utf8(c.file) + " [" + selenodia::text::Utf8(c.params) + "]");
    // Without this, a probe that did not run would appear to succeed with the previous case's
    // output.
    fs::remove(device_.folder() / "probe.out");
    automation::ClearRecords();
    ASSERT_TRUE(Run(c.file.c_str(), c.params.c_str()));
    EXPECT_EQ(lastError_, 0u);
    EXPECT_GT(hInstApp_, 32u);
    // The exit status and the probe's files can be relied on only once the process has ended.
    automation::WaitForStartedPrograms();
    automation::StartRecord r = LastStart();
    EXPECT_EQ(r.outcome, StartOutcome::HostProgram);
    // File and parameters are recorded as the caller spelled them; the resolved path is in
    // program.
    EXPECT_EQ(r.file, c.file);
    EXPECT_EQ(r.parameters, c.params);
    // Compared ignoring case because one case below spells the path in other capitals.
    EXPECT_EQ(lstrcmpiW(r.program.c_str(), probe.c_str()), 0) << selenodia::text::Utf8(r.program);
    EXPECT_EQ(r.hostProgram, SHELL_ARGV_PROBE);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exitStatus, 0);
    // The record holds UTF-16 and the probe writes UTF-8. Checking both shows that the recorded
    // arguments are those the process really received.
    std::vector<std::u16string> expected16;
    for (const std::string& a : c.args) expected16.push_back(selenodia::text::Utf16(a));
    EXPECT_EQ(r.arguments, expected16);
    std::vector<std::string> seen = ProbeOutput();
    ASSERT_FALSE(seen.empty()) << "the host program did not run";
    // The first entry is the probe's count of open descriptors above 2, apart from the one it uses
    // for counting.
    EXPECT_EQ(seen[0], "0") << "descriptors of the platform were inherited";
    EXPECT_EQ(std::vector<std::string>(seen.begin() + 1, seen.end()), c.args);
    // The probe rewrites this file on each run. Its content must be the recorded program, not the
    // starter.exe set in this process's environment above, so the inherited value has to be
    // replaced.
    std::ifstream as(device_.folder() / "probe.program", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(as), {}), selenodia::text::Utf8(r.program));
  }
  // The variable belongs to the whole test process and would make StartedByDevice true in later
  // tests.
  unsetenv("SELENODIA_PROGRAM");
  EXPECT_FALSE(fs::exists(marker)) << "a parameter ran a command";
  EXPECT_TRUE(automation::MessageBoxes().empty());
}

TEST_F(ShellExecuteTest, WithNothingStandingInTheStartIsRecordedAndAnswered) {
  ASSERT_TRUE(programs::Registered().empty());  // nothing by default
  EXPECT_FALSE(Run(u"\\Windows\\pword.exe", u"-opendoc x"));
  EXPECT_EQ(lastError_, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(hInstApp_, static_cast<uintptr_t>(SE_ERR_FNF));
  automation::StartRecord r = LastStart();
  // A start that fails for want of a program is still resolved and split, so the record shows what
  // would have run.
  EXPECT_EQ(r.outcome, StartOutcome::NotAvailable);
  EXPECT_EQ(r.program, u"\\Windows\\pword.exe");
  EXPECT_EQ(r.parameters, u"-opendoc x");
  EXPECT_EQ(r.arguments, (std::vector<std::u16string>{u"-opendoc", u"x"}));
  EXPECT_EQ(r.error, static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  std::vector<automation::MessageBoxRecord> boxes = automation::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // No locale has been set in this test yet; the text is Japanese until the setting below changes
  // it.
  EXPECT_EQ(boxes[0].text, u"\\Windows\\pword.exe はエミュレーターでは使えません。");
  EXPECT_EQ(boxes[0].buttons, (std::vector<int>{IDOK}));

  // In English, and without a box when the caller asks for no user interface.
  selenodia::device::SetSetting("locale", "en-US");
  EXPECT_FALSE(Run(u"notes.exe", nullptr));
  EXPECT_EQ(automation::MessageBoxes().back().text, u"\\Windows\\notes.exe is not available in the emulator.");
  EXPECT_EQ(LastStart().program, u"\\Windows\\notes.exe");  // a bare name is a program of \Windows
  EXPECT_FALSE(Run(u"\\Windows\\notes.exe", nullptr, SEE_MASK_FLAG_NO_UI));
  EXPECT_EQ(lastError_, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Still two, from the two starts before: the flag suppresses the box but not the error or the
  // record, as the three starts on the next line show.
  EXPECT_EQ(automation::MessageBoxes().size(), 2u);
  EXPECT_EQ(automation::Starts().size(), 3u);

  // A registered host program that is gone is as good as none.
  std::string error;
  // Register accepts this because it checks that the host path is absolute, not that the file
  // exists; the lack shows up at the start.
  ASSERT_TRUE(programs::Register(u"\\Windows\\gone.exe", device_.folder() / "no-such-program", &error));
  EXPECT_FALSE(Run(u"\\Windows\\gone.exe", nullptr, SEE_MASK_FLAG_NO_UI));
  EXPECT_EQ(lastError_, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(LastStart().outcome, StartOutcome::NotAvailable);
  EXPECT_EQ(LastStart().hostProgram, (device_.folder() / "no-such-program").string());
}

TEST_F(ShellExecuteTest, PathsLeavingTheDeviceAreRefused) {
  RegisterProbe();
  // The first path would still lead to the registered probe if its ".." were resolved. It is
  // refused all the same, because NormalizeDevicePath rejects the component wherever it stands.
  const char16_t* files[] = {
      u"\\Program Files\\Probe Tool\\..\\Probe Tool\\probe.exe",
      u"..\\probe.exe",
      u"\\Windows\\..\\..\\..\\bin\\sh",
      u"/bin/sh",
      SHELL_ARGV_PROBE_U,
      u"C:\\Windows\\clock.exe",
      u"\\Windows\\clock.exe:stream",
  };
  for (const char16_t* file : files) {
    SCOPED_TRACE(selenodia::text::Utf8(file));
    automation::ClearRecords();
    EXPECT_FALSE(Run(file, u"x"));
    EXPECT_EQ(lastError_, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(hInstApp_, static_cast<uintptr_t>(SE_ERR_ACCESSDENIED));
    automation::StartRecord r = LastStart();
    EXPECT_EQ(r.outcome, StartOutcome::Refused);
    // The text as given is kept for the record, while program and hostProgram stay empty because
    // the path never became a device path.
    EXPECT_EQ(r.file, file);
    EXPECT_TRUE(r.program.empty());
    EXPECT_TRUE(r.hostProgram.empty());
    // One box per refusal, since Run is called without SEE_MASK_FLAG_NO_UI and the records are
    // cleared for each file.
    ASSERT_EQ(automation::MessageBoxes().size(), 1u);
  }
  EXPECT_TRUE(OpenWindows().empty());
  automation::WaitForStartedPrograms();
  // Checked after waiting, so a probe started by mistake would have had time to write its output.
  EXPECT_FALSE(fs::exists(device_.folder() / "probe.out"));

  // Registrations are for device paths and absolute host programs only.
  struct Bad {
    const char16_t* device;
    const char* host;
  };
  // The first six pairs have a device path that Register rejects, the last two a host path: one
  // relative, one with a line break.
  const Bad bad[] = {
      {u"\\Windows\\..\\x.exe", "/bin/true"}, {u"/bin/sh", "/bin/true"},        {u"C:\\x.exe", "/bin/true"},
      {u"\\", "/bin/true"},                    {u"\\a=b.exe", "/bin/true"},       {u"\\a\nb.exe", "/bin/true"},
      {u"\\Windows\\x.exe", "true"},           {u"\\Windows\\x.exe", "/bin/x\ny"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(selenodia::text::Utf8(b.device) + " -> " + b.host);
    std::string error;
    EXPECT_FALSE(programs::Register(b.device, b.host, &error));
    EXPECT_FALSE(error.empty());
  }
  // The one left is the probe registered at the start, so no rejected request was stored.
  EXPECT_EQ(programs::Registered().size(), 1u);
}

TEST_F(ShellExecuteTest, RegistrationsAreDeviceSettings) {
  std::string error;
  // Also shows normalizing: without its leading backslash and with a slash, this is stored as
  // \windows\Tool.exe.
  ASSERT_TRUE(programs::Register(u"windows/Tool.exe", "/opt/tool", &error));
  ASSERT_TRUE(programs::Register(u"\\WINDOWS\\tool.EXE", "/opt/tool2", &error));  // replaces, ignoring case
  std::vector<programs::Registration> r = programs::Registered();
  ASSERT_EQ(r.size(), 1u);
  // The spelling of the latest registration is kept, not that of the one it replaced.
  EXPECT_EQ(r[0].devicePath, u"\\WINDOWS\\tool.EXE");
  EXPECT_EQ(r[0].hostProgram, fs::path("/opt/tool2"));
  // Fixes the stored form, prefix and normalized path, which existing devices' settings depend on.
  EXPECT_EQ(selenodia::device::StoredSetting("program:\\WINDOWS\\tool.EXE"), "/opt/tool2");
  programs::Unregister(u"\\windows\\TOOL.exe");
  EXPECT_TRUE(programs::Registered().empty());
  // Built-ins come from a fixed table, so registering and unregistering do not touch them.
  EXPECT_EQ(programs::BuiltIns(), (std::vector<std::u16string>{u"\\Windows\\clock.exe"}));
}

TEST_F(ShellExecuteTest, VerbsOtherThanOpenHaveNoAssociation) {
  RegisterProbe();
  // "open" is matched ignoring case, and an empty verb counts as open.
  EXPECT_TRUE(Run(kProbeDevicePath, u"", 0, u"OPEN"));
  EXPECT_TRUE(Run(kProbeDevicePath, u"", 0, u""));
  // The probe is registered and has just started twice, so the verb alone causes this failure.
  EXPECT_FALSE(Run(kProbeDevicePath, u"", SEE_MASK_FLAG_NO_UI, u"print"));
  EXPECT_EQ(lastError_, static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  EXPECT_EQ(hInstApp_, static_cast<uintptr_t>(SE_ERR_NOASSOC));
  EXPECT_EQ(LastStart().outcome, StartOutcome::NoAssociation);
  EXPECT_EQ(LastStart().verb, u"print");
}

// Writes HKEY_CLASSES_ROOT `path`'s default value.
void SetClassDefault(const char16_t* path, const char16_t* value) {
  // The key is created when missing, with the folders of the path above it. As in RegisterProbe, a
  // failed assertion ends this helper but not the test.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  std::u16string v(value);
  // A null name addresses the default value, the one associations are read from. The size is in
  // bytes and includes the terminator: "txtfile" is 7 characters plus one, 16 bytes.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                 static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
}

TEST_F(ShellExecuteTest, DocumentsOpenThroughTheirAssociation) {
  RegisterProbe(u"\\Windows\\notes.exe");
  // This extension names a class and the class holds the command, so FindAssociation needs its
  // second step here; ".log" below is settled in the first.
  SetClassDefault(u".txt", u"txtfile");
  SetClassDefault(u"txtfile\\Shell\\Open\\Command", u"\"\\Windows\\notes.exe\" -open \"%1\" --");
  SetClassDefault(u".log\\Shell\\Open\\Command", u"notes.exe");  // no class key, no %1
  // The command itself leads out of the device, so a path from the registry must meet the same
  // refusal as one from the caller.
  SetClassDefault(u".bad\\Shell\\Open\\Command", u"\"\\Windows\\..\\..\\bin\\sh\" -c \"%1\"");
  device_.WriteFile("My Documents/a \"b\" $(c).txt", "text");
  device_.WriteFile("My Documents/today.LOG", "log");
  device_.WriteFile("My Documents/x.bad", "bad");
  // The file must exist, or the start would end as NotFound before showing that ".xyz" has no
  // association.
  device_.WriteFile("My Documents/x.xyz", "no association");

  struct Case {
    const char16_t* file;
    StartOutcome outcome;
    std::u16string program;
    std::vector<std::string> args;
  };
  // The second case finds today.LOG under other capitals and passes the path normalized but in the
  // caller's spelling. Its command has no %1, yet the document still arrives as an argument, and
  // the bare notes.exe is taken from \Windows.
  const Case cases[] = {
      // The document is one argument however it is named.
      {u"\\My Documents\\a \"b\" $(c).txt", StartOutcome::HostProgram, u"\\Windows\\notes.exe",
       {"-open", "\\My Documents\\a \"b\" $(c).txt", "--"}},
      {u"my documents/TODAY.log", StartOutcome::HostProgram, u"\\Windows\\notes.exe", {"\\my documents\\TODAY.log"}},
      {u"\\My Documents\\missing.txt", StartOutcome::NotFound, u"", {}},
      {u"\\My Documents\\x.xyz", StartOutcome::NoAssociation, u"", {}},
      {u"\\My Documents\\x.bad", StartOutcome::Refused, u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(selenodia::text::Utf8(c.file));
    fs::remove(device_.folder() / "probe.out");
    automation::ClearRecords();
    // The parameters given here must not turn up in any expected argument list: the association's
    // command decides the arguments.
    BOOL ok = Run(c.file, u"ignored for documents", SEE_MASK_FLAG_NO_UI);
    automation::WaitForStartedPrograms();
    automation::StartRecord r = LastStart();
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.program, c.program);
    EXPECT_EQ(ok, c.outcome == StartOutcome::HostProgram);
    std::vector<std::string> seen = ProbeOutput();
    if (c.outcome == StartOutcome::HostProgram) {
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(std::vector<std::string>(seen.begin() + 1, seen.end()), c.args);
    } else {
      // Nothing may have run for these outcomes; the earlier output was removed at the top of the
      // loop.
      EXPECT_TRUE(seen.empty());
    }
  }
}

TEST_F(ShellExecuteTest, WebAddressesReachTheHostsBrowserOnlyWhenRegistered) {
  // The blank and the shell characters would split the address or run something if it were handled
  // as command text.
  const char16_t kUrl[] = u"https://example.com/?q=$(touch x)&r=`id`;";
  // The default association for https leads to iexplore.exe, but nothing stands in for that
  // program yet, so the failure is a missing program and not a missing association.
  EXPECT_FALSE(Run(kUrl, nullptr));
  EXPECT_EQ(lastError_, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  automation::StartRecord r = LastStart();
  EXPECT_EQ(r.outcome, StartOutcome::NotAvailable);
  EXPECT_EQ(r.program, u"\\Windows\\iexplore.exe");
  EXPECT_EQ(automation::MessageBoxes().back().text, u"\\Windows\\iexplore.exe はエミュレーターでは使えません。");

  RegisterProbe(u"\\Windows\\iexplore.exe");
  ASSERT_TRUE(Run(kUrl, nullptr));
  automation::WaitForStartedPrograms();
  std::vector<std::string> seen = ProbeOutput();
  // The whole address is one argument, blank included; the leading "0" is the descriptor count.
  EXPECT_EQ(seen, (std::vector<std::string>{"0", selenodia::text::Utf8(kUrl)}));

  // A scheme of the device's own registry wins; an unknown one has none.
  SetClassDefault(u"mailto\\Shell\\Open\\Command", u"\\Windows\\mail.exe %1");
  // The start fails because nothing stands in for mail.exe, but the record shows that the
  // registry's command was found and its %1 filled in.
  EXPECT_FALSE(Run(u"mailto:a@b.c", nullptr, SEE_MASK_FLAG_NO_UI));
  EXPECT_EQ(LastStart().program, u"\\Windows\\mail.exe");
  EXPECT_EQ(LastStart().arguments, (std::vector<std::u16string>{u"mailto:a@b.c"}));
  // This scheme is neither in the registry nor in the default table, so here the association
  // itself is missing.
  EXPECT_FALSE(Run(u"gopher://x", nullptr, SEE_MASK_FLAG_NO_UI));
  EXPECT_EQ(lastError_, static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  EXPECT_EQ(LastStart().outcome, StartOutcome::NoAssociation);
}

TEST_F(ShellExecuteTest, TheBuiltInClockShowsTheTimeAndCloses) {
  ASSERT_TRUE(Run(u"\\WINDOWS\\Clock.exe", u""));
  automation::PumpUntilIdle();
  automation::StartRecord r = LastStart();
  EXPECT_EQ(r.outcome, StartOutcome::BuiltIn);
  // The record gives the table's spelling, not the capitals used in the request.
  EXPECT_EQ(r.builtIn, u"\\Windows\\clock.exe");
  ASSERT_TRUE(IsWindow(r.window));
  EXPECT_TRUE(IsWindowVisible(r.window));
  RECT rect;
  GetWindowRect(r.window, &rect);
  // The clock fills the whole screen, so the screen comparisons below see nothing but its window.
  EXPECT_EQ(rect.right - rect.left, selenodia::screen::Width());
  EXPECT_EQ(rect.bottom - rect.top, selenodia::screen::Height());
  WCHAR title[16] = {0};
  GetWindowTextW(r.window, title, 16);
  EXPECT_EQ(std::u16string(title), u"時計");

  // It follows the device clock: the next minute changes what it shows,
  // a few seconds within the minute do not.
  int w = 0, h = 0;
  // The device clock reads 12:34:00 here, 12:34:20 after the first advance and 12:35:00 after the
  // second.
  std::vector<uint8_t> at1234 = selenodia::screen::Rgba(&w, &h);
  automation::AdvanceClock(20 * 1000);
  EXPECT_EQ(selenodia::screen::Rgba(&w, &h), at1234);
  automation::AdvanceClock(40 * 1000);
  std::vector<uint8_t> at1235 = selenodia::screen::Rgba(&w, &h);
  EXPECT_NE(at1235, at1234);
  // ... and the date: a day later at the same minute differs again.
  automation::AdvanceClock(24LL * 3600 * 1000);
  // Exactly 24 hours on, the time of day is again 12:35, so only the date can account for the
  // difference.
  EXPECT_NE(selenodia::screen::Rgba(&w, &h), at1235);

  // A second start brings the same window; OK closes it.
  ASSERT_TRUE(Run(u"clock.exe", nullptr));
  // Compares handles, so a second window that merely looked the same would fail.
  EXPECT_EQ(LastStart().window, r.window);
  RECT client;
  GetClientRect(r.window, &client);
  // The point is 8 pixels in from the right edge and 8 down from the top, inside the OK button.
  // rect was read earlier and still holds because the window has not moved.
  automation::Tap(rect.left + client.right - 8, rect.top + 8);
  EXPECT_FALSE(IsWindow(r.window));

  // Opened again, a key closes it.
  ASSERT_TRUE(Run(u"\\Windows\\clock.exe", nullptr));
  HWND again = LastStart().window;
  ASSERT_TRUE(IsWindow(again));
  // Closing really ended the first window: the new start makes another instead of bringing back
  // the old handle.
  EXPECT_NE(again, r.window);
  automation::Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(again));
  EXPECT_TRUE(automation::MessageBoxes().empty());
}

TEST_F(ShellExecuteTest, ARegisteredHostProgramStandsInBeforeTheBuiltIn) {
  // Registered in other capitals than the table's, to show that the lookup before the built-in
  // ignores case too.
  RegisterProbe(u"\\windows\\CLOCK.exe");
  ASSERT_TRUE(Run(u"\\Windows\\clock.exe", u"-alarm 7"));
  automation::WaitForStartedPrograms();
  EXPECT_EQ(LastStart().outcome, StartOutcome::HostProgram);
  // A host program runs as a process of its own and leaves the window empty, which also shows that
  // the built-in clock was not opened beside it.
  EXPECT_EQ(LastStart().window, nullptr);
  EXPECT_EQ(ProbeOutput(), (std::vector<std::string>{"0", "-alarm", "7"}));
}

}  // namespace
