// Wide strings, wsprintfW, MulDiv and the last-error value, as the platform
// answers them. The standard headers come first on purpose: the WCHAR
// overloads must win over the C library's wchar_t ones. (GoogleTest comes
// before windows.h, whose _WIN32_WCE would make it take the device's road.)
#include <gtest/gtest.h>

#include <cwctype>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <windows.h>

#include "temp_device.h"

using WString = std::basic_string<WCHAR>;

TEST(KernelStrings, CaseMappingIsOursAndPerUnit) {
  static_assert(std::is_same_v<decltype(towupper(TEXT('a'))), WCHAR>);
  static_assert(std::is_same_v<decltype(towlower(TEXT('A'))), WCHAR>);
  struct Case { WCHAR in, upper, lower; };
  const Case cases[] = {
      {u'a', u'A', u'a'},         {u'Z', u'Z', u'z'},     {u'1', u'1', u'1'},
      {u'\u00E4', u'\u00C4', u'\u00E4'},  // a umlaut: not ASCII, still mapped
      {u'\u00DF', u'\u00DF', u'\u00DF'},  // sharp s: full mapping "SS" is not simple
      {u'\u3042', u'\u3042', u'\u3042'},  // hiragana has no case
      {u'\uFF41', u'\uFF21', u'\uFF41'},  // full-width a
      {u'\uFF3A', u'\uFF3A', u'\uFF5A'},  // full-width Z
      {u'\u03B1', u'\u0391', u'\u03B1'},  // Greek alpha
      {u'\u03A3', u'\u03A3', u'\u03C3'},  // capital sigma lowers to the medial form
      {u'\u0434', u'\u0414', u'\u0434'},  // Cyrillic de
      {u'\u0401', u'\u0401', u'\u0451'},  // Cyrillic Io
      {u'\u00FF', u'\u0178', u'\u00FF'},  // y diaeresis: its capital lies outside Latin-1
      {u'\u01C6', u'\u01C4', u'\u01C6'},  // dz caron: both ways between the two full forms
      {WCHAR(0xD801), WCHAR(0xD801), WCHAR(0xD801)},  // a lone surrogate stays
      // A unit changes only where the mapping goes both ways: these upper-
      // or lower-case to a character that maps back to another one.
      {u'\u00B5', u'\u00B5', u'\u00B5'},  // micro sign (upper: capital mu, which lowers to mu)
      {u'\u0131', u'\u0131', u'\u0131'},  // dotless i (upper: I)
      {u'\u017F', u'\u017F', u'\u017F'},  // long s (upper: S)
      {u'\u01C5', u'\u01C5', u'\u01C5'},  // title-case Dz caron
      {u'\u03C2', u'\u03C2', u'\u03C2'},  // final sigma (upper: capital sigma)
      {u'\u0130', u'\u0130', u'\u0130'},  // I with dot above (lower: i)
      {u'\u212A', u'\u212A', u'\u212A'},  // Kelvin sign (lower: k)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(towupper(c.in), c.upper) << std::hex << int(c.in);
    EXPECT_EQ(towlower(c.in), c.lower) << std::hex << int(c.in);
  }
  // The item upper-cases a path unit by unit.
  WString path = TEXT("\\Program Files\\Selenodia\\Default.skn");
  for (WCHAR& ch : path) ch = towupper(ch);
  EXPECT_EQ(path, WString(TEXT("\\PROGRAM FILES\\SELENODIA\\DEFAULT.SKN")));
}

