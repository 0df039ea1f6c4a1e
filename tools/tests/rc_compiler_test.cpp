// The resource compiler on scripts from memory: integer expressions wrap
// around in 64 bits instead of overflowing, and scripts that would take
// the compiler out of its depth (shift counts past the word, nesting that
// would exhaust the stack, popups deeper than the menu reader takes) are
// refused with a message at their line. Constants come from the headers a
// script includes, the platform's among them, read as the device's
// resource compiler reads them. A script as the resource editor writes it
// (UTF-16, afxres.h, its TEXTINCLUDE and DESIGNINFO notes, an icon beside
// it) compiles to the resources the device has; #if takes C's
// expressions, and ANSI scripts their #pragma code_page.
#include <gtest/gtest.h>

#include <aygshell.h>
#include <commctrl.h>
#include <windows.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
  // A name that differs only in case finds the file, beside the script and
  // in the include folders.
  {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("rc-case-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "inc");
    std::ofstream(dir / "Resource.h") << "#define IDS_A 1\n";
    std::ofstream(dir / "inc" / "Ids.H") << "#define IDS_B 2\n";
    selenodia::rc::RcOutput out;
    std::string error;
    EXPECT_TRUE(Compile({{dir / "x.rc", "#include \"resource.h\"\n#include <ids.h>\n#if IDS_A + IDS_B != 3\n#error\n#endif\n"}},
                        {dir / "inc"}, &out, &error, dir / "x.rc"))
        << error;
    std::filesystem::remove_all(dir);
  }
  // A script named without a folder finds "file" beside it too.
  selenodia::rc::RcOutput out;
  std::string error;
  EXPECT_TRUE(Compile({{"x.rc", "#include \"ids.h\"\n#if IDS_NEW != 1\n#error\n#endif\n"},
                       {"ids.h", "#define IDS_NEW 1\n"}},
                      {}, &out, &error, "x.rc"))
      << error;
}

// The data of the resource of `type`/`name` (numeric ids) in `language`;
// empty when the block has none.
std::vector<uint8_t> Data(const std::vector<uint8_t>& block, uint32_t type, uint32_t name, uint32_t language) {
  for (uint32_t i = 0; i < U32(block, 8); ++i) {
    const size_t e = 12 + 28 * size_t{i};
    if (U32(block, e) == type && U32(block, e + 4) == 0 && U32(block, e + 8) == name && U32(block, e + 12) == 0 &&
        U32(block, e + 16) == language)
      return std::vector<uint8_t>(block.begin() + U32(block, e + 20), block.begin() + U32(block, e + 20) + U32(block, e + 24));
  }
  return {};
}

std::vector<uint32_t> Types(const std::vector<uint8_t>& block) {
  std::vector<uint32_t> types;
  for (uint32_t i = 0; i < U32(block, 8); ++i) types.push_back(U32(block, 12 + 28 * i));
  return types;
}

std::string Utf16Le(const std::u16string& text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

void Put(std::string* b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) *b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 2x2 image of 32 bits per pixel as an icon file keeps it: the
// BITMAPINFOHEADER (twice the height: colour and mask), the pixels, the
// mask rows.
std::string IconImage(uint32_t pixel) {
  std::string image;
  for (uint32_t v : {40u, 2u, 4u}) Put(&image, v, 4);
  Put(&image, 1, 2);
  Put(&image, 32, 2);
  for (int i = 0; i < 6; ++i) Put(&image, 0, 4);
  for (int i = 0; i < 4; ++i) Put(&image, pixel, 4);
  Put(&image, 0, 4);
  Put(&image, 0, 4);
  return image;
}

// An .ico file of these images, 2x2 each; the directory leaves planes and
// bit count 0 as some icon editors write them.
std::string IconFile(const std::vector<std::string>& images) {
  std::string ico;
  Put(&ico, 0, 2);
  Put(&ico, 1, 2);
  Put(&ico, static_cast<uint32_t>(images.size()), 2);
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const std::string& image : images) {
    ico += std::string("\x02\x02\x00\x00", 4);
    Put(&ico, 0, 2);
    Put(&ico, 0, 2);
    Put(&ico, static_cast<uint32_t>(image.size()), 4);
    Put(&ico, offset, 4);
    offset += static_cast<uint32_t>(image.size());
  }
  for (const std::string& image : images) ico += image;
  return ico;
}

// The script as the resource editor saves it, Unicode (UTF-16 with its
// byte-order mark).
const char16_t kEditorScript[] = uR"(// Microsoft Visual C++ generated resource script.
//
#include "resource.h"

