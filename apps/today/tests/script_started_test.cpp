// The device script's check of program starts: expect-started finds a
// recorded start by its file (ignoring case) and, when given, its exact
// parameters; anything else fails the script with what was recorded.
#include <gtest/gtest.h>
#include <windows.h>

#include "host.h"
#include "script.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"
#include "temp_device.h"

namespace {

namespace automation = selenodia::automation;
using selenodia::today::RunScript;
using selenodia::today::ScriptResult;

class ExpectStartedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    selenodia::clock::SetFixed(std::string_view("2010-01-01T00:00:00Z"));
    std::string error;
    ASSERT_TRUE(host_.Start(&error)) << error;
    // Records belong to the automation layer, not to host_, so starts left from earlier would
    // otherwise count in this test.
    automation::ClearRecords();
  }
  void TearDown() override {
    // The records hold the window handles, so the windows are destroyed before the records are
    // cleared.
    for (const automation::StartRecord& s : automation::Starts())
      if (s.window && IsWindow(s.window)) DestroyWindow(s.window);
    automation::ClearRecords();
  }
  void Start(const char16_t* file, const char16_t* params) {
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    // No error box may appear when a file has nothing to run; the attempt itself is what the tests
    // look for.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpFile = file;
    info.lpParameters = params;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteEx(&info);
  }
  ScriptResult Run(const std::string& text) { return RunScript(host_, text, "t.script", "."); }

  selenodia::test::TempDevice device_;
  selenodia::today::Host host_;
};

TEST_F(ExpectStartedTest, FindsTheRecordedStart) {
  Start(u"\\Windows\\clock.exe", u"");
  Start(u"\\Windows\\pword.exe", u"-opendoc a b");
  struct Case {
    const char* line;
    int status;
  };
  // Status 0 means a matching start was found, 1 that the expectation failed and 2 that the line
  // is malformed. Leaving the parameters out accepts any, while "" demands empty ones. The doubled
  // space in "-opendoc  a b" is enough to fail, as is a mere prefix.
  const Case cases[] = {
      {"expect-started \\Windows\\clock.exe", 0},
      {"expect-started \\WINDOWS\\Clock.EXE \"\"", 0},
      {"expect-started \\Windows\\pword.exe", 0},  // nothing stood in, but it was started
      {"expect-started \\Windows\\pword.exe \"-opendoc a b\"", 0},
      {"expect-started \\Windows\\pword.exe \"-opendoc  a b\"", 1},
      {"expect-started \\Windows\\pword.exe -opendoc", 1},
      {"expect-started \\Windows\\clock.exe -x", 1},
      {"expect-started \\Windows\\calc.exe", 1},
      {"expect-started", 2},
      {"expect-started a b c", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptResult r = Run(c.line);
    EXPECT_EQ(r.status, c.status) << r.message;
  }
  // The failure names the script, line and file sought, then lists what was started with its
  // parameters in brackets.
  ScriptResult r = Run("expect-started \\Windows\\calc.exe");
  EXPECT_NE(r.message.find("t.script:1: expect-started: no start of \\Windows\\calc.exe was recorded"),
            std::string::npos)
      << r.message;
  EXPECT_NE(r.message.find("\\Windows\\pword.exe [-opendoc a b]"), std::string::npos)
      << r.message;
}

TEST_F(ExpectStartedTest, NothingRecordedFails) {
  // With an empty record there is nothing to list, and the message says so instead.
  ScriptResult r = Run("expect-started \\Windows\\clock.exe");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.message.find("none was"), std::string::npos) << r.message;
}

}  // namespace