TEST(KernelStrings, SpaceClassIsTheSixAsciiSpaces) {
  for (WCHAR c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r'}) EXPECT_TRUE(iswspace(c)) << int(c);
  for (WCHAR c : {u'a', u'\0', u'\x1F', u'\u00A0', u'\u3000', u'\x85'}) EXPECT_FALSE(iswspace(c)) << int(c);
}

TEST(KernelStrings, CopyAndTruncate) {
  WCHAR buf[8];
  struct Case { const WCHAR* src; int max; const WCHAR* expect; };
  const Case cases[] = {
      {TEXT("abcdef"), 8, TEXT("abcdef")},
      {TEXT("abcdef"), 4, TEXT("abc")},   // max - 1 characters and a terminator
      {TEXT("abcdef"), 1, TEXT("")},
      {TEXT("abc"), 3, TEXT("ab")},
      {TEXT(""), 5, TEXT("")},
  };
  for (const Case& c : cases) {
    for (WCHAR& w : buf) w = u'#';
    EXPECT_EQ(lstrcpynW(buf, c.src, c.max), buf);
    EXPECT_EQ(WString(buf), WString(c.expect)) << c.max;
    int len = lstrlenW(c.expect);
    EXPECT_EQ(buf[len + 1], u'#') << "wrote past the terminator";
  }
  buf[0] = u'#';
  lstrcpynW(buf, TEXT("abc"), 0);
  EXPECT_EQ(buf[0], u'#');

  EXPECT_EQ(lstrlenW(nullptr), 0);
  lstrcpyW(buf, TEXT("ab"));
  lstrcatW(buf, TEXT("cd"));
  EXPECT_EQ(WString(buf), WString(TEXT("abcd")));
  EXPECT_EQ(lstrlenW(buf), 4);

  WCHAR pad[5] = {u'#', u'#', u'#', u'#', u'#'};
  wcsncpy(pad, TEXT("ab"), 4);
  EXPECT_EQ(pad[2], 0);
  EXPECT_EQ(pad[3], 0);
  EXPECT_EQ(pad[4], u'#');
}

TEST(KernelStrings, Compare) {
  struct Case { const WCHAR* a; const WCHAR* b; int cmp, cmpi; };
  const Case cases[] = {
      {TEXT("abc"), TEXT("abc"), 0, 0},
      {TEXT("abc"), TEXT("ABC"), 1, 0},
      {TEXT("abc"), TEXT("abd"), -1, -1},
      {TEXT("ab"), TEXT("abc"), -1, -1},
      {TEXT("Default.skn"), TEXT("DEFAULT.SKN"), 1, 0},
      {TEXT("\u00E4"), TEXT("\u00C4"), 1, 0},
      {nullptr, TEXT(""), -1, -1},
      {nullptr, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp);
    EXPECT_EQ(lstrcmpW(c.b, c.a), -c.cmp);
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.cmpi);
  }
  EXPECT_EQ(_wcsnicmp(TEXT("abcX"), TEXT("ABCy"), 3), 0);
  // The C runtime folds to lower case, so '_' (between 'Z' and 'a') sorts
  // before the letters there, and after them in lstrcmpiW's upper case.
  EXPECT_EQ(_wcsicmp(TEXT("_x"), TEXT("Ax")), -1);
  EXPECT_EQ(_wcsnicmp(TEXT("B_"), TEXT("ba"), 2), -1);
  EXPECT_EQ(_wcsicmp(TEXT("Default.SKN"), TEXT("default.skn")), 0);
  EXPECT_EQ(lstrcmpiW(TEXT("_x"), TEXT("Ax")), 1);
  EXPECT_NE(wcsncmp(TEXT("abcX"), TEXT("abcy"), 4), 0);
  const WCHAR* path = TEXT("\\a\\b.dll");
  EXPECT_EQ(wcsrchr(path, u'\\'), path + 2);
  EXPECT_EQ(wcschr(path, u'.'), path + 4);
  EXPECT_EQ(wcschr(path, u'z'), nullptr);
}

TEST(KernelStrings, Numbers) {
  EXPECT_DOUBLE_EQ(_wtof(TEXT("  -35.5e1x")), -355.0);
  EXPECT_DOUBLE_EQ(_wtof(TEXT("+2.5")), 2.5);
  EXPECT_EQ(_wtof(TEXT("+-2")), 0.0);
  EXPECT_EQ(_wtof(TEXT("abc")), 0.0);
  EXPECT_EQ(_wtoi(TEXT("-42 ")), -42);
  EXPECT_EQ(_wtol(TEXT("\t17")), 17);
}

// Formats with the given arguments; checks that the count returned is the
// length written.
template <typename... Args>
WString Formatted(const WCHAR* fmt, Args... args) {
  WCHAR out[1100];
  int n = wsprintfW(out, fmt, args...);
  EXPECT_EQ(n, lstrlenW(out)) << std::string(fmt, fmt + lstrlenW(fmt));
  return WString(out);
}

