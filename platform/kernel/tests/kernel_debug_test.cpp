// Debug output as device code writes it: dbgapi.h's macros with DEBUG
// defined print through OutputDebugStringW, which writes to standard error
// only when SELENODIA_DEBUG_OUTPUT asks for it. (Without DEBUG the macros
// are compiled out: kernel_headers_test.cpp.)
#define DEBUG 1
#include <windows.h>
#include <dbgapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// What `write` sends to standard error with SELENODIA_DEBUG_OUTPUT set to
// `setting` (null: unset).
template <typename Write>
std::string Output(const char* setting, Write write) {
  if (setting) setenv("SELENODIA_DEBUG_OUTPUT", setting, 1);
  else unsetenv("SELENODIA_DEBUG_OUTPUT");
  testing::internal::CaptureStderr();
  write();
  std::string out = testing::internal::GetCapturedStderr();
  unsetenv("SELENODIA_DEBUG_OUTPUT");
  return out;
}

TEST(KernelDebug, OutputGoesToStandardErrorWhenAsked) {
  auto write = [] { OutputDebugStringW(TEXT("Lune \u00e9\r\n")); };
  EXPECT_EQ(Output("1", write), "Lune \xC3\xA9\r\n");
  EXPECT_EQ(Output(nullptr, write), "");
  EXPECT_EQ(Output("0", write), "");
  EXPECT_EQ(Output("", write), "");
  EXPECT_EQ(Output("1", [] { OutputDebugStringW(nullptr); }), "");
}

TEST(KernelDebug, MacrosPrintWhenTheirConditionHolds) {
  int evaluated = 0;
  EXPECT_EQ(Output("1", [&] { DEBUGMSG(++evaluated, (TEXT("phase %d of %s\r\n"), 3, TEXT("8"))); }),
            "phase 3 of 8\r\n");
  EXPECT_EQ(evaluated, 1);
  EXPECT_EQ(Output("1", [] { RETAILMSG(0, (TEXT("never"))); }), "");
  EXPECT_EQ(Output("1", [] { RETAILMSG(1, (TEXT("%u%%"), 50u)); }), "50%");
  const std::string failed = Output("1", [] { ASSERT(1 + 1 == 3); });
  EXPECT_NE(failed.find("ASSERT failed: "), std::string::npos) << failed;
  EXPECT_NE(failed.find("kernel_debug_test.cpp line "), std::string::npos) << failed;
  EXPECT_EQ(Output("1", [] { ASSERT(1 + 1 == 2); }), "");
}

}  // namespace
