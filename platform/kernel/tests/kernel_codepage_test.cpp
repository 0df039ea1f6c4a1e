// MultiByteToWideChar / WideCharToMultiByte: the device's code pages, the
// size and error rules, and CP_ACP following the device setting.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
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
      {"\x82 b", TEXT("\u30FBb")},        // a lead byte takes the next byte, whatever it is
      {"\xE9\xFF", TEXT("\u30FB")},       // one default for the pair, not two
      {"\x81\x7F" "a", TEXT("\u30FBa")},
      {"\x85\x40", TEXT("\u30FB")},       // a valid shape with nothing mapped to it
      {"\xFC\xFC", TEXT("\u30FB")},
  };
  for (const Case& c : cases) {
    DWORD error = 0;
    EXPECT_EQ(ToWide(932, c.bytes, 0, &error), c.lenient) << c.bytes;
    EXPECT_EQ(ToWide(932, c.bytes, MB_ERR_INVALID_CHARS, &error), WString()) << c.bytes;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.bytes;
  }
  // A NUL after a lead byte stays the terminator.
  WCHAR out[4];
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x82", -1, out, 4), 2);
  EXPECT_EQ(out[0], u'\u30FB');
  EXPECT_EQ(out[1], 0);
  DWORD error = 0;
  EXPECT_EQ(ToWide(CP_UTF8, "a\xC3", 0, &error), WString(TEXT("a\uFFFD")));
  EXPECT_EQ(ToWide(CP_UTF8, "\xED\xA0\x80", MB_ERR_INVALID_CHARS, &error), WString());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