TEST(KernelStrings, FormatNumbers) {
  struct Case { const WCHAR* fmt; int a; const WCHAR* expect; };
  const Case cases[] = {
      {TEXT("%d"), -7, TEXT("-7")},
      {TEXT("%i"), 42, TEXT("42")},
      {TEXT("%02d"), 5, TEXT("05")},
      {TEXT("%02d"), 123, TEXT("123")},
      {TEXT("%03d"), -5, TEXT("-05")},
      {TEXT("%u"), -1, TEXT("4294967295")},
      {TEXT("%x"), 0xBEEF, TEXT("beef")},
      {TEXT("%X"), 0xBEEF, TEXT("BEEF")},
      {TEXT("%04x"), 0x1A, TEXT("001a")},
      {TEXT("%4d|"), 12, TEXT("  12|")},
      {TEXT("%-4d|"), 12, TEXT("12  |")},
      {TEXT("%-04d|"), 12, TEXT("12  |")},  // left alignment pads with blanks
      {TEXT("%d%%"), 42, TEXT("42%")},
      // '#' puts the prefix before the digits and inside zero padding.
      {TEXT("%#x"), 0x1A, TEXT("0x1a")},
      {TEXT("%#X"), 0x1A, TEXT("0X1A")},
      {TEXT("%#06x"), 0x1A, TEXT("0x001a")},
      {TEXT("%#-6x|"), 0x1A, TEXT("0x1a  |")},
      {TEXT("%#d"), 26, TEXT("26")},
      // The precision is the least number of digits, and at least one.
      {TEXT("%.3d"), 7, TEXT("007")},
      {TEXT("%.3d"), -7, TEXT("-007")},
      {TEXT("%6.3d|"), 7, TEXT("   007|")},
      {TEXT("%-6.3d|"), 7, TEXT("007   |")},
      {TEXT("%.2d"), 1234, TEXT("1234")},
      {TEXT("%.4X"), 0xA, TEXT("000A")},
      {TEXT("%.0d"), 0, TEXT("0")},
      {TEXT("%.d"), 0, TEXT("0")},
      // Size prefixes: l is the platform's 32 bits, h takes the low 16 bits.
      {TEXT("%ld"), 2147483647, TEXT("2147483647")},
      {TEXT("%lu"), -1, TEXT("4294967295")},
      {TEXT("%lX"), -1, TEXT("FFFFFFFF")},
      {TEXT("%hd"), 70000, TEXT("4464")},
      {TEXT("%hd"), 0xFFFF, TEXT("-1")},
      {TEXT("%hu"), 0x12345, TEXT("9029")},
      {TEXT("%hx"), 0x12345, TEXT("2345")},
  };
  for (const Case& c : cases) EXPECT_EQ(Formatted(c.fmt, c.a), WString(c.expect));

  struct Case64 { const WCHAR* fmt; int64_t a; const WCHAR* expect; };
  const Case64 wide[] = {
      {TEXT("%I64d"), -1234567890123, TEXT("-1234567890123")},
      {TEXT("%I64i"), INT64_MIN, TEXT("-9223372036854775808")},
      {TEXT("%I64u"), -1, TEXT("18446744073709551615")},
      {TEXT("%I64x"), 0x123456789AB, TEXT("123456789ab")},
      {TEXT("%#018I64X"), 0x123456789AB, TEXT("0X00000123456789AB")},
  };
  for (const Case64& c : wide) EXPECT_EQ(Formatted(c.fmt, c.a), WString(c.expect));
  // A 64-bit argument is read whole: the next directive gets its own.
  EXPECT_EQ(Formatted(TEXT("%I64d/%d"), int64_t{1} << 40, 7), WString(TEXT("1099511627776/7")));
  EXPECT_EQ(Formatted(TEXT("%d%s%d"), 15, TEXT("."), 1), WString(TEXT("15.1")));
  EXPECT_EQ(Formatted(TEXT("%02d:%02d"), 7, 5), WString(TEXT("07:05")));
}

