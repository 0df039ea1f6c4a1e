// Device code may include <windows.h> before the standard headers (the
// other order is used by kernel_strings_test.cpp): the WCHAR overloads
// must neither break the standard library nor lose to the C library's
// wchar_t functions.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <iostream>
#include <locale>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

TEST(KernelHeaders, WcharOverloadsWinAfterWindowsH) {
  std::basic_string<WCHAR> path = TEXT("\\windows\\\u00e9t\u00e9.dll");
  std::transform(path.begin(), path.end(), path.begin(), [](WCHAR c) { return towupper(c); });
  EXPECT_EQ(path, std::basic_string<WCHAR>(TEXT("\\WINDOWS\\\u00c9T\u00c9.DLL")));
  static_assert(std::is_same_v<decltype(iswspace(TEXT(' '))), int>);
  EXPECT_TRUE(iswspace(TEXT('\v')));
  EXPECT_EQ(wcslen(path.c_str()), path.size());
  // The C library's own functions are still there for wchar_t.
  EXPECT_EQ(std::wcslen(L"abc"), 3u);
  EXPECT_EQ(std::towupper(static_cast<wint_t>(L'a')), static_cast<wint_t>(L'A'));
  std::wstringstream host;
  host << 12;
  EXPECT_EQ(std::stoi(host.str()), 12);
}
