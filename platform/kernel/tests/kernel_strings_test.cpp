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

using WString = std::basic_string<WCHAR>;

TEST(KernelStrings, CaseMappingIsOursAndPerUnit) {
  static_assert(std::is_same_v<decltype(towupper(TEXT('a'))), WCHAR>);
  static_assert(std::is_same_v<decltype(towlower(TEXT('A'))), WCHAR>);
  struct Case { WCHAR in, upper, lower; };
  const Case cases[] = {
      {u'a', u'A', u'a'},         {u'Z', u'Z', u'z'},     {u'1', u'1', u'1'},
      {u'\u00E4', u'\u00C4', u'\u00E4'},  // a umlaut: not ASCII, still mapped
      {u'\u00DF', u'\u00DF', u'\u00DF'},  // sharp s: full mapping "SS" is not simple
      {u'\u017F', u'S', u'\u017F'},       // long s upper-cases to S
      {u'\u3042', u'\u3042', u'\u3042'},  // hiragana has no case
      {u'\uFF41', u'\uFF21', u'\uFF41'},  // full-width a
      {WCHAR(0xD801), WCHAR(0xD801), WCHAR(0xD801)},  // a lone surrogate stays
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

TEST(KernelStrings, FormatDirectives) {
  WCHAR out[1100];
  struct Case { const WCHAR* fmt; int a; const WCHAR* expect; };
  const Case cases[] = {
      {TEXT("%d"), -7, TEXT("-7")},
      {TEXT("%02d"), 5, TEXT("05")},
      {TEXT("%02d"), 123, TEXT("123")},
      {TEXT("%03d"), -5, TEXT("-05")},
      {TEXT("%u"), -1, TEXT("4294967295")},
      {TEXT("%x"), 0xBEEF, TEXT("beef")},
      {TEXT("%X"), 0xBEEF, TEXT("BEEF")},
      {TEXT("%04x"), 0x1A, TEXT("001a")},
      {TEXT("%4d|"), 12, TEXT("  12|")},
      {TEXT("%-4d|"), 12, TEXT("12  |")},
      {TEXT("%ld"), 2147483647, TEXT("2147483647")},
      {TEXT("%d%%"), 42, TEXT("42%")},
      {TEXT("%c"), u'\u6708', TEXT("\u6708")},
  };
  for (const Case& c : cases) {
    int n = wsprintfW(out, c.fmt, c.a);
    EXPECT_EQ(WString(out), WString(c.expect));
    EXPECT_EQ(n, lstrlenW(c.expect));
  }
  EXPECT_EQ(wsprintfW(out, TEXT("%d%s%d"), 15, TEXT("."), 1), 4);
  EXPECT_EQ(WString(out), WString(TEXT("15.1")));
  EXPECT_EQ(wsprintfW(out, TEXT("%02d:%02d"), 7, 5), 5);
  EXPECT_EQ(WString(out), WString(TEXT("07:05")));
  wsprintfW(out, TEXT("[%s]"), static_cast<const WCHAR*>(nullptr));
  EXPECT_EQ(WString(out), WString(TEXT("[(null)]")));
}

TEST(KernelStrings, FormatRefusesUnsupportedDirectives) {
  WCHAR out[64];
  for (const WCHAR* fmt : {TEXT("a%fb"), TEXT("%.2d"), TEXT("%*d"), TEXT("%hs"), TEXT("%S"), TEXT("%p"), TEXT("%lld"), TEXT("x%")}) {
    out[0] = u'#';
    SetLastError(0);
    EXPECT_EQ(wsprintfW(out, fmt, 1, 2), -1) << std::string(fmt, fmt + lstrlenW(fmt));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST(KernelStrings, FormatStopsAtThePlatformLimit) {
  WString longText(2000, u'y');
  std::vector<WCHAR> out(2100, u'#');
  int n = wsprintfW(out.data(), TEXT("%s"), longText.c_str());
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(out[1023], 0);
  EXPECT_EQ(out[1024], u'#');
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