TEST(KernelStrings, FormatCharactersAndStrings) {
  selenodia::test::TempDevice device;  // narrow text is the device's code page 932
  struct Case { const WCHAR* fmt; int a; const WCHAR* expect; };
  const Case chars[] = {
      {TEXT("%c"), u'\u6708', TEXT("\u6708")},
      {TEXT("%lc"), u'\u6708', TEXT("\u6708")},
      {TEXT("%3c|"), u'a', TEXT("  a|")},
      {TEXT("%-3c|"), u'a', TEXT("a  |")},
      {TEXT("[%c]"), 0, TEXT("[]")},  // a zero character prints nothing
      {TEXT("[%C]"), 0, TEXT("[]")},
      {TEXT("%C"), 'A', TEXT("A")},
      {TEXT("%hc"), 'B', TEXT("B")},
      {TEXT("%hC"), 0xB1, TEXT("\uFF71")},  // half-width katakana a
      {TEXT("%C"), 0x141, TEXT("A")},       // a narrow character is one byte
  };
  for (const Case& c : chars) EXPECT_EQ(Formatted(c.fmt, c.a), WString(c.expect));

  struct WideCase { const WCHAR* fmt; const WCHAR* a; const WCHAR* expect; };
  const WideCase strings[] = {
      {TEXT("%s"), TEXT("abc"), TEXT("abc")},
      {TEXT("%ls"), TEXT("abc"), TEXT("abc")},
      {TEXT("%lS"), TEXT("abc"), TEXT("abc")},
      {TEXT("%5s|"), TEXT("abc"), TEXT("  abc|")},
      {TEXT("%-5s|"), TEXT("abc"), TEXT("abc  |")},
      {TEXT("%.2s|"), TEXT("abc"), TEXT("ab|")},
      {TEXT("%5.2s|"), TEXT("abc"), TEXT("   ab|")},
      {TEXT("%.0s|"), TEXT("abc"), TEXT("|")},
      {TEXT("%.9s|"), TEXT("abc"), TEXT("abc|")},
      {TEXT("[%s]"), nullptr, TEXT("[(null)]")},
  };
  for (const WideCase& c : strings) EXPECT_EQ(Formatted(c.fmt, c.a), WString(c.expect));

  struct NarrowCase { const WCHAR* fmt; const char* a; const WCHAR* expect; };
  const NarrowCase narrow[] = {
      {TEXT("%S"), "abc", TEXT("abc")},
      {TEXT("%hs"), "abc", TEXT("abc")},
      {TEXT("%hS"), "abc", TEXT("abc")},
      {TEXT("%S"), "\x93\xFA\x96\x7B", TEXT("\u65E5\u672C")},  // Shift_JIS bytes of two kanji
      {TEXT("%.1S|"), "\x93\xFA\x96\x7B", TEXT("\u65E5|")},
      {TEXT("%4S|"), "\x93\xFA\x96\x7B", TEXT("  \u65E5\u672C|")},
      {TEXT("[%S]"), nullptr, TEXT("[(null)]")},
  };
  for (const NarrowCase& c : narrow) EXPECT_EQ(Formatted(c.fmt, c.a), WString(c.expect));
}

// What is not a directive: a '%' before another character prints that
// character and takes no argument; a '%' at the very end prints nothing.
TEST(KernelStrings, FormatOddities) {
  struct Case { const WCHAR* fmt; const WCHAR* expect; };
  const Case cases[] = {
      {TEXT("%q%d"), TEXT("q5")},
      {TEXT("100%%"), TEXT("100%")},
      {TEXT("a%fb%d"), TEXT("afb5")},
      {TEXT("%*d"), TEXT("*d")},
      {TEXT("%p"), TEXT("p")},
      {TEXT("%lld"), TEXT("ld")},
      {TEXT("%5q|"), TEXT("q|")},
      {TEXT("x%"), TEXT("x")},
      {TEXT("x%-0"), TEXT("x")},
      {TEXT("x%5"), TEXT("x")},
      {TEXT("x%.3l"), TEXT("x")},
      {TEXT("%I6d"), TEXT("I6d")},
  };
  for (const Case& c : cases) EXPECT_EQ(Formatted(c.fmt, 5), WString(c.expect));
  WCHAR out[8];
  EXPECT_EQ(wsprintfW(nullptr, TEXT("%d"), 1), -1);
  EXPECT_EQ(wsprintfW(out, nullptr), -1);
}

TEST(KernelStrings, FormatStopsAtThePlatformLimit) {
  WString longText(2000, u'y');
  std::vector<WCHAR> out(2100, u'#');
  int n = wsprintfW(out.data(), TEXT("%s"), longText.c_str());
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(out[1023], 0);
  EXPECT_EQ(out[1024], u'#');
  // Padding stops at the limit too.
  std::fill(out.begin(), out.end(), u'#');
  EXPECT_EQ(wsprintfW(out.data(), TEXT("%-1500d|"), 7), 1023);
  EXPECT_EQ(out[0], u'7');
  EXPECT_EQ(out[1022], u' ');
  EXPECT_EQ(out[1023], 0);
}

TEST(KernelStrings, MulDivRoundsHalfAwayFromZero) {
  struct Case { int a, b, c, expect; };
  const Case cases[] = {
      {9, 96, 72, 12},  {9, 192, 72, 24}, {10, 96, 72, 13},  // 13.33
      {1, 1, 2, 1},     {-1, 1, 2, -1},   {1, -1, 2, -1},    {1, 1, -2, -1},
      {-1, -1, -2, -1}, {5, 1, 3, 2},     {4, 1, 3, 1},      {-5, 1, 3, -2},
      {0, 5, 7, 0},     {1, 2, 0, -1},    {0x40000000, 4, 2, -1},  // overflow
      {0x40000000, 4, 4, 0x40000000},     // 64-bit product
  };
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expect) << c.a << "*" << c.b << "/" << c.c;
}

TEST(KernelStrings, LastErrorIsPerThread) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  DWORD other = 1;
  std::thread([&] { other = GetLastError(); SetLastError(ERROR_ACCESS_DENIED); }).join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}