#define APSTUDIO_READONLY_SYMBOLS
/////////////////////////////////////////////////////////////////////////////
//
// Generated from the TEXTINCLUDE 2 resource.
//
#include "afxres.h"

/////////////////////////////////////////////////////////////////////////////
#undef APSTUDIO_READONLY_SYMBOLS

/////////////////////////////////////////////////////////////////////////////
// Japanese resources

#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_JPN)
#ifdef _WIN32
LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT
#endif //_WIN32

STRINGTABLE DISCARDABLE
BEGIN
    IDS_TITLE               "月の満ち欠け"
END

#endif    // Japanese resources

/////////////////////////////////////////////////////////////////////////////
// English (U.S.) resources

#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_ENU)
#ifdef _WIN32
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
#pragma code_page(1252)
#endif //_WIN32

#ifdef APSTUDIO_INVOKED
/////////////////////////////////////////////////////////////////////////////
//
// TEXTINCLUDE
//

1 TEXTINCLUDE
BEGIN
    "resource.h\0"
END

2 TEXTINCLUDE
BEGIN
    "#include ""afxres.h""\r\n"
    "\0"
END

#endif    // APSTUDIO_INVOKED

/////////////////////////////////////////////////////////////////////////////
//
// Icon
//

// Icon with lowest ID value placed first to ensure application icon
// remains consistent on all systems.
IDI_ITEM                ICON                    "res\item.ico"

/////////////////////////////////////////////////////////////////////////////
//
// Bitmap
//

IDB_MOON                BITMAP                  DISCARDABLE "res\moon.bmp"

/////////////////////////////////////////////////////////////////////////////
//
// Dialog
//

IDD_OPTIONS DIALOGEX 0, 0, 156, 129
STYLE DS_SETFONT | DS_FIXEDSYS | DS_SETFOREGROUND | WS_POPUP | WS_CAPTION | WS_SYSMENU
EXSTYLE 0x80000000L
CAPTION "Options"
FONT 8, "MS Shell Dlg", 0, 0, 0x0
BEGIN
    LTEXT           "Refresh:",IDC_STATIC,7,7,50,8
    CONTROL         "Show",IDC_SHOW,"Button",BS_AUTOCHECKBOX | WS_TABSTOP,7,20,60,10
END

/////////////////////////////////////////////////////////////////////////////
//
// DESIGNINFO
//

#ifdef APSTUDIO_INVOKED
GUIDELINES DESIGNINFO
BEGIN
    IDD_OPTIONS, DIALOG
    BEGIN
        LEFTMARGIN, 7
        RIGHTMARGIN, 149
        TOPMARGIN, 7
        BOTTOMMARGIN, 122
    END
END
#endif    // APSTUDIO_INVOKED

STRINGTABLE
BEGIN
    IDS_TITLE               "Moon phase"
END

#endif    // English (U.S.) resources
/////////////////////////////////////////////////////////////////////////////
)";

