// Device scripts: good and bad lines, failed expectations, a whole script
// with taps, the clock and screenshots, and selenodia-today run as a
// program.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "child_process.h"
#include "script.h"
#include "selenodia/automation.h"
#include "selenodia/programs.h"
#include "selenodia/png.h"
#include "today_test_support.h"

namespace todaytest {
namespace {

using selenodia::today::Host;
using selenodia::today::RunScript;
using selenodia::today::ScriptResult;
namespace automation = selenodia::automation;
namespace clock = selenodia::clock;
namespace fs = std::filesystem;

// Gives 0xDEAD when the key or the value is missing, so a test can tell "never written" from any
// number its script stores. The marker is put back after a failed query because the call may have
// touched the buffer. A stored 0xDEAD would look like a missing value, so scripts here must not
// write it.
DWORD ReadDword(const char16_t* value) {
  HKEY key = nullptr;
  DWORD v = 0xDEAD, size = sizeof v, type = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, 0, &key) == ERROR_SUCCESS) {
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS) v = 0xDEAD;
    RegCloseKey(key);
  }
  return v;
}

// Each test begins with a running, settled host and one item, 40 pixels high and coloured RGB(90,
// 90, 90). The pixel checks depend on these numbers: 90 is 0x5A, hence "#5A5A5A" for the
// unselected item.
class ScriptTest : public TodayTest {
 protected:
  void SetUp() override {
    TodayTest::SetUp();
    AddItem("A", {{"Height", 40}, {"Color", RGB(90, 90, 90)}});
    ASSERT_TRUE(host.Start(nullptr));
    host.Settle();
  }
  // Queued answers belong to the automation namespace, not to the host, so they would outlast this
  // fixture and could reach the next test.
  void TearDown() override { automation::ClearAnswers(); }

  // "s.txt" is only the label that messages begin with; no such file is read. The last argument is
  // the folder that relative names start from, so "shot one.png" writes device.folder() /
  // "one.png".
  ScriptResult Run(const std::string& text) { return RunScript(host, text, "s.txt", device.folder()); }

  Host host;
};

TEST_F(ScriptTest, ABadLineStopsTheScriptBeforeAnythingRuns) {
  // The entries cover missing and surplus arguments, words where numbers belong, unknown names and
  // values out of range. 256 is refused as an exit status because a process can report 0 to 255
  // only; "advance m" has a unit but no number.
  const char* bad[] = {
      "frobnicate",
      "tap 10",
      "tap 10 20 30",
      "tap a 20",
      "tap 240 10",  // off the 240-pixel-wide screen
      "hold -1 5",
      "clock yesterday",
      "advance 5x",
      "advance m",
      "advance -5m",
      "key warp",
      "answer maybe",
      "menu zero",
      "menu 0",
      "reg frob HKLM\\Software\\Test",
      "reg",
      "type",
      "shot",
      "shot a.png b.png",
      "type \"not closed",
      "expect-pixel 1 1 red",
      "expect-same a.png",
      "wait-idle now",
      "expect-item",
      "expect-no-item A B",
      "run",
      "run \\Windows\\true.exe \"\" 256",
      "run \\Windows\\true.exe \"\" zero",
      "run \\Windows\\true.exe a 0 more",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    // The first lines are good, and would change the registry if they ran.
    ScriptResult r = Run("# a comment\nreg set HKLM\\Software\\Test Ran REG_DWORD 1\n" + std::string(line) + "\nkey down\n");
    // Status 2 means the script could not be accepted as written; a good line that fails while
    // running gives 1, as the failing commands further down show.
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.message, ::testing::StartsWith("s.txt:3: ")) << r.message;
    EXPECT_EQ(r.message.find('\n'), std::string::npos);
    EXPECT_EQ(ReadDword(u"Ran"), 0xDEADu);
    EXPECT_EQ(host.Selected(), -1);
  }
}

