// Device code may include <windows.h> before the standard headers (the
// other order is used by kernel_strings_test.cpp): the WCHAR overloads
// must neither break the standard library nor lose to the C library's
// wchar_t functions. The headers of an ordinary device project are there,
// under the spellings its sources use.
#include <Windows.h>
#include <ceconfig.h>
#include <altcecrt.h>
#include <TChar.h>
#include <dbgapi.h>
#include <snapi.h>
#include "DeviceResolutionAware.h"
#include "Regext.h"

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

TEST(KernelHeaders, DeviceProjectsGenericTextAndDebugNames) {
  _TCHAR name[16];
  _tcscpy(name, _T("Moon"));
  _tcscat(name, _TEXT("lit"));
  EXPECT_EQ(_tcslen(name), 7u);
  EXPECT_EQ(_tcsicmp(name, TEXT("MOONLIT")), 0);
  EXPECT_EQ(_tcschr(name, _T('l')), name + 4);
  EXPECT_EQ(_ttoi(_T(" 42")), 42);
  EXPECT_EQ(_totupper(_T('a')), _T('A'));
  EXPECT_EQ(_countof(name), 16u);
  // Without DEBUG the debug macros are nothing: their arguments are not
  // evaluated.
  int evaluated = 0;
  DEBUGMSG(++evaluated, (TEXT("%d"), ++evaluated));
  RETAILMSG(++evaluated, (TEXT("x")));
  ASSERT(++evaluated == 0);
  EXPECT_EQ(evaluated, 0);
  // The state values' keys are read with the registry's own types.
  static_assert(std::is_same_v<decltype(SN_TIME_ROOT), HKEY>);
  EXPECT_EQ(std::basic_string<WCHAR>(SN_TIME_PATH), TEXT("System\\State\\DateTime"));
  EXPECT_EQ(SN_POWERBATTERYSTRENGTH_BITMASK | SN_POWERBATTERYSTATE_BITMASK, 0xFFFFFFFFu);
  // The DRA rounding: half away from zero, either sign.
  EXPECT_EQ(HIDPIMulDiv(5, 192, 96), 10);
  EXPECT_EQ(HIDPIMulDiv(-3, 1, 2), -2);
  EXPECT_EQ(HIDPIMulDiv(3, 1, 2), 2);
  EXPECT_EQ(CE_MAJOR_VER, 5);
}

// With UNICODE (every device program), a call written without the W is
// the W function.
#define SPELLED_(name) #name
#define SPELLED(name) SPELLED_(name)
TEST(KernelHeaders, UndecoratedNamesAreTheWideCalls) {
  const struct {
    const char* written;
    const char* expanded;
  } names[] = {
      {"lstrlen", SPELLED(lstrlen)},           {"lstrcmpi", SPELLED(lstrcmpi)},
      {"lstrcpyn", SPELLED(lstrcpyn)},         {"wsprintf", SPELLED(wsprintf)},
      {"OutputDebugString", SPELLED(OutputDebugString)}, {"CreateFile", SPELLED(CreateFile)},
      {"FindFirstFile", SPELLED(FindFirstFile)}, {"LoadLibrary", SPELLED(LoadLibrary)},
      {"GetModuleFileName", SPELLED(GetModuleFileName)}, {"LoadString", SPELLED(LoadString)},
      {"FindResource", SPELLED(FindResource)}, {"CreateEvent", SPELLED(CreateEvent)},
      {"GetDateFormat", SPELLED(GetDateFormat)}, {"GetLocaleInfo", SPELLED(GetLocaleInfo)},
      {"RegOpenKeyEx", SPELLED(RegOpenKeyEx)}, {"CreateWindowEx", SPELLED(CreateWindowEx)},
      {"MessageBox", SPELLED(MessageBox)},     {"ExtTextOut", SPELLED(ExtTextOut)},
  };
  for (const auto& n : names) EXPECT_EQ(std::string(n.expanded), std::string(n.written) + "W");
  WCHAR text[8];
  EXPECT_EQ(wsprintf(text, TEXT("%d"), 42), 2);
  EXPECT_EQ(lstrlen(text), 2);
}
