// The shared settings operations against a fresh device registry.

#include <gtest/gtest.h>

#include "settings.h"

#include <cmath>
#include <cstring>
#include <string>

#include "selenodia/text.h"
#include "temp_device.h"

namespace {

using WString = std::basic_string<WCHAR>;

// Opens the settings key on a registry of its own for each test that uses the fixture. The
// TrimSpaces and Location tests further down touch no registry and do without it.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here skips the test body but not TearDown, which then hands CloseKey a
    // NULL key.
    key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
    ASSERT_NE(key, nullptr);
  }
  void TearDown() override { CloseKey(key); }

  // Stores the bytes exactly as given, so a test can make values that WriteString and WriteDword
  // never write: strings without a terminator, DWORDs of the wrong length, other types.
  void SetRaw(const WCHAR* name, DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }

  // Constructed before SetUp opens the key and destroyed after TearDown closes it, so the key is
  // never open without its device.
  selenodia::test::TempDevice device;
  HKEY key = nullptr;
};

TEST_F(Settings, OpenCreatesTheKeyAndCloseToleratesNone) {
  HKEY probe = nullptr;
  // Opens without creating, so success proves that SetUp made the key. The path is spelled out to
  // check kSettingsKeyPath as well.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Kestu\\Selenodia"), 0, 0, &probe), ERROR_SUCCESS);
  RegCloseKey(probe);
  EXPECT_EQ(OpenSettingsKey(HKEY_CURRENT_USER, TEXT("\\bad")), nullptr);
  EXPECT_EQ(OpenSettingsKey(nullptr, kSettingsKeyPath), nullptr);
  CloseKey(nullptr);  // must not crash
}

TEST_F(Settings, ReadStringTakesTheValueOnlyWhenItFits) {
  const WCHAR sixteen[] = TEXT("0123456789abcdef");
  const WCHAR seventeen[] = TEXT("0123456789abcdefg");
  ASSERT_TRUE(WriteString(key, TEXT("Sixteen"), sixteen));
  ASSERT_TRUE(WriteString(key, TEXT("ActionName"), seventeen));
  // 32 bytes are the 16 characters alone; the terminator that the reader adds brings them to 34,
  // just the size of the buffer.
  SetRaw(TEXT("Unterminated16"), REG_SZ, sixteen, 32);
  SetRaw(TEXT("Unterminated17"), REG_SZ, seventeen, 34);
  SetRaw(TEXT("Dword"), REG_DWORD, "\x01\x00\x00\x00", 4);
  SetRaw(TEXT("Expand"), REG_EXPAND_SZ, TEXT("x"), 4);

  struct Case {
    const WCHAR* name;
    const WCHAR* expected;
  } cases[] = {
      {TEXT("Sixteen"), sixteen},         // 34 bytes with the terminator: fits exactly
      {TEXT("ActionName"), TEXT("")},     // 17 characters do not fit a 34-byte buffer
      {TEXT("Unterminated16"), sixteen},  // stored without terminator, room for one
      {TEXT("Unterminated17"), TEXT("")}, // fills the buffer, no room for the terminator
      {TEXT("Dword"), TEXT("")},          // another type
      {TEXT("Expand"), TEXT("")},         // only REG_SZ is a string here
      {TEXT("Missing"), TEXT("")},
  };
  for (const Case& c : cases) {
    WCHAR buffer[17];
    // Fills the buffer with non-zero bytes, so that a terminator the reader failed to write is not
    // hidden by zeros already there.
    std::memset(buffer, 0x55, sizeof buffer);
    EXPECT_EQ(ReadString(key, c.name, buffer, kNameBufferBytes, TEXT("")), buffer);
    EXPECT_EQ(WString(buffer), WString(c.expected)) << selenodia::text::Utf8(c.name);
  }
}

TEST_F(Settings, ReadStringDefaultIsCutToTheBuffer) {
  WCHAR buffer[8];
  // The size counts bytes: 8 / 2 - 1 leaves 3 characters and the terminator, although the array
  // itself holds 8 characters.
  ReadString(key, TEXT("Missing"), buffer, 8, TEXT("abcdef"));  // 4 characters of room
  EXPECT_EQ(WString(buffer), WString(TEXT("abc")));
  ReadString(key, TEXT("Missing"), buffer, 9, TEXT("abcdef"));  // odd size: still 4 characters
  EXPECT_EQ(WString(buffer), WString(TEXT("abc")));
  ReadString(nullptr, TEXT("SkinFile"), buffer, 16, TEXT("\\Temp"));  // no key: the default
  EXPECT_EQ(WString(buffer), WString(TEXT("\\Temp")));
  buffer[0] = TEXT('z');
  // 1 / 2 is 0 characters, so nothing may be written and the marker has to survive. With 2 bytes,
  // below, there is room for the terminator alone.
  ReadString(key, TEXT("Missing"), buffer, 1, TEXT("abc"));  // no room even for a terminator
  EXPECT_EQ(buffer[0], TEXT('z'));
  ReadString(key, TEXT("Missing"), buffer, 2, TEXT("abc"));
  EXPECT_EQ(buffer[0], 0);
}

