// MultiByteToWideChar / WideCharToMultiByte: the device's code pages, the
// size and error rules, and CP_ACP following the device setting.
#include <gtest/gtest.h>

#include <string>
#include <windows.h>

#include "selenodia/device.h"
#include "temp_device.h"

namespace {
using WString = std::basic_string<WCHAR>;

// Converts `bytes` fully (explicit length); empty and the error on failure.
WString ToWide(UINT cp, const std::string& bytes, DWORD flags = 0, DWORD* error = nullptr) {
  SetLastError(0);
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  WString out(static_cast<size_t>(n), u'#');
  if (n > 0) n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  if (error) *error = GetLastError();
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string ToBytes(UINT cp, const WString& text, DWORD flags = 0, BOOL* usedDefault = nullptr,
                    const char* defaultChar = nullptr) {
  int n = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar,
                              usedDefault);
  std::string out(static_cast<size_t>(n), '#');
  if (n > 0)
    n = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar,
                            usedDefault);
  out.resize(static_cast<size_t>(n));
  return out;
}
}  // namespace

TEST(KernelCodePage, RoundTripsPerCodePage) {
  struct Case { UINT cp; std::string bytes; WString text; };
  const Case cases[] = {
      {932, "\x93\xFA\x96\x7B\x8C\xEA", TEXT("\u65E5\u672C\u8A9E")},  // three kanji
      {932, "a\\b", TEXT("a\\b")},               // 0x5C stays the backslash in paths
      {932, "\x81\x60\x82\xA0", TEXT("\uFF5E\u3042")},  // the platform's wave dash, hiragana a
      {932, "\xB1", TEXT("\uFF71")},             // half-width katakana
      {1252, "\x80\xE4\xFF", TEXT("\u20AC\u00E4\u00FF")},
      {1252, "\x81", TEXT("\u0081")},            // undefined bytes pass through as C1 controls
      {CP_UTF8, "\xE6\x9C\x88 \xF0\x9F\x8C\x99", TEXT("\u6708 \U0001F319")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(c.cp, c.bytes), c.text) << c.cp << " " << c.bytes;
    EXPECT_EQ(ToBytes(c.cp, c.text), c.bytes) << c.cp;
  }
}

TEST(KernelCodePage, SizesAndTerminator) {
  WCHAR out[8];
  // -1: the terminator is converted and counted.
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x82\xA0x", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(932, MB_PRECOMPOSED, "\x82\xA0x", -1, out, 8), 3);
  EXPECT_EQ(WString(out), WString(TEXT("\u3042x")));
  // An explicit length converts no terminator.
  EXPECT_EQ(MultiByteToWideChar(932, 0, "abc", 2, out, 8), 2);

  for (WCHAR& w : out) w = u'#';
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(932, 0, "abcd", -1, out, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  char bytes[8];
  EXPECT_EQ(WideCharToMultiByte(932, 0, TEXT("\u3042"), -1, nullptr, 0, nullptr, nullptr), 3);
  EXPECT_EQ(WideCharToMultiByte(932, 0, TEXT("\u3042"), -1, bytes, 8, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(bytes), "\x82\xA0");
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(932, 0, TEXT("\u3042"), -1, bytes, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(KernelCodePage, BadArguments) {
  WCHAR out[8];
  struct Case { UINT cp; DWORD flags; const char* src; int len; DWORD error; };
  const Case cases[] = {
      {932, 0, "abc", 0, ERROR_INVALID_PARAMETER},
      {932, 0, nullptr, 3, ERROR_INVALID_PARAMETER},
      {437, 0, "abc", 3, ERROR_INVALID_PARAMETER},
      {932, MB_COMPOSITE, "abc", 3, ERROR_INVALID_FLAGS},
      {932, MB_USEGLYPHCHARS, "abc", 3, ERROR_INVALID_FLAGS},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.cp, c.flags, c.src, c.len, out, 8), 0) << c.cp;
    EXPECT_EQ(GetLastError(), c.error) << c.cp << " " << c.flags;
  }
  BOOL used = FALSE;
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, TEXT("a"), 1, nullptr, 0, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(KernelCodePage, InvalidCp932Bytes) {
  struct Case { std::string bytes; WString lenient; };
  const Case cases[] = {
      {"a\x82", TEXT("a\u30FB")},         // lead byte cut off by the end
      {"\x82 b", TEXT("\u30FB b")},       // lead byte with a byte that cannot trail
      {"\x80x", TEXT("\u30FBx")},         // a byte that is neither lead nor single
      {"\x85\x40", TEXT("\u30FB")},       // a valid shape with nothing mapped to it
  };
  for (const Case& c : cases) {
    DWORD error = 0;
    EXPECT_EQ(ToWide(932, c.bytes, 0, &error), c.lenient) << c.bytes;
    EXPECT_EQ(ToWide(932, c.bytes, MB_ERR_INVALID_CHARS, &error), WString()) << c.bytes;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.bytes;
  }
  DWORD error = 0;
  EXPECT_EQ(ToWide(CP_UTF8, "a\xC3", 0, &error), WString(TEXT("a\uFFFD")));
  EXPECT_EQ(ToWide(CP_UTF8, "\xED\xA0\x80", MB_ERR_INVALID_CHARS, &error), WString());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(KernelCodePage, UnmappableCharactersUseTheDefault) {
  BOOL used = FALSE;
  EXPECT_EQ(ToBytes(1252, TEXT("a\u3042b"), 0, &used), "a?b");
  EXPECT_TRUE(used);
  EXPECT_EQ(ToBytes(1252, TEXT("a\u3042"), 0, &used, "*"), "a*");
  EXPECT_EQ(ToBytes(1252, TEXT("ab"), 0, &used), "ab");
  EXPECT_FALSE(used);
  EXPECT_EQ(ToBytes(932, TEXT("\u00E4"), WC_NO_BEST_FIT_CHARS, &used), "?");
  EXPECT_TRUE(used);

  WString lone = TEXT("a");
  lone += WCHAR(0xD800);
  EXPECT_EQ(ToBytes(CP_UTF8, lone), "a\xEF\xBF\xBD");
  SetLastError(0);
  EXPECT_EQ(ToBytes(CP_UTF8, lone, WC_ERR_INVALID_CHARS), "");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(KernelCodePage, AnsiCodePageIsTheDeviceSetting) {
  selenodia::test::TempDevice device;
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(ToWide(CP_ACP, "\x82\xA0"), WString(TEXT("\u3042")));
  selenodia::device::SetSetting("codepage", "1252");
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(ToWide(CP_ACP, "\x82\xA0"), WString(TEXT("\u201A\u00A0")));
  selenodia::device::SetSetting("codepage", "65001");
  EXPECT_EQ(ToBytes(CP_ACP, TEXT("\u00E4")), "\xC3\xA4");
  selenodia::device::SetSetting("codepage", "850");  // not supported: the default
  EXPECT_EQ(GetACP(), 932u);
}