TEST(RcEditorScripts, CompileToTheResourcesTheDeviceHas) {
  const std::string image = IconImage(0xFF102030);
  std::string bmp = "BM";
  Put(&bmp, 14 + 40 + 4, 4);
  Put(&bmp, 0, 4);
  Put(&bmp, 14 + 40, 4);
  const std::string dib = IconImage(0xFF405060).substr(0, 40 + 4);
  bmp += dib;
  const std::map<std::filesystem::path, std::string> files = {
      {"/t/x.rc", Utf16Le(kEditorScript)},
      {"/t/resource.h", "#define IDI_ITEM 101\n#define IDB_MOON 102\n#define IDD_OPTIONS 103\n"
                        "#define IDS_TITLE 104\n#define IDC_SHOW 1000\n"},
      {"/t/res/item.ico", IconFile({image})},
      {"/t/res/moon.bmp", bmp},
  };
  // As the device's build compiles it, and as the resource editor reads it
  // (APSTUDIO_INVOKED: its notes are there, and leave nothing behind).
  for (bool editor : {false, true}) {
    SCOPED_TRACE(editor ? "APSTUDIO_INVOKED" : "build");
    Memory memory(files);
    selenodia::rc::RcOptions options;
    options.includes = {kPlatformHeaders};
    options.files = &memory;
    if (editor) options.defines["APSTUDIO_INVOKED"] = "";
    selenodia::rc::RcOutput out;
    std::string error;
    ASSERT_TRUE(selenodia::rc::Compile("/t/x.rc", options, &out, &error)) << error;
    const uint32_t english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const uint32_t japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
    // The icon image is RT_ICON 1; the group names it with the planes and
    // bit count of its header.
    EXPECT_EQ(Data(out.block, 3, 1, english), std::vector<uint8_t>(image.begin(), image.end()));
    std::string group;
    Put(&group, 0, 2);
    Put(&group, 1, 2);
    Put(&group, 1, 2);
    group += std::string("\x02\x02\x00\x00", 4);
    Put(&group, 1, 2);
    Put(&group, 32, 2);
    Put(&group, static_cast<uint32_t>(image.size()), 4);
    Put(&group, 1, 2);
    EXPECT_EQ(Data(out.block, 14, 101, english), std::vector<uint8_t>(group.begin(), group.end()));
    EXPECT_EQ(Data(out.block, 2, 102, english), std::vector<uint8_t>(dib.begin(), dib.end()));
    // Both LANGUAGE blocks keep their string.
    const std::vector<uint8_t> en = Data(out.block, 6, 104 / 16 + 1, english);
    const std::vector<uint8_t> ja = Data(out.block, 6, 104 / 16 + 1, japanese);
    ASSERT_FALSE(en.empty());
    ASSERT_FALSE(ja.empty());
    EXPECT_EQ(en[(104 % 16) * 2], 10);  // "Moon phase": the strings before it are empty
    EXPECT_EQ(ja[(104 % 16) * 2], 6);
    EXPECT_EQ(ja[(104 % 16) * 2 + 2] | ja[(104 % 16) * 2 + 3] << 8, 0x6708);  // 月
    // The dialog keeps its style and its face.
    const std::vector<uint8_t> dialog = Data(out.block, 5, 103, english);
    ASSERT_GT(dialog.size(), 16u);
    EXPECT_EQ(U32(dialog, 12), static_cast<uint32_t>(DS_SETFONT | DS_FIXEDSYS | DS_SETFOREGROUND | WS_POPUP |
                                                     WS_CAPTION | WS_SYSMENU));
    const std::vector<uint32_t> types = Types(out.block);
    EXPECT_EQ(std::multiset<uint32_t>(types.begin(), types.end()), (std::multiset<uint32_t>{2, 3, 5, 6, 6, 14}));
    EXPECT_EQ(out.dependencies.count("/t/res/item.ico"), 1u);
  }
}

// Each #if names the one string id of its branch that compiles.
TEST(RcExpressions, ConditionsAreCs) {
  const struct {
    const char* condition;
    bool value;
  } cases[] = {
      {"!defined(NOPE) || defined(ONE)", true},
      {"defined ONE && !defined NOPE", true},
      {"defined(ONE) && defined(NOPE)", false},
      {"NOPE", false},                     // a name without a value is 0
      {"NOPE == 0 && ONE == 1", true},
      {"TWO * 3 % 4 == 2", true},
      {"(ONE || NOPE) && (TWO - 2 || ONE)", true},
      {"ONE > TWO || TWO >= 3", false},
      {"-ONE < 0 && ~0 == -1", true},
      {"0 && 1 / 0", false},              // no short cut: see the error case below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    selenodia::rc::RcOutput out;
    std::string error;
    const std::string script = std::string("#define ONE 1\n#define TWO (ONE + 1)\n#if ") + c.condition +
                               "\nSTRINGTABLE\nBEGIN\n 16 \"yes\"\nEND\n#elif 1\nSTRINGTABLE\nBEGIN\n 32 \"no\"\nEND\n#endif\n";
    const bool compiled = Compile(script, &out, &error);
    if (std::string(c.condition).find("1 / 0") != std::string::npos) {
      EXPECT_FALSE(compiled);
      EXPECT_EQ(error, "/t/x.rc:3: cannot evaluate #if 0 && 1 / 0");
      continue;
    }
    ASSERT_TRUE(compiled) << error;
    EXPECT_EQ(StringBlocks(out.block), std::vector<uint32_t>{c.value ? 2u : 3u});
  }
}