// Covers both wrong lengths: 2 bytes fit the reader's DWORD and are refused only by their count,
// while 5 bytes do not fit at all.
TEST_F(Settings, ReadDwordNeedsAFourByteDword) {
  ASSERT_TRUE(WriteDword(key, TEXT("MoonActionID"), 1));
  ASSERT_TRUE(WriteString(key, TEXT("Latitude"), TEXT("35.6")));
  SetRaw(TEXT("Short"), REG_DWORD, "\x07\x00", 2);
  SetRaw(TEXT("Binary"), REG_BINARY, "\x07\x00\x00\x00", 4);
  SetRaw(TEXT("Long"), REG_DWORD, "\x07\x00\x00\x00\x00", 5);
  EXPECT_EQ(ReadDword(key, TEXT("MoonActionID"), 0xFFFFFFFF), 1u);
  // The default is a LONG that passes through DWORD and back, which keeps its bits and so its
  // value.
  EXPECT_EQ(static_cast<LONG>(ReadDword(key, TEXT("Latitude"), kDefaultLatitude)), kDefaultLatitude);
  EXPECT_EQ(ReadDword(key, TEXT("Short"), 9), 9u);
  EXPECT_EQ(ReadDword(key, TEXT("Binary"), 9), 9u);
  EXPECT_EQ(ReadDword(key, TEXT("Long"), 9), 9u);
  EXPECT_EQ(ReadDword(key, TEXT("Missing"), 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(ReadDword(nullptr, TEXT("MoonActionID"), 5), 5u);
}

TEST_F(Settings, WritersStoreTheDocumentedBytes) {
  ASSERT_TRUE(WriteString(key, TEXT("ActionFile"), TEXT("\\Windows\\clock.exe")));
  DWORD type = 0, size = 0;
  // Without a data buffer the call reports just the type and the byte count, here 18 characters
  // and the terminator, 38 bytes.
  ASSERT_EQ(RegQueryValueExW(key, TEXT("ActionFile"), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, (18u + 1) * 2);
  ASSERT_TRUE(WriteString(key, TEXT("Empty"), TEXT("")));
  ASSERT_EQ(RegQueryValueExW(key, TEXT("Empty"), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  // -52428800 is -12.5 degrees x 4194304; a western longitude has to survive being stored as an
  // unsigned DWORD.
  ASSERT_TRUE(WriteDword(key, TEXT("Longitude"), static_cast<DWORD>(-52428800)));
  EXPECT_EQ(static_cast<LONG>(ReadDword(key, TEXT("Longitude"), 0)), -52428800);

  EXPECT_FALSE(WriteString(nullptr, TEXT("X"), TEXT("x")));
  EXPECT_FALSE(WriteString(key, TEXT("X"), nullptr));
  EXPECT_FALSE(WriteDword(nullptr, TEXT("X"), 1));
  // A key deleted behind the writer's back makes the write fail.
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\Kestu")), ERROR_SUCCESS);
  // The handle is still not NULL, so this failure comes from the registry write and not from the
  // check for a closed key that the lines above exercise.
  EXPECT_FALSE(WriteDword(key, TEXT("X"), 1));
  EXPECT_FALSE(WriteString(key, TEXT("X"), TEXT("x")));
}

TEST(TrimSpaces, RemovesOuterWhiteSpaceOnly) {
  struct Case {
    const WCHAR* in;
    const WCHAR* out;
  } cases[] = {
      {TEXT("  a b  "), TEXT("a b")},
      {TEXT("    "), TEXT("")},
      {TEXT(""), TEXT("")},
      {TEXT("\t\r\n\v\fx\t\r\n\v\f"), TEXT("x")},
      {TEXT("a  \t b"), TEXT("a  \t b")},
      {TEXT("\x3000x"), TEXT("\x3000x")},  // only the listed white space
  };
  for (const Case& c : cases) {
    // Trimming happens in place, so each case works on a writable copy of its literal.
    WString s = c.in;
    TrimSpaces(s.data());
    // Compares up to the first terminator: the string object keeps its old length after trimming,
    // and comparing it whole would include what is left behind the new end.
    EXPECT_EQ(WString(s.c_str()), WString(c.out)) << selenodia::text::Utf8(c.in);
  }
  TrimSpaces(nullptr);
}

// One step is 1 / 4194304 of a degree, about 0.00000024, so 0.0000001 degrees is 0.42 of a step
// and encodes as 0, while exactly half a step goes to 1 or -1.
TEST(Location, EncodesWithRoundHalfAwayFromZero) {
  struct Case {
    double degrees;
    LONG stored;
  } cases[] = {
      {-12.5, -52428800},
      {0.0000001, 0},
      {-0.0000001, 0},
      {139.741354, 586117720},
      {35.658099, 149560907},
      {0.5 / 4194304.0, 1},    // exactly half a step: away from zero
      {-0.5 / 4194304.0, -1},
      {85.0, 356515840},
      {180.0, 754974720},
      {1e12, 2147483647},
      {-1e12, -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeLocation(c.degrees), c.stored) << c.degrees;
  EXPECT_EQ(EncodeLocation(std::nan("")), 0);
  EXPECT_DOUBLE_EQ(DecodeLocation(kDefaultLatitude), 35.65809893608093);
  EXPECT_DOUBLE_EQ(DecodeLocation(kDefaultLongitude), 139.74135398864746);
  EXPECT_EQ(DecodeLocation(-52428800), -12.5);
  // A 32-bit integer times 2^-22 fits a double without loss, so decoding and encoding again must
  // give back the same integer.
  for (LONG v : {0, 1, -1, 356515840, -754974720}) EXPECT_EQ(EncodeLocation(DecodeLocation(v)), v);
}

// A stored angle off the globe (only a bad value can be) reads on it: the
// latitude clamped to +-90, the longitude wrapped into (-180, 180]; angles
// on it read exactly, 88 degrees too although the pages accept only +-85.
TEST(Location, StoredAnglesAreReadOnTheGlobe) {
  // Whole degrees x 4194304, the base for cases lying on a limit and one step beyond it.
  const LONG k85 = 356515840, k88 = 369098752, k90 = 377487360, k180 = 754974720;
  struct Case {
    LONG stored;
    double latitude, longitude;
  } cases[] = {
      {0, 0, 0},
      {kDefaultLatitude, DecodeLocation(kDefaultLatitude), DecodeLocation(kDefaultLatitude)},
      {-52428800, -12.5, -12.5},
      {k85, 85, 85},
      {k85 + 1, DecodeLocation(k85 + 1), DecodeLocation(k85 + 1)},
      {k88, 88, 88},
      {-k88, -88, -88},
      {k90, 90, 90},
      {k90 + 1, 90, DecodeLocation(k90 + 1)},
      {-k90 - 1, -90, DecodeLocation(-k90 - 1)},
      {k180, 90, 180},
      {-k180, -90, -180},
      {k180 + 1, 90, DecodeLocation(k180 + 1) - 360},
      {2147483647, 90, DecodeLocation(2147483647) - 360},     // 512 degrees less a step
      {-2147483647 - 1, -90, -152},                           // -512 degrees
      {EncodeLocation(-300), -90, 60},
  };
  // Each stored number goes through both decoders, which treat it differently: -300 degrees is
  // clamped to -90 as a latitude and becomes -300 + 360 = 60 as a longitude.
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeLatitude(c.stored), c.latitude) << c.stored;
    EXPECT_EQ(DecodeLongitude(c.stored), c.longitude) << c.stored;
  }
}

TEST(Location, ClampAndWrapOfAnyAngle) {
  EXPECT_EQ(ClampLatitude(88, 85), 85);
  EXPECT_EQ(ClampLatitude(-88, 85), -85);
  EXPECT_EQ(ClampLatitude(12.25, 85), 12.25);
  EXPECT_EQ(WrapLongitude(200), -160);
  EXPECT_EQ(WrapLongitude(-180), -180);  // the same meridian, kept as stored
  EXPECT_EQ(WrapLongitude(180), 180);
  // Taking 360 from infinity, or adding it to -1e300, leaves the number as it was, so wrapping by
  // repeated steps would not end; such angles read as 0.
  EXPECT_EQ(WrapLongitude(1.0 / 0.0), 0);  // never loops
  EXPECT_EQ(WrapLongitude(-1e300), 0);
}

}  // namespace
