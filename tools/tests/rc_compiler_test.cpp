// The resource compiler on scripts from memory: integer expressions wrap
// around in 64 bits instead of overflowing, and scripts that would take
// the compiler out of its depth (shift counts past the word, nesting that
// would exhaust the stack, popups deeper than the menu reader takes) are
// refused with a message at their line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rc_compiler.h"

namespace {

class Memory : public selenodia::rc::RcFiles {
 public:
  explicit Memory(std::string text) : text_(std::move(text)) {}
  bool Exists(const std::filesystem::path& path) const override { return path == "/t/x.rc"; }
  bool Read(const std::filesystem::path& path, std::string* bytes) const override {
    if (path != "/t/x.rc") return false;
    *bytes = text_;
    return true;
  }

 private:
  std::string text_;
};

bool Compile(const std::string& text, selenodia::rc::RcOutput* out, std::string* error) {
  Memory files(text);
  selenodia::rc::RcOptions options;
  options.files = &files;
  return selenodia::rc::Compile("/t/x.rc", options, out, error);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The name ids of the block's string tables.
std::vector<uint32_t> StringBlocks(const std::vector<uint8_t>& block) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < U32(block, 8); ++i)
    if (U32(block, 12 + 28 * i) == 6) ids.push_back(U32(block, 12 + 28 * i + 8));
  return ids;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(RcExpressions, WrapAroundIn64Bits) {
  // Each id comes out as 100, in string block 7, after passing the ends of
  // the 64-bit range.
  const char* ids[] = {
      "0x7FFFFFFFFFFFFFFF * 2 + 102",
      "-(-0x7FFFFFFFFFFFFFFF - 1) + 0x7FFFFFFFFFFFFFFF + 101",
      "(-0x7FFFFFFFFFFFFFFF - 1) / -1 + 0x7FFFFFFFFFFFFFFF + 101",
      "0x7FFFFFFFFFFFFFFF + 0x7FFFFFFFFFFFFFFF + 102",
      "(1 << 63) - 0x7FFFFFFFFFFFFFFF + 99",
      "((-8 >> 2) + 102)",
  };
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    selenodia::rc::RcOutput out;
    std::string error;
    ASSERT_TRUE(Compile(std::string("STRINGTABLE\nBEGIN\n  ") + id + " \"x\"\nEND\n", &out, &error)) << error;
    EXPECT_EQ(StringBlocks(out.block), std::vector<uint32_t>{7});
  }
}

TEST(RcExpressions, ScriptsOutOfTheCompilersDepthAreRefused) {
  struct {
    const char* what;
    std::string script;
    const char* message;
  } const cases[] = {
      {"shift past the word", "STRINGTABLE\nBEGIN\n  1 << 64 \"x\"\nEND\n", "x.rc:3: shift count 64 outside 0..63"},
      {"negative shift", "STRINGTABLE\nBEGIN\n  256 >> -1 \"x\"\nEND\n", "x.rc:3: shift count -1 outside 0..63"},
      {"deep parentheses", "STRINGTABLE\nBEGIN\n  " + Repeat("(", 300) + "1" + Repeat(")", 300) + " \"x\"\nEND\n",
       "x.rc:3: expression nested too deeply"},
      {"deep signs", "STRINGTABLE\nBEGIN\n  " + Repeat("-", 300) + "1 \"x\"\nEND\n",
       "x.rc:3: expression nested too deeply"},
      {"deep #if", "#if " + Repeat("!", 300) + "1\n#endif\n", "cannot evaluate"},
      {"deep popups", "1 MENU\nBEGIN\n" + Repeat("POPUP \"p\"\nBEGIN\n", 17) + "MENUITEM \"x\", 1\n" +
                          Repeat("END\n", 17) + "END\n",
       "x.rc:36: popups nested more than 16 deep"},
      {"deep version blocks", "1 VERSIONINFO\nBEGIN\n" + Repeat("BLOCK \"b\"\nBEGIN\n", 34) + "VALUE \"v\", 1\n" +
                                  Repeat("END\n", 34) + "END\n",
       "version blocks nested more than 32 deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    selenodia::rc::RcOutput out;
    std::string error;
    EXPECT_FALSE(Compile(c.script, &out, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // As deep as the menu reader goes still compiles.
  selenodia::rc::RcOutput out;
  std::string error;
  EXPECT_TRUE(Compile("1 MENU\nBEGIN\n" + Repeat("POPUP \"p\"\nBEGIN\n", 16) + "MENUITEM \"x\", 1\n" +
                          Repeat("END\n", 16) + "END\n",
                      &out, &error))
      << error;
}

TEST(RcErrors, QuoteScriptTextOnOneLine) {
  struct {
    std::string script;
    const char* message;
  } const cases[] = {
      {"1 \"a\\nb\\tc\"\n", "x.rc:1: unsupported resource type 'a\\nb\\tc'"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  \"x\\r\" 1, 0, 0, 1, 1\nEND\n", "x.rc:3: unsupported control 'x\\r'"},
      {"1 MENU \x01\n", "x.rc:1: unexpected character '\\x01'"},
  };
  for (const auto& c : cases) {
    selenodia::rc::RcOutput out;
    std::string error;
    EXPECT_FALSE(Compile(c.script, &out, &error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
