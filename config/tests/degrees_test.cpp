// The angle texts of the location page: what is accepted as a latitude or a
// longitude and where it is stored, and how angles are shown, with a period
// and with a comma as the user's decimal separator.

#include "config_device.h"

#include <iterator>

namespace {

using configtest::WString;

// Runs with the fixture's default ja-JP locale, where the decimal separator is a period.
class Degrees : public configtest::ConfigDevice {};

class CommaDegrees : public configtest::ConfigDevice {
 protected:
  // The base class stores the locale and its SetUp sets it on the device before the library is
  // loaded.
  CommaDegrees() : ConfigDevice("de-DE") {}
};

struct ParseCase {
  const WCHAR* text;
  AngleKind kind;
  bool ok;
  double degrees;  // 0 when refused
};

void ExpectParses(const ParseCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ParseCase& c = cases[i];
    // A value no case expects, so a refused text passes only if ParseDegrees itself sets the
    // result to 0.
    double v = 12345;
    bool ok = ParseDegrees(c.text, c.kind, &v);
    std::string what = "\"" + selenodia::text::Utf8(c.text) + (c.kind == kLatitude ? "\" latitude" : "\" longitude");
    EXPECT_EQ(ok, c.ok) << what;
    EXPECT_EQ(v, c.degrees) << what;
  }
}

// Both limits are inclusive: 85 either way for a latitude, 360 either way for a longitude.
// Longitudes are then brought above -180 and up to 180 by a full turn: 190 - 360 = -170, -190 +
// 360 = 170, and -180 becomes 180.
TEST_F(Degrees, ParseAcceptsPlainDecimalNumbersWithinTheRanges) {
  const ParseCase cases[] = {
      {TEXT("85"), kLatitude, true, 85},
      {TEXT("-85"), kLatitude, true, -85},
      {TEXT("85.000001"), kLatitude, false, 0},
      {TEXT("-85.000001"), kLatitude, false, 0},
      {TEXT("35.658099"), kLatitude, true, 35.658099},
      {TEXT("+12.5"), kLatitude, true, 12.5},
      {TEXT(".5"), kLatitude, true, 0.5},
      {TEXT("5."), kLatitude, true, 5},
      {TEXT("1.25e1"), kLatitude, true, 12.5},
      {TEXT("125E-1"), kLatitude, true, 12.5},
      {TEXT("1e-400"), kLatitude, true, 0},  // too small for a double: zero
      {TEXT("360"), kLongitude, true, 0},
      {TEXT("-360"), kLongitude, true, 0},
      {TEXT("-360.5"), kLongitude, false, 0},
      {TEXT("360.000001"), kLongitude, false, 0},
      {TEXT("180"), kLongitude, true, 180},
      {TEXT("-180"), kLongitude, true, 180},
      {TEXT("190"), kLongitude, true, -170},
      {TEXT("200"), kLongitude, true, -160},
      {TEXT("-190"), kLongitude, true, 170},
      {TEXT("139.741354"), kLongitude, true, 139.741354},
      {TEXT("90"), kLongitude, true, 90},  // a longitude may exceed 85
      {TEXT("90"), kLatitude, false, 0},
  };
  ExpectParses(cases, std::size(cases));
}

// White space ends the number and whatever follows it is ignored, so "12.5 x" is accepted while
// "12.5x" is not. An empty or blank text counts as 0, but a lone sign or separator is refused.
TEST_F(Degrees, ParseNeedsTheNumberToEndTheText) {
  const ParseCase cases[] = {
      {TEXT("12.5x"), kLatitude, false, 0},
      {TEXT("12.5 x"), kLatitude, true, 12.5},
      {TEXT("  12.5"), kLatitude, true, 12.5},
      {TEXT("12.5\t"), kLatitude, true, 12.5},
      {TEXT("12.5\r\nmore"), kLatitude, true, 12.5},
      {TEXT(""), kLatitude, true, 0},
      {TEXT("   "), kLongitude, true, 0},
      {TEXT("12,5"), kLatitude, false, 0},  // the separator here is a period
      {TEXT("1.2.3"), kLatitude, false, 0},
      {TEXT("12.5e"), kLatitude, false, 0},
      {TEXT("12.5e+"), kLatitude, false, 0},
      {TEXT("--5"), kLatitude, false, 0},
      {TEXT("- 5"), kLatitude, false, 0},
      {TEXT("-"), kLatitude, false, 0},
      {TEXT("."), kLatitude, false, 0},
      {TEXT(" -"), kLatitude, false, 0},
      {TEXT(" x"), kLatitude, false, 0},
      {TEXT("１２"), kLatitude, false, 0},  // full-width digits are not digits here
  };
  ExpectParses(cases, std::size(cases));
}