// Script text that a message quotes has its control characters escaped:
// the message of a bad line stays one line, whatever the line holds.
TEST_F(ScriptTest, AMessageQuotesControlCharactersEscaped) {
  // The text is a std::string because the first case holds a zero byte, which would end a C
  // string. Its length is therefore given: 8 bytes for "tap 1 1" and its newline, 7 for "frob",
  // the zero, "x" and the newline, 15 together.
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {std::string("tap 1 1\nfrob\0x\n", 15), "s.txt:2: unknown command 'frob\\x00x'"},
      {"key \x1b[2J\r\n", "s.txt:1: key: unknown key '\\x1b[2J' (up, down"},
      {"clock 2010\r01\x7f", "s.txt:1: clock: not an instant: '2010\\r01\\x7f'"},
      {"answer \tok\x0c", "s.txt:1: answer: unknown button 'ok\\x0c'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Checking alone and running must agree on status and message. CheckScript gets no host, so it
    // can report a bad line without a Today screen.
    for (const ScriptResult& r : {selenodia::today::CheckScript(c.text, "s.txt"), Run(c.text)}) {
      EXPECT_EQ(r.status, 2);
      EXPECT_THAT(r.message, ::testing::StartsWith(c.message));
      // Where char is signed, the bytes of non-ASCII UTF-8 text are negative; the test for ch >= 0
      // keeps them from counting as control characters.
      EXPECT_TRUE(std::none_of(r.message.begin(), r.message.end(), [](char ch) { return ch >= 0 && ch < 0x20; }))
          << r.message;
    }
  }
}

// Host programs standing in for two device programs, for "run".
void RegisterTrueAndFalse() {
  std::string error;
  // /bin/true ends with 0 and /bin/false with 1. A "run" line without a status expects 0, so
  // false.exe passes only where the line asks for 1.
  ASSERT_TRUE(selenodia::programs::Register(u"\\Windows\\true.exe", "/bin/true", &error)) << error;
  ASSERT_TRUE(selenodia::programs::Register(u"\\Windows\\false.exe", "/bin/false", &error)) << error;
}

