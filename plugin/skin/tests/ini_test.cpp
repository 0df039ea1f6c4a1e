// IniDocument: how lines become sections, keys and values, and how the
// typed getters read them.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "selenodia/device.h"
#include "skin.h"
#include "temp_device.h"

namespace {

// Every test, and every row of a parameterised test, runs on a fresh fixture and so gets its own
// device.
struct IniFixture : ::testing::Test {
  selenodia::test::TempDevice device;

  // Writes `bytes` as \t.ini and loads it into `doc`.
  bool Load(IniDocument& doc, const std::string& bytes) {
    device.WriteFile("t.ini", bytes);
    return doc.LoadFile(TEXT("\\t.ini"));
  }
};

// One file and one lookup in it. A null `value` expects the key to be absent, while "" expects it
// to be present with nothing after the equals sign.
struct LineCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* value;  // null: the lookup finds nothing
};

// Several rows show what follows from simpler rules. A byte order mark keeps the first line from
// starting with a bracket, so it is no header and the keys below it are dropped as keys before any
// header. Trimming works on the whole line, not on the two sides of the equals sign, so "Color =
// 5" yields the key "Color " and the value " 5".
const LineCase kLineCases[] = {
    {"exact key", "[Panel]\nColor=0x00FF00\n", "Panel", "Color", "0x00FF00"},
    {"keys are case-sensitive", "[Panel]\nColor=0x00FF00\n", "Panel", "color", nullptr},
    {"sections are case-sensitive", "[Panel]\nColor=1\n", "panel", "Color", nullptr},
    {"space before = belongs to the key", "[Panel]\nColor = 5\n", "Panel", "Color", nullptr},
    {"the key with its space", "[Panel]\nColor = 5\n", "Panel", "Color ", " 5"},
    {"space after = belongs to the value", "[Panel]\nColor= 0x10\n", "Panel", "Color", " 0x10"},
    {"comment after a value", "[Panel]\nOpacity=50 # half\n", "Panel", "Opacity", "50"},
    {"# cuts inside a value", "[Moon]\nImageFile=moon#1.bmp\n", "Moon", "ImageFile", "moon"},
    {"commented-out key", "[Moon]\n#ImageFile=a.bmp\n", "Moon", "ImageFile", nullptr},
    {"value keeps further =", "[Date]\nFormat=a=b\n", "Date", "Format", "a=b"},
    {"empty value", "[Panel]\nOpacity=\n", "Panel", "Opacity", ""},
    {"first key wins", "[Panel]\nColor=1\nColor=2\n", "Panel", "Color", "1"},
    {"repeated sections merge", "[Time]\nA=1\n[Date]\nB=2\n[Time]\nC=3\n", "Time", "C", "3"},
    {"first block wins across headers", "[Time]\nA=1\n[Time]\nA=2\n", "Time", "A", "1"},
    {"keys before any header are dropped", "A=1\n[S]\nB=2\n", "S", "A", nullptr},
    {"line without = is skipped", "[S]\nA\nB=2\n", "S", "A", nullptr},
    {"empty key is skipped", "[S]\n=2\n", "S", "", nullptr},
    {"spaces in brackets stay", "[ Panel ]\nColor=1\n", " Panel ", "Color", "1"},
    {"spaced header is another section", "[ Panel ]\nColor=1\n", "Panel", "Color", nullptr},
    {"doubled brackets", "[[Panel]]\nColor=1\n", "Panel", "Color", "1"},
    {"unclosed bracket", "[Panel\nColor=1\n", "Panel", "Color", "1"},
    {"inner bracket stays", "[a]b]\nK=1\n", "a]b", "K", "1"},
    {"[] keeps the current section", "[S]\n[]\nK=1\n", "S", "K", "1"},
    {"byte order mark hides the first header", "\xEF\xBB\xBF[Panel]\nColor=1\n", "Panel", "Color", nullptr},
    {"byte order mark, next header read", "\xEF\xBB\xBF[Panel]\nColor=1\n[Date]\nK=2\n", "Date", "K", "2"},
    {"CR LF line ends", "[Panel]\r\nColor=7\r\n", "Panel", "Color", "7"},
    {"last line without LF", "[Panel]\nColor=7", "Panel", "Color", "7"},
    {"trim set around the line", "\t\v\f [S] \r\n \tK=v \t\r\n", "S", "K", "v"},
    {"header with comment", "[S] # note\nK=1\n", "S", "K", "1"},
};

