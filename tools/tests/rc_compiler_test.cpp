// The resource compiler on scripts from memory: integer expressions wrap
// around in 64 bits instead of overflowing, and scripts that would take
// the compiler out of its depth (shift counts past the word, nesting that
// would exhaust the stack, popups deeper than the menu reader takes) are
// refused with a message at their line. Constants come from the headers a
// script includes, the platform's among them, read as the device's
// resource compiler reads them.
#include <gtest/gtest.h>

#include <aygshell.h>
#include <commctrl.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <string>

#include "rc_compiler.h"

namespace {

// Files in memory by path; any other path is read from the host (the
// platform's headers, the test data).
class Memory : public selenodia::rc::RcFiles {
 public:
  explicit Memory(std::map<std::filesystem::path, std::string> files) : files_(std::move(files)) {}
  bool Exists(const std::filesystem::path& path) const override {
    return files_.count(path) > 0 || RcFiles::Exists(path);
  }
  bool Read(const std::filesystem::path& path, std::string* bytes) const override {
    auto it = files_.find(path);
    if (it == files_.end()) return RcFiles::Read(path, bytes);
    *bytes = it->second;
    return true;
  }

 private:
  std::map<std::filesystem::path, std::string> files_;
};

bool Compile(const std::map<std::filesystem::path, std::string>& files,
             const std::vector<std::filesystem::path>& includes, selenodia::rc::RcOutput* out, std::string* error,
             const std::filesystem::path& input = "/t/x.rc") {
  Memory memory(files);
  selenodia::rc::RcOptions options;
  options.includes = includes;
  options.files = &memory;
  return selenodia::rc::Compile(input, options, out, error);
}

bool Compile(const std::string& text, selenodia::rc::RcOutput* out, std::string* error) {
  return Compile({{"/t/x.rc", text}}, {}, out, error);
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

// ---- Constants from the headers ------------------------------------------

const std::filesystem::path kPlatformHeaders = SELENODIA_PLATFORM_HEADERS;

// Names of each platform header and form of #define (a suffix, a sign in
// parentheses, an expression of other names, a name guarded by #ifndef,
// another name) with the value C++ gives them from the same headers.
TEST(RcHeaders, ConstantsAreThoseOfThePlatformsHeaders) {
#define NAMED(name) {#name, static_cast<long long>(name)}
  const struct {
    const char* name;
    long long value;
  } names[] = {
      NAMED(WS_POPUP),          NAMED(WS_OVERLAPPEDWINDOW), NAMED(WS_EX_CAPTIONOKBTN), NAMED(DS_SHELLFONT),
      NAMED(IDC_STATIC),        NAMED(IDCANCEL),            NAMED(SS_NOTIFY),          NAMED(ES_AUTOHSCROLL),
      NAMED(BS_AUTOCHECKBOX),   NAMED(CBS_DROPDOWNLIST),    NAMED(LBS_STANDARD),       NAMED(LANG_JAPANESE),
      NAMED(SUBLANG_ENGLISH_US), NAMED(VS_VERSION_INFO),    NAMED(VOS_WINCE),          NAMED(VS_FF_PRERELEASE),
      NAMED(TBS_AUTOTICKS),     NAMED(WS_NONAVDONEBUTTON),
  };
#undef NAMED
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    const std::string script = std::string("#include <windows.h>\n#include <commctrl.h>\n#include <aygshell.h>\n") +
                               "#if " + n.name + " != " + std::to_string(n.value) + "\n#error differs\n#endif\n";
    selenodia::rc::RcOutput out;
    std::string error;
    EXPECT_TRUE(Compile({{"/t/x.rc", script}}, {kPlatformHeaders}, &out, &error)) << error;
  }
}

// Each header on its own: its C part is kept from a resource compiler.
TEST(RcHeaders, EveryPlatformHeaderIncludesAlone) {
  int headers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kPlatformHeaders)) {
    if (entry.path().extension() != ".h") continue;
    ++headers;
    SCOPED_TRACE(entry.path().filename().string());
    selenodia::rc::RcOutput out;
    std::string error;
    EXPECT_TRUE(Compile({{"/t/x.rc", "#include <" + entry.path().filename().string() + ">\n"}}, {kPlatformHeaders},
                        &out, &error))
        << error;
  }
  EXPECT_GT(headers, 10);
}

TEST(RcHeaders, IncludesAreFoundAsTheDevicesCompilerFindsThem) {
  struct {
    const char* what;
    std::map<std::filesystem::path, std::string> files;
    const char* message;  // empty: compiles
  } const cases[] = {
      {"a name a header of the include folder adds is known",
       {{"/t/x.rc", "#include <new.h>\nSTRINGTABLE\nBEGIN\n  IDS_NEW \"x\"\nEND\n"},
        {"/inc/new.h", "#define IDS_NEW 7\nint ignored(void);\n"}},
       ""},
      {"<file> is not looked for beside the script",
       {{"/t/x.rc", "// x\n#include <new.h>\n"}, {"/t/new.h", "#define IDS_NEW 7\n"}},
       "/t/x.rc:2: cannot find include file <new.h>"},
      {"\"file\" beside the script comes first",
       {{"/t/x.rc", "#include \"ids.h\"\n#if IDS_NEW != 1\n#error include folder\n#endif\n"},
        {"/t/ids.h", "#define IDS_NEW 1\n"},
        {"/inc/ids.h", "#define IDS_NEW 2\n"}},
       ""},
      {"headers see RC_INVOKED",
       {{"/t/x.rc", "#include <new.h>\n"}, {"/inc/new.h", "#ifndef RC_INVOKED\n#include <stdio.h>\n#endif\n"}},
       ""},
      {"a name no header defines",
       {{"/t/x.rc", "#include <new.h>\n1 DIALOG 0, 0, 10, 10\nSTYLE WS_NOSUCH\nBEGIN\nEND\n"}, {"/inc/new.h", ""}},
       "/t/x.rc:3: unknown name 'WS_NOSUCH'"},
      {"an unterminated name", {{"/t/x.rc", "#include <new.h\n"}}, "/t/x.rc:1: bad #include"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    selenodia::rc::RcOutput out;
    std::string error;
    EXPECT_EQ(Compile(c.files, {"/inc"}, &out, &error), *c.message == 0);
    EXPECT_EQ(error, c.message);
  }
  // A script named without a folder finds "file" beside it too.
  selenodia::rc::RcOutput out;
  std::string error;
  EXPECT_TRUE(Compile({{"x.rc", "#include \"ids.h\"\n#if IDS_NEW != 1\n#error\n#endif\n"},
                       {"ids.h", "#define IDS_NEW 1\n"}},
                      {}, &out, &error, "x.rc"))
      << error;
}

}  // namespace