// What the standard number readers would take but an angle is not.
TEST_F(Degrees, ParseRefusesWordsHexadecimalAndOverflow) {
  // The last three texts are well-formed numbers beyond the largest double, about 1.8e308.
  // Overflow is refused, unlike the underflow of "1e-400", which is accepted as zero.
  const ParseCase cases[] = {
      {TEXT("inf"), kLatitude, false, 0},
      {TEXT("-INF"), kLongitude, false, 0},
      {TEXT("infinity"), kLongitude, false, 0},
      {TEXT("nan"), kLatitude, false, 0},
      {TEXT("NaN"), kLongitude, false, 0},
      {TEXT("nan(1)"), kLongitude, false, 0},
      {TEXT("0x1p3"), kLatitude, false, 0},
      {TEXT("0X10"), kLongitude, false, 0},
      {TEXT("1e400"), kLongitude, false, 0},
      {TEXT("-1e309"), kLatitude, false, 0},
      {TEXT("1e99999999999"), kLongitude, false, 0},
  };
  ExpectParses(cases, std::size(cases));

  // A number of many digits is still read exactly.
  WString longNumber = TEXT("12.") + WString(200, TEXT('5'));
  double v = 0;
  // The text is 203 characters long, so a reader that copied it into a short fixed buffer would
  // fail or lose digits here.
  EXPECT_TRUE(ParseDegrees(longNumber.c_str(), kLatitude, &v));
  EXPECT_EQ(v, 12.555555555555555);
  WString manyZeros = TEXT("0.") + WString(400, TEXT('0')) + TEXT("1");
  EXPECT_TRUE(ParseDegrees(manyZeros.c_str(), kLatitude, &v));
  // The 1 stands at the 401st decimal place, far below the smallest double. v still held 12.555…
  // from the check before, so the zero must come from this call.
  EXPECT_EQ(v, 0);
}

// Halves move away from zero on both sides: -0.0000005 becomes "-0.000001". A negative angle that
// rounds to zero loses its minus sign, and -179.9999999 shows as -180.000000 without being wrapped
// to 180.
TEST_F(Degrees, FormatRoundsHalfAwayFromZeroAtTheSixthDecimal) {
  struct Case {
    double degrees;
    const WCHAR* text;
  } cases[] = {
      {35.65809893608093, TEXT("35.658099")},
      {139.74135398864746, TEXT("139.741354")},
      {-0.5, TEXT("-0.500000")},
      {12.05, TEXT("12.050000")},
      {0, TEXT("0.000000")},
      {-0.0000001, TEXT("0.000000")},
      {-0.0000005, TEXT("-0.000001")},
      {0.0000005, TEXT("0.000001")},
      {-179.9999999, TEXT("-180.000000")},
      {180, TEXT("180.000000")},
  };
  for (const auto& c : cases) {
    WCHAR buffer[kDegreesTextChars];
    // FormatDegrees is given no length, so the buffer is sized with kDegreesTextChars.
    FormatDegrees(buffer, c.degrees);
    EXPECT_EQ(WString(buffer), WString(c.text)) << c.degrees;
  }
}

TEST_F(CommaDegrees, TheUsersSeparatorIsShownAndReadBesideThePeriod) {
  EXPECT_EQ(WString(DecimalSeparator()), WString(TEXT(",")));
  WCHAR buffer[kDegreesTextChars];
  FormatDegrees(buffer, 35.5);
  EXPECT_EQ(WString(buffer), WString(TEXT("35,500000")));
  FormatDegrees(buffer, -0.5);
  EXPECT_EQ(WString(buffer), WString(TEXT("-0,500000")));

  // Either separator is accepted, but only one per number, which is why "1.234,5" is refused. The
  // longitude wraps as it does with a period: -190.5 + 360 = 169.5.
  const ParseCase cases[] = {
      {TEXT("35,500000"), kLatitude, true, 35.5},  // what the page shows reads back
      {TEXT("35.5"), kLatitude, true, 35.5},
      {TEXT(",5"), kLatitude, true, 0.5},
      {TEXT("-190,5"), kLongitude, true, 169.5},
      {TEXT("1,25e1"), kLatitude, true, 12.5},
      {TEXT("1,2,3"), kLatitude, false, 0},
      {TEXT("1.2,3"), kLatitude, false, 0},
      {TEXT("1.234,5"), kLatitude, false, 0},  // no grouping
      {TEXT("12,5x"), kLatitude, false, 0},
  };
  ExpectParses(cases, std::size(cases));

  // Every shown angle reads back as itself.
  for (double v : {35.658099, -12.5, 0.000001, 85.0}) {
    // These values have at most six decimals, so formatting drops nothing and the exact comparison
    // below can hold. They also lie within the latitude range, with 85 right at its limit.
    FormatDegrees(buffer, v);
    double back = 0;
    EXPECT_TRUE(ParseDegrees(buffer, kLatitude, &back)) << v;
    EXPECT_EQ(back, v);
  }
}

TEST_F(Degrees, VersionTextTakesThreePartsOfTheFileVersion) {
  struct Case {
    const WCHAR* fileVersion;
    const WCHAR* text;
  } cases[] = {
      {TEXT("1, 2, 3, 4"), TEXT("version 1.2.3")},
      {TEXT("1,2,3,4"), TEXT("version 1.2.3")},
      {TEXT("  10 ,, 20   30"), TEXT("version 10.20.30")},
      {TEXT("1, 2"), TEXT("version 1.2.?")},
      {TEXT("7"), TEXT("version 7.?.?")},
      {TEXT(""), TEXT("version ?.?.?")},
      {TEXT("1.0.0.5"), TEXT("version 1.0.0.5.?.?")},
  };
  for (const auto& c : cases) {
    WCHAR buffer[1024];
    FormatVersionText(buffer, TEXT("version %s.%s.%s"), c.fileVersion);
    EXPECT_EQ(WString(buffer), WString(c.text)) << selenodia::text::Utf8(c.fileVersion);
  }
}

}  // namespace