class IniLines : public IniFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(IniLines, Lookup) {
  const LineCase& c = GetParam();
  IniDocument doc;
  ASSERT_TRUE(Load(doc, c.file));
  const std::string* value = doc.Find(c.section, c.key);
  if (c.value == nullptr) {
    // The message dereferences `value`, which is fine because it is evaluated only when the check
    // fails, and then the pointer is not null.
    EXPECT_EQ(value, nullptr) << "found '" << *value << "'";
  } else {
    // An ASSERT, not an EXPECT: it must end the test before the next line dereferences a null
    // pointer.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, IniLines, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                           // Test names may hold only letters, digits and underscores, so "keys
                           // are case-sensitive" becomes keys_are_case_sensitive. Case names must
                           // still differ after this replacement, since duplicate test names are
                           // rejected.
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(IniFixture, SectionsAreExactlyThoseOfTheFile) {
  IniDocument doc;
  ASSERT_TRUE(Load(doc, "K=0\n[B]\n[A]\nx=1\n[]\n[B]\ny=2\n"));
  std::vector<std::string> names;
  for (const auto& [name, section] : doc.Sections()) names.push_back(name);
  // The map orders names byte-wise, so A comes first although the file opens B first. Neither the
  // key before the first header nor the empty brackets create a section.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  // B is empty when first opened and gets y from its second block; x belongs to A.
  EXPECT_EQ(doc.Sections().at("B").Values().size(), 1u);
}

// Each raw value read by GetInt and GetUInt with the default 77.
struct NumberCase {
  // The value beside a false flag is only a filler and is not compared.
  const char* raw;
  bool intOk;
  LONG intValue;
  bool uintOk;
  DWORD uintValue;
};

// The two readings part at the limits of 32 bits. -4294967295 is too small for a signed number,
// but its magnitude fits an unsigned one and negating it modulo 2^32 gives 1; -4294967296 has a
// magnitude that no longer fits, so both fail.
const NumberCase kNumberCases[] = {
    {"0x00FF00", true, 65280, true, 65280},
    {" 0x10", true, 0, true, 0},  // decimal: the raw value starts with a space
    {"0x", true, 0, true, 0},     // two bytes only: decimal, stops at x
    {"0xZ", false, 0, false, 0},  // the prefix is no digit
    {"0X1f", true, 31, true, 31},
    {"0x1G", true, 1, true, 1},
    {"12px", true, 12, true, 12},
    {"", false, 0, false, 0},
    {"abc", false, 0, false, 0},
    {"010", true, 10, true, 10},  // no octal
    {"+5", true, 5, true, 5},
    {"- 5", false, 0, false, 0},
    {"\t 7", true, 7, true, 7},
    {"1e3", true, 1, true, 1},
    {"-1", true, -1, true, 4294967295u},
    {"-4294967295", false, 0, true, 1},
    {"-4294967296", false, 0, false, 0},
    {"4294967295", false, 0, true, 4294967295u},
    {"4294967296", false, 0, false, 0},
    {"2147483647", true, INT_MAX, true, 2147483647u},
    {"2147483648", false, 0, true, 2147483648u},
    {"-2147483648", true, INT_MIN, true, 2147483648u},
    {"-2147483649", false, 0, true, 2147483647u},
    {"0x7FFFFFFF", true, INT_MAX, true, 0x7FFFFFFFu},
    {"0x80000000", false, 0, true, 0x80000000u},
    {"0xFFFFFFFF", false, 0, true, 0xFFFFFFFFu},
    {"0x100000000", false, 0, false, 0},
    {"99999999999999999999999", false, 0, false, 0},
};

TEST_F(IniFixture, NumbersParseAsAClassicStreamExtraction) {
  std::string file = "[N]\n";
  // Row i is stored under the key "k" plus i, so one load serves the whole table and the loop
  // below finds each row by its index.
  for (size_t i = 0; i < std::size(kNumberCases); ++i)
    file += "k" + std::to_string(i) + "=" + kNumberCases[i].raw + "\n";
  IniDocument doc;
  ASSERT_TRUE(Load(doc, file));
  for (size_t i = 0; i < std::size(kNumberCases); ++i) {
    const NumberCase& c = kNumberCases[i];
    const std::string key = "k" + std::to_string(i);
    SCOPED_TRACE(std::string("raw '") + c.raw + "'");
    // No row expects 77, so a result of 77 can only mean that the default was used.
    EXPECT_EQ(doc.GetInt("N", key.c_str(), 77), c.intOk ? c.intValue : 77);
    EXPECT_EQ(doc.GetUInt("N", key.c_str(), 77), c.uintOk ? c.uintValue : 77u);
  }
}

TEST_F(IniFixture, MissingSectionOrKeyGivesTheDefault) {
  IniDocument doc;
  ASSERT_TRUE(Load(doc, "[Panel]\nColor=5\n"));
  // Covers a missing key in a section that exists; the lookups after it ask for sections that do
  // not exist.
  EXPECT_EQ(doc.GetInt("Panel", "Opacity", -3), -3);
  EXPECT_EQ(doc.GetUInt("Date", "Color", 9u), 9u);
  EXPECT_TRUE(doc.GetBool("Date", "Visible", true));
  EXPECT_EQ(doc.GetString("Moon", "ImageFile", TEXT("x.bmp")), TEXT("x.bmp"));
}

TEST_F(IniFixture, BoolIsAnyNonZeroNumber) {
  IniDocument doc;
  ASSERT_TRUE(Load(doc, "[D]\na=2\nb=0\nc=yes\nd=-1\ne=true\n"));
  EXPECT_TRUE(doc.GetBool("D", "a", false));
  EXPECT_FALSE(doc.GetBool("D", "b", true));
  // "yes" is no number, so the answer follows the default. Asking with both defaults tells this
  // apart from a parsed true or false.
  EXPECT_TRUE(doc.GetBool("D", "c", true));
  EXPECT_FALSE(doc.GetBool("D", "c", false));
  EXPECT_TRUE(doc.GetBool("D", "d", false));
  EXPECT_FALSE(doc.GetBool("D", "e", false));
}

TEST_F(IniFixture, EmptyValueIsAnEmptyStringButNoNumber) {
  IniDocument doc;
  ASSERT_TRUE(Load(doc, "[Panel]\nOpacity=\n"));
  // The key is found in both lookups, but only the number falls back to its default, as there are
  // no digits to parse.
  EXPECT_EQ(doc.GetInt("Panel", "Opacity", 33), 33);
  EXPECT_EQ(doc.GetString("Panel", "Opacity", TEXT("default")), WideString());
}

TEST_F(IniFixture, StringsConvertFromTheAnsiCodePage) {
  selenodia::device::SetSetting("codepage", "932");
  IniDocument doc;
  ASSERT_TRUE(Load(doc,
                   "[Date]\n"
                   "Format=\x93\xfa\x96\x7b yyyy\x94\x4e\n"  // Shift-JIS "日本 yyyy年"
                   "Ascii=ddd, MMM d\n"
                   "Kana=\xb1\xb2\n"));  // half-width katakana, one byte each
  // The second byte of a double-byte character can look like plain ASCII: 0x7B alone would be a
  // brace and 0x4E the letter N. The expected text holds only if the bytes are converted in pairs.
  EXPECT_EQ(doc.GetString("Date", "Format", WideString()), TEXT("\u65E5\u672C yyyy\u5E74"));
  EXPECT_EQ(doc.GetString("Date", "Ascii", WideString()), TEXT("ddd, MMM d"));
  EXPECT_EQ(doc.GetString("Date", "Kana", WideString()), TEXT("\uFF71\uFF72"));
}

TEST_F(IniFixture, StringsFollowTheDevicesCodePage) {
  // The same bytes on a Western device: the conversion is the device's.
  selenodia::device::SetSetting("codepage", "1252");
  IniDocument doc;
  ASSERT_TRUE(Load(doc, "[Date]\nFormat=\x93\xfa\n"));
  EXPECT_EQ(doc.GetString("Date", "Format", WideString()), TEXT("\u201C\u00FA"));
}

TEST_F(IniFixture, EmptyFileLoadsEmpty) {
  IniDocument doc;
  // An empty file is a successful load with no sections, unlike a missing file, for which LoadFile
  // answers false.
  EXPECT_TRUE(Load(doc, ""));
  EXPECT_TRUE(doc.Sections().empty());
}

TEST_F(IniFixture, FailedLoadEmptiesTheDocument) {
  IniDocument doc;
  ASSERT_TRUE(Load(doc, "[Panel]\nOpacity=50\n"));
  // Shows that the first load took effect, so the emptiness checked below comes from the failed
  // one.
  ASSERT_EQ(doc.GetInt("Panel", "Opacity", 0), 50);
  EXPECT_FALSE(doc.LoadFile(TEXT("\\missing.ini")));
  EXPECT_TRUE(doc.Sections().empty());
  EXPECT_EQ(doc.GetInt("Panel", "Opacity", 33), 33);
}

TEST_F(IniFixture, ReloadStartsOver) {
  IniDocument doc;
  ASSERT_TRUE(Load(doc, "[A]\nK=1\n"));
  // The key before the header checks that the section open at the end of the first load is no
  // longer current. The upper-case path in the next line also relies on device file names ignoring
  // case.
  device.WriteFile("u.ini", "K=ignored\n[B]\nK=2\n");
  ASSERT_TRUE(doc.LoadFile(TEXT("\\U.INI")));
  EXPECT_EQ(doc.Find("A", "K"), nullptr);
  // No section carries over from the earlier load either.
  EXPECT_EQ(doc.Find("B", "K") ? *doc.Find("B", "K") : "", "2");
}

TEST_F(IniFixture, LongLinesAcrossReadChunks) {
  // Lines far longer than one read, and a line end right at a chunk edge.
  std::string file = "[S]\nlong=" + std::string(10000, 'v') + "\n";
  // The first line takes 10010 bytes, 1818 past a multiple of 4096. Adding 2274 spaces and the
  // four bytes of "a=1" with its line feed makes 12288, so that line feed is the last byte of the
  // third 4096-byte block. The spaces are trimmed from the key, and "b=2" ends the file without a
  // line feed.
  file += std::string(4096 - (file.size() % 4096) - 4, ' ') + "a=1\nb=2";
  IniDocument doc;
  ASSERT_TRUE(Load(doc, file));
  ASSERT_NE(doc.Find("S", "long"), nullptr);
  // The full length shows that no part of the value was lost or split off where reads meet.
  EXPECT_EQ(doc.Find("S", "long")->size(), 10000u);
  EXPECT_EQ(doc.GetInt("S", "a", 0), 1);
  EXPECT_EQ(doc.GetInt("S", "b", 0), 2);
}

}  // namespace
