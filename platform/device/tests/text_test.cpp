/*
 * Checks conversion between UTF-8 and UTF-16, both for valid text and for malformed input.
 */
#include <gtest/gtest.h>

#include "selenodia/text.h"

using selenodia::text::Utf16;
using selenodia::text::Utf8;

TEST(Text, RoundTripsEveryPlane) {
  // The moon emoji lies beyond the 16-bit range, so it takes a surrogate pair in UTF-16 and four
  // bytes in UTF-8.
  const std::u16string samples[] = {u"", u"Default.skn", u"月齢 12.3", u"\U0001F319 moon", u"\u00e9\u00df"};
  for (const auto& s : samples) EXPECT_EQ(Utf16(Utf8(s)), s);
  EXPECT_EQ(Utf8(u"月"), "\xe6\x9c\x88");
  EXPECT_EQ(Utf8(static_cast<const char16_t*>(nullptr)), "");
}

TEST(Text, MalformedInputBecomesReplacement) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"a\xff" "b", u"a\uFFFDb"},
      {"\xc0\xaf", u"\uFFFD\uFFFD"},          // overlong '/'
      {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xe6\x9c", u"\uFFFD\uFFFD"},          // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16(c.in), c.out) << c.in;
  // In the other direction, a lone surrogate becomes the UTF-8 form of U+FFFD.
  EXPECT_EQ(Utf8(std::u16string(1, u'\xD800')), "\xef\xbf\xbd");
}