TEST(RcScriptText, EncodingsAreTheDevicesTools) {
  struct {
    const char* what;
    std::string script;
    std::u16string text;  // of string 1; empty: the message
    const char* message;
  } const cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBFSTRINGTABLE\nBEGIN\n 1 \"\xC3\xA9\"\nEND\n", u"\u00e9", ""},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0S\0T\0R\0I\0N\0G\0T\0A\0B\0L\0E\0\n\0{\0 \0001\0 \0\"\x30\x42\0\"\0}", 42),
       u"\u3042", ""},
      {"code page 1252", "#pragma code_page(1252)\nSTRINGTABLE\nBEGIN\n 1 \"\xE9\x80\"\nEND\n", u"\u00e9\u20ac", ""},
      // 0x5C is a trail byte of the character, not an escape.
      {"code page 932", "#pragma code_page(932)\nSTRINGTABLE\nBEGIN\n 1 \"\x95\x5C\"\nEND\n", u"\u8868", ""},
      {"back to UTF-8", "#pragma code_page(1252)\n#pragma code_page(DEFAULT)\nSTRINGTABLE\nBEGIN\n 1 \"\xE9\"\nEND\n", u"",
       "/t/x.rc:5: text is not UTF-8"},
      {"ANSI without its code page", "STRINGTABLE\nBEGIN\n 1 \"\xE9\"\nEND\n", u"", "/t/x.rc:3: text is not UTF-8"},
      {"a lead byte alone", "#pragma code_page(932)\n\n\x81\n", u"", "/t/x.rc:3: text is not in code page 932"},
      {"a code page unknown", "#pragma code_page(12345)\nx\n", u"", "/t/x.rc:2: unknown code page 12345"},
      {"an unpaired surrogate", Utf16Le(u"//\n\xD800\n"), u"", "/t/x.rc:2: unpaired surrogate in UTF-16 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    selenodia::rc::RcOutput out;
    std::string error;
    const bool compiled = Compile(c.script, &out, &error);
    EXPECT_EQ(error, c.message);
    if (!compiled || c.text.empty()) {
      EXPECT_TRUE(c.text.empty() && !compiled);
      continue;
    }
    const std::vector<uint8_t> block = Data(out.block, 6, 1, 0);
    ASSERT_GE(block.size(), 4 + 2 * c.text.size());
    std::u16string text;
    for (size_t i = 0; i < block[2]; ++i) text += static_cast<char16_t>(block[4 + 2 * i] | block[5 + 2 * i] << 8);
    EXPECT_EQ(text, c.text);
  }
}

TEST(RcErrors, FilesOfIconsAndBitmapsAreCheckedAtTheirLine) {
  struct {
    const char* what;
    std::map<std::filesystem::path, std::string> files;
    const char* message;
  } const cases[] = {
      {"no such file", {{"/t/x.rc", "\n1 ICON \"res\\\\none.ico\""}}, "/t/x.rc:2: cannot open file \"res\\none.ico\""},
      {"not an icon", {{"/t/x.rc", "1 ICON \"a.ico\""}, {"/t/a.ico", "BM...."}}, "/t/x.rc:1: not an icon file"},
      {"a directory cut short", {{"/t/x.rc", "1 ICON \"a.ico\""}, {"/t/a.ico", IconFile({IconImage(0)}).substr(0, 12)}},
       "/t/x.rc:1: icon file directory cut short"},
      {"an image past the end", {{"/t/x.rc", "1 ICON \"a.ico\""}, {"/t/a.ico", IconFile({IconImage(0)}).substr(0, 40)}},
       "/t/x.rc:1: icon image outside the file"},
      {"not a bitmap", {{"/t/x.rc", "1 BITMAP \"a.bmp\""}, {"/t/a.bmp", IconFile({IconImage(0)})}},
       "/t/x.rc:1: not a bitmap file"},
      {"a resource type still unknown", {{"/t/x.rc", "1 CURSOR \"a.cur\""}}, "/t/x.rc:1: unsupported resource type 'CURSOR'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    selenodia::rc::RcOutput out;
    std::string error;
    EXPECT_FALSE(Compile(c.files, {}, &out, &error));
    EXPECT_EQ(error, c.message);
  }
  // Two icons of two images each: the images are numbered over the script.
  selenodia::rc::RcOutput out;
  std::string error;
  ASSERT_TRUE(Compile({{"/t/x.rc", "1 ICON \"a.ico\"\n2 ICON \"/inc/b.ico\"\n"},
                       {"/t/a.ico", IconFile({IconImage(1), IconImage(2)})},
                       {"/inc/b.ico", IconFile({IconImage(3), IconImage(4)})}},
                      {}, &out, &error))
      << error;
  const std::string fourth = IconImage(4);
  EXPECT_EQ(Data(out.block, 3, 4, 0), std::vector<uint8_t>(fourth.begin(), fourth.end()));
  const std::vector<uint8_t> second = Data(out.block, 14, 2, 0);
  ASSERT_EQ(second.size(), 6u + 2 * 14);
  EXPECT_EQ(second[6 + 12] | second[6 + 13] << 8, 3);
  EXPECT_EQ(second[6 + 14 + 12] | second[6 + 14 + 13] << 8, 4);
}

}  // namespace