TEST_F(ScriptTest, GoodLinesDoWhatTheySay) {
  RegisterTrueAndFalse();
  long long start = 0;
  clock::ParseInstant("2010-01-01T12:00:00Z", &start);
  // Each case pairs a line with a check of its effect. An empty check means that status 0 is the
  // whole expectation, as for the expect- lines, which do their own comparing.
  struct Case {
    const char* line;
    std::function<void()> check;
  } cases[] = {
      {"clock 2011-02-03T04:05:06Z",
       [] {
         long long t = 0;
         clock::ParseInstant("2011-02-03T04:05:06Z", &t);
         EXPECT_EQ(clock::Now(), t);
       }},
      {"advance 90s", [&] { EXPECT_EQ(clock::Now(), start + 90 * clock::kTicksPerSecond); }},
      {"advance 5m", [&] { EXPECT_EQ(clock::Now(), start + 5 * clock::kTicksPerMinute); }},
      {"advance 2h", [&] { EXPECT_EQ(clock::Now(), start + 120 * clock::kTicksPerMinute); }},
      {"advance 1d", [&] { EXPECT_EQ(clock::Now(), start + 1440 * clock::kTicksPerMinute); }},
      {"advance 250ms", [&] { EXPECT_EQ(clock::Now(), start + 250 * clock::kTicksPerMillisecond); }},
      {"reg set HKLM\\Software\\Test N REG_DWORD 0x2a", [] { EXPECT_EQ(ReadDword(u"N"), 42u); }},
      {"  reg  set  \"HKLM\\Software\\Test\"  \"N\"  REG_DWORD  7  ", [] { EXPECT_EQ(ReadDword(u"N"), 7u); }},
      {"key down", [&] { EXPECT_EQ(host.Selected(), 0); }},
      {"tap 20 40", [&] { EXPECT_EQ(host.Selected(), 0); }},  // TOOKSELECTION from the item
      {"answer yes", [] { EXPECT_EQ(automation::PendingAnswers(), 1u); }},
      {"menu 40001", [] { EXPECT_EQ(automation::PendingAnswers(), 1u); }},
      {"menu dismiss", [] { EXPECT_EQ(automation::PendingAnswers(), 1u); }},
      {"shot one.png", [&] { EXPECT_TRUE(std::filesystem::exists(device.folder() / "one.png")); }},
      {"expect-pixel 5 30 #5A5A5A", [] {}},
      {"wait-idle", [] {}},
      {"type héllo wörld", [] {}},
      {"# only a comment\n\n   \n", [] {}},
      {"expect-item A", [] {}},
      {"expect-item a", [] {}},  // names compare ignoring case
      {"expect-no-item B", [] {}},
      {"run \\Windows\\true.exe", [] {}},
      {"run \\Windows\\false.exe \"\" 1", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case starts from the same state. With the clock back at noon, "advance 5m" must give
    // 12:05:00 whatever the case before it did, and with the queue emptied one "answer" or "menu"
    // line must leave exactly one pending answer.
    clock::SetFixed(start);
    automation::ClearAnswers();
    // A tap at 20,200 falls below the item and deselects it. Without this, "tap 20 40" would find
    // the item still selected by "key down", and its check would pass even if the tap did nothing.
    if (host.Selected() >= 0) automation::Tap(20, 200);
    ScriptResult r = Run(c.line);
    EXPECT_EQ(r.status, 0) << r.message;
    c.check();
  }
}

TEST_F(ScriptTest, FailedCommandsExitOneNamingTheLine) {
  RegisterTrueAndFalse();
  // These two pictures stay in the device folder for the comparisons below. "key down" also leaves
  // the item selected for the rest of the test, which the pixel message at the end relies on.
  ScriptResult r = Run("shot a.png\nkey down\nshot b.png\n");
  ASSERT_EQ(r.status, 0) << r.message;
  const char* failing[] = {
      "expect-pixel 5 30 #123456",
      "expect-same a.png b.png",  // b has the item selected
      "expect-differ a.png a.png",
      "expect-same a.png missing.png",
      "reg delete HKLM\\Software\\Nowhere Value",
      "expect-item B",
      "expect-no-item A",
      "run \\Windows\\false.exe",        // ended with 1
      "run \\Windows\\true.exe \"\" 3",   // ended with 0
      "run \\Windows\\nothing.exe",      // nothing stands in for it
  };
  for (const char* line : failing) {
    SCOPED_TRACE(line);
    r = Run(std::string("wait-idle\n") + line + "\nreg set HKLM\\Software\\Test After REG_DWORD 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.message, ::testing::StartsWith("s.txt:2: ")) << r.message;
    EXPECT_EQ(ReadDword(u"After"), 0xDEADu) << "nothing after the failed line runs";
  }
  // The pixel is told as the colour is written: the theme's highlight
  // behind the selected item.
  r = Run("wait-idle\nexpect-pixel 5 30 #123456\n");
  EXPECT_THAT(r.message, ::testing::EndsWith("the pixel at 5,30 is #2F5FB8, not #123456"));
}

TEST_F(ScriptTest, AFileOfAnotherKindIsNotReplaced) {
  struct Case { const char* line; const char* file; const char* message; };
  const Case cases[] = {
      {"shot notes.txt", "notes.txt", "s.txt:2: shot: notes.txt is not a PNG picture; not replaced"},
      {"shot empty.png", "empty.png", "s.txt:2: shot: empty.png is not a PNG picture; not replaced"},
      {"reg export letter.reg", "letter.reg", "s.txt:2: reg: letter.reg is not a registry file; not replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The empty file is a case of its own: having no content does not make it a picture, so it
    // must be kept too.
    const std::string document = std::strcmp(c.file, "empty.png") == 0 ? "" : "Dear registry,\n";
    std::ofstream(device.folder() / c.file) << document;
    ScriptResult r = Run(std::string("wait-idle\n") + c.line + "\nreg set HKLM\\Software\\Test After REG_DWORD 1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, c.message);
    std::ifstream kept(device.folder() / c.file, std::ios::binary);
    // The file is read in binary and compared whole, so a refusal that had already truncated or
    // partly rewritten it would show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), document);
    EXPECT_EQ(ReadDword(u"After"), 0xDEADu);
  }
  // What a script wrote itself, it writes again.
  ScriptResult r = Run("shot again.png\nkey down\nshot again.png\nreg export again.reg\nreg export again.reg\n");
  EXPECT_EQ(r.status, 0) << r.message;
  selenodia::png::Image shot;
  std::string error;
  ASSERT_TRUE(selenodia::png::Read(device.folder() / "again.png", &shot, &error)) << error;
  // The first line decides whether an existing file counts as a registry file. Both headers are
  // accepted, the version 5 one here in plain 8-bit text.
  std::ofstream(device.folder() / "utf8.reg") << "Windows Registry Editor Version 5.00\r\n";
  std::ofstream(device.folder() / "ansi.reg") << "REGEDIT4\r\n";
  r = Run("reg export utf8.reg\nreg export ansi.reg\n");
  EXPECT_EQ(r.status, 0) << r.message;
}

// A Today screen the device started (a script of the device) names device
// files only: relative to the script's folder on the device, or from the
// root; a host path or one that climbs out is a bad line.
TEST_F(ScriptTest, StartedByTheDeviceAScriptNamesDeviceFilesOnly) {
  // The variable holds for the whole test process, so it has to be unset before the test ends.
  // Only EXPECT checks stand in between: a failing ASSERT would return early and leave it set for
  // later tests.
  setenv("SELENODIA_PROGRAM", "\\Windows\\selenodia-today.exe", 1);
  const fs::path outside = device.folder() / "outside.png";
  // The script's folder is one level below the root of the device's files. From here the first
  // ".." reaches that root and the second leaves it, which is why "../../outside.png" is refused.
  const fs::path temp = device.files() / "Temp";
  fs::create_directories(temp);
  const std::string bad[] = {
      "shot " + outside.string(),
      "shot ../../outside.png",
      "expect-same a.png " + outside.string(),
      "reg export " + (device.folder() / "outside.reg").string(),
      "reg import ..\\..\\outside.reg",
  };
  for (const std::string& line : bad) {
    SCOPED_TRACE(line);
    ScriptResult r = RunScript(host, "shot a.png\n" + line + "\n", "s.txt", temp);
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.message, ::testing::MatchesRegex("s\\.txt:2: [a-z-]+: .* is not a file of the device")) << r.message;
  }
  EXPECT_FALSE(fs::exists(temp / "a.png")) << "a bad line stops the script before anything runs";
  // The relative name lands in Temp and the rooted one in the device's Windows folder. Nothing
  // changes between the two shots, so they must be equal.
  ScriptResult r = RunScript(host, "shot a.png\nshot \\Windows\\b.png\nexpect-same a.png \\Windows\\b.png\n", "s.txt",
                             temp);
  unsetenv("SELENODIA_PROGRAM");
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_TRUE(fs::exists(temp / "a.png"));
  EXPECT_TRUE(fs::exists(device.files() / "Windows" / "b.png"));
  EXPECT_FALSE(fs::exists(outside));
}

// A script that moves the clock, taps and compares its own screenshots.
const char kScript[] =
    "# the item on top, selected by a tap and deselected by another\n"
    "clock 2010-01-01T12:00:00Z\n"
    "shot before.png\n"
    "tap 20 30\n"
    "shot selected.png\n"
    "expect-differ before.png selected.png\n"
    "tap 20 200\n"
    "shot after.png\n"
    "expect-same before.png after.png\n"
    "advance 1m\n"
    "shot later.png\n"
    "expect-differ after.png later.png\n";

TEST_F(ScriptTest, AScriptSetsTheClockTapsAndComparesItsShots) {
  selenodia::device::SetSetting("theme.highlight", "#C01020");
  // The host is started again after the setting is changed, so that it comes up with the new
  // highlight. The colour differs from the #2F5FB8 seen earlier, so a match below proves the
  // setting was used.
  host.Stop();
  ASSERT_TRUE(host.Start(nullptr));
  std::filesystem::path file = device.folder() / "scripts" / "select.txt";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << kScript;
  auto settings = [&] {
    std::ifstream in(device.folder() / "device.conf", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Read after the highlight was stored, so a later difference can come only from the script's
  // run.
  const std::string stored = settings();
  ScriptResult r = selenodia::today::RunScriptFile(host, file);
  ASSERT_EQ(r.status, 0) << r.message;
  // The script's clock lasts for its run: the device's settings are as
  // they were.
  EXPECT_EQ(stored, settings());
  // Shots land beside the script; the tapped item shows the highlight.
  selenodia::png::Image before, selected, later;
  ASSERT_TRUE(selenodia::png::Read(file.parent_path() / "before.png", &before, nullptr));
  ASSERT_TRUE(selenodia::png::Read(file.parent_path() / "selected.png", &selected, nullptr));
  ASSERT_TRUE(selenodia::png::Read(file.parent_path() / "later.png", &later, nullptr));
  int title = selenodia::today::TitleBarHeight();
  // Pixels are stored row by row, four bytes each, red first. In a picture 240 wide, the pixel at
  // 20,34 starts at byte (34 * 240 + 20) * 4 = 32720.
  auto at = [](const selenodia::png::Image& img, int x, int y) {
    const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
    return RGB(p[0], p[1], p[2]);
  };
  EXPECT_EQ(at(before, 20, title + 10), RGB(90, 90, 90));
  EXPECT_EQ(at(selected, 20, title + 10), RGB(0xC0, 0x10, 0x20));
  // A minute later only the title bar's clock changed.
  for (int y = title; y < later.height; ++y)
    for (int x = 0; x < later.width; x += 7) ASSERT_EQ(at(later, x, y), at(before, x, y)) << x << "," << y;
}

/* Runs selenodia-today with `args` on the test's device, without a
 * display; exit status, stdout and stderr. */
using Program = selenodia::test::Output;
Program RunToday(const std::filesystem::path& device, std::vector<std::string> args) {
  args.insert(args.begin(), {SELENODIA_TODAY, "--device", device.string()});
  // Dropping the display variables keeps the program from opening a window on a developer's
  // desktop, and dropping the SELENODIA_ ones keeps the caller's settings out; the device is named
  // by argument instead.
  return selenodia::test::RunProgram(args, {.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SELENODIA_*"}});
}

TEST_F(ScriptTest, TheProgramsExitStatusTellsHowTheRunWent) {
  // The fixture's host stops first, because the program runs a Today screen of its own on the same
  // device folder.
  host.Stop();
  std::filesystem::path dir = device.folder();
  std::ofstream(dir / "good.txt") << kScript;
  // Comments and blank lines count when lines are numbered: the faulty line is the third both
  // here, after a comment, and in bad.txt, after an empty line.
  std::ofstream(dir / "failing.txt") << "shot a.png\n# next\nexpect-pixel 0 0 #010203\n";
  std::ofstream(dir / "bad.txt") << "shot a.png\n\ntap here\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // the start of its one line on stderr
  } cases[] = {
      {{"--script", (dir / "good.txt").string()}, 0, ""},
      {{"--script", (dir / "failing.txt").string()}, 1, "selenodia-today: " + (dir / "failing.txt").string() + ":3: "},
      {{"--script", (dir / "bad.txt").string()}, 2, "selenodia-today: " + (dir / "bad.txt").string() + ":3: "},
      {{"--script", (dir / "none.txt").string()}, 2, "selenodia-today: "},
      {{"--shot", (dir / "shot.png").string(), "--screen", "320x240", "--dpi", "120"}, 0, ""},
      {{"--screen", "320"}, 2, "selenodia-today: bad --screen"},
      {{"--depth", "8"}, 2, "selenodia-today: bad --depth"},
      {{"--dpi"}, 2, "selenodia-today: --dpi needs a value"},
      {{"--background", (dir / "good.txt").string()}, 2, "selenodia-today: bad --background"},
      {{"--frobnicate"}, 2, "selenodia-today: unknown argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    Program p = RunToday(dir, c.args);
    EXPECT_EQ(p.status, c.status) << p.err;
    if (c.err.empty()) {
      EXPECT_EQ(p.err, "");
    } else {
      EXPECT_THAT(p.err, ::testing::StartsWith(c.err));
      // One newline in all means that the message is a single, finished line with no usage text
      // after it.
      EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
    }
  }
  selenodia::png::Image shot;
  // This picture comes from the --shot case above. Its size follows --screen alone; the 120 dpi
  // given with it does not scale the picture.
  ASSERT_TRUE(selenodia::png::Read(dir / "shot.png", &shot, nullptr));
  EXPECT_EQ(shot.width, 320);
  EXPECT_EQ(shot.height, 240);

  // Neither --shot nor a display: one line names the screenshot written.
  Program p = RunToday(dir, {});
  EXPECT_EQ(p.status, 0);
  std::string path = (dir / "today.png").string();
  EXPECT_EQ(p.out, "selenodia-today: no display; wrote the screen to " + path + "\n");
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace todaytest