// The single bytes of 932 both ways, as the platform's table has them:
// controls unchanged, 0x80, 0xA0 and 0xFD-0xFF to their own characters.
TEST(KernelCodePage, Cp932SingleBytes) {
  struct Case { unsigned char byte; WCHAR unit; };
  const Case cases[] = {
      {0x1A, 0x001A}, {0x1C, 0x001C}, {0x7F, 0x007F}, {0x5C, 0x005C}, {0x7E, 0x007E},
      {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xA1, 0xFF61}, {0xDF, 0xFF9F},
      {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
  };
  for (const Case& c : cases) {
    std::string byte(1, static_cast<char>(c.byte));
    DWORD error = 0;
    EXPECT_EQ(ToWide(932, byte, MB_ERR_INVALID_CHARS, &error), WString(1, c.unit)) << std::hex << int(c.byte);
    BOOL used = TRUE;
    EXPECT_EQ(ToBytes(932, WString(1, c.unit), 0, &used), byte) << std::hex << int(c.unit);
    EXPECT_FALSE(used);
  }
}

// Every two-byte code of 932: the platform's table maps 9604 of them (the
// 7724 of JIS X 0208 and its extension rows and the 1880 user-defined ones)
// and every one reads back from what it writes. A character with two codes
// is written with the platform's choice: JIS row 2 before the NEC row 13,
// the NEC row 13 before the IBM rows, the IBM rows before the NEC-selected
// ones; those are the only codes that do not come back as themselves.
TEST(KernelCodePage, Cp932EveryTwoByteCode) {
  int mapped = 0, userDefined = 0;
  std::map<std::pair<int, int>, int> moved;  // (lead byte read, lead byte written) -> codes
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      DWORD error = 0;
      WString text = ToWide(932, code, MB_ERR_INVALID_CHARS, &error);
      if (text.empty()) continue;
      ++mapped;
      ASSERT_EQ(text.size(), 1u) << std::hex << lead << trail;
      if (text[0] >= 0xE000 && text[0] <= 0xE757) {
        ++userDefined;
        EXPECT_EQ(int(text[0]), 0xE000 + (lead - 0xF0) * 188 + (trail - 0x40 - (trail > 0x7F)))
            << std::hex << lead << trail;
      }
      BOOL used = TRUE;
      std::string back = ToBytes(932, text, 0, &used);
      EXPECT_FALSE(used);
      ASSERT_EQ(back.size(), 2u) << std::hex << lead << trail;
      EXPECT_EQ(ToWide(932, back), text) << std::hex << lead << trail;
      if (back != code) ++moved[{lead, static_cast<unsigned char>(back[0])}];
    }
  }
  EXPECT_EQ(mapped, 9604);
  EXPECT_EQ(userDefined, 1880);
  int nec = moved[{0x87, 0x81}];
  int selected = moved[{0xED, 0xFA}] + moved[{0xED, 0xFB}] + moved[{0xED, 0xFC}] + moved[{0xEE, 0xFA}] +
                 moved[{0xEE, 0xFB}] + moved[{0xEE, 0xFC}];
  int ibm = moved[{0xFA, 0x81}] + moved[{0xFA, 0x87}];
  int notSign = moved[{0xEE, 0x81}];  // the NEC-selected not sign goes to JIS row 2
  int total = 0;
  for (const auto& [rows, n] : moved) total += n;
  EXPECT_EQ(nec, 9);
  EXPECT_EQ(ibm, 15);
  EXPECT_EQ(selected + notSign, 374);
  EXPECT_EQ(total, nec + ibm + selected + notSign) << "no other code may move";

  // Where the platform's table differs from JIS and IBM tables.
  struct Case { std::string code; WCHAR unit; };
  const Case cases[] = {
      {"\x81\x60", 0xFF5E}, {"\x81\x61", 0x2225}, {"\x81\x7C", 0xFF0D}, {"\x81\x91", 0xFFE0},
      {"\x81\x92", 0xFFE1}, {"\x81\xCA", 0xFFE2}, {"\x81\x5F", 0xFF3C}, {"\x87\x40", 0x2460},
      {"\x87\x54", 0x2160}, {"\xFA\x40", 0x2170}, {"\xFA\x5C", 0x7E8A}, {"\xF0\x40", 0xE000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(932, c.code), WString(1, c.unit)) << std::hex << int(c.unit);
    EXPECT_EQ(ToBytes(932, WString(1, c.unit)), c.code) << std::hex << int(c.unit);
  }
  EXPECT_EQ(ToBytes(932, TEXT("\u2170\u7E8A\uFFE2\u2235")), "\xFA\x40\xFA\x5C\x81\xCA\x81\xE6");
  EXPECT_EQ(ToWide(932, "\xEE\xEF\xED\x40\xEE\xF9\x87\x9A"), WString(TEXT("\u2170\u7E8A\uFFE2\u2235")));
}

TEST(KernelCodePage, UnmappableCharactersUseTheDefault) {
  BOOL used = FALSE;
  EXPECT_EQ(ToBytes(1252, TEXT("a\u3042b"), 0, &used), "a?b");
  EXPECT_TRUE(used);
  EXPECT_EQ(ToBytes(1252, TEXT("a\u3042"), 0, &used, "*"), "a*");
  EXPECT_EQ(ToBytes(1252, TEXT("ab"), 0, &used), "ab");
  EXPECT_FALSE(used);
  struct Case { WString text; std::string bytes; };
  const Case cases[] = {
      {TEXT("\u00E4"), "?"},
      {TEXT("a\u00ADb"), "a?b"},            // a soft hyphen is a character too
      {TEXT("\u200B"), "?"},
      {TEXT("\U0001F319x"), "?x"},          // a surrogate pair is one character
      {WString(1, WCHAR(0xDC00)), "?"},     // so is a lone surrogate
      {TEXT("\u30FB"), "\x81\x45"},         // the default of the other way is mapped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToBytes(932, c.text, WC_NO_BEST_FIT_CHARS, &used), c.bytes);
    EXPECT_EQ(used, c.bytes.find('?') != std::string::npos ? TRUE : FALSE);
  }
  EXPECT_EQ(ToBytes(932, TEXT("\u00E4"), 0, &used, "*"), "*");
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
