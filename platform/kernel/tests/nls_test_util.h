// Small helpers of the locale, time zone and clock tests.
#ifndef SELENODIA_NLS_TEST_UTIL_H
#define SELENODIA_NLS_TEST_UTIL_H

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "selenodia/text.h"

namespace nls_test {

// Builds test inputs from plain numbers and strings: SYSTEMTIME values, registry overrides and
// UTF-8 text for messages. At adds the time of day to what Day returns, and fields not given,
// wDayOfWeek among them, stay zero. Nothing is range-checked, so tests can also build invalid
// dates.
inline SYSTEMTIME Day(int y, int m, int d) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  return st;
}

inline SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
  SYSTEMTIME st = Day(y, mo, d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  st.wSecond = static_cast<WORD>(s);
  st.wMilliseconds = static_cast<WORD>(ms);
  return st;
}

// Writes (or with a null value deletes) HKLM\nls\overrides `name`.
inline void SetOverride(const WCHAR* name, const WCHAR* value) {
  HKEY key = nullptr;
  // A failed ASSERT returns from this helper only; the calling test goes on.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"nls\\overrides", 0, nullptr, 0, 0, nullptr, &key,
                                           nullptr));
  if (value) {
    const std::u16string v(value);
    // The size is in bytes and includes the terminator: "," takes 4.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                                            static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR))));
  } else {
    RegDeleteValueW(key, name);
  }
  RegCloseKey(key);
}

// UTF-8 for readable failure messages.
inline std::string U8(const std::u16string& s) { return selenodia::text::Utf8(s); }

}  // namespace nls_test

#endif
