// Conformance of regext.h's one-call value helpers: what RegistryGetDWORD,
// RegistrySetDWORD, RegistryGetString and RegistrySetString answer for
// present, missing and mistyped values, and how the string reader treats
// its buffer.

#include <gtest/gtest.h>
#include <windows.h>
#include <regext.h>

#include <string>

#include "helpers.h"
#include "temp_device.h"

namespace selenodia::test {
namespace {

// SetUp creates this key under HKEY_CURRENT_USER; the tests reach it both by this path and through
// the handle the fixture keeps open.
constexpr const WCHAR* kKey = u"Software\\Kestu\\Selenodia";

// The stored values differ in one respect at a time, so a wrong answer points to the check that
// failed: Count and Four share their bytes but not their type, Text and Bare their letters but not
// the terminator.
class RegistryValues : public ::testing::Test {
 protected:
  void SetUp() override {
    key = Create(HKEY_CURRENT_USER, kKey);
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(Set(key, u"Text", REG_SZ, Sz(u"moon")), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Count", REG_DWORD, Dword(7)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Four", REG_BINARY, Dword(7)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, u"Bare", REG_SZ, Bytes(u"moon", 8)), ERROR_SUCCESS);  // no terminator
  }
  void TearDown() override { RegCloseKey(key); }

  // TearDown closes the key before the fixture's members are destroyed, so the handle is gone
  // before the device is.
  TempDevice device;
  HKEY key = nullptr;
};

TEST_F(RegistryValues, GetDwordAnswersTheValueOrWhyNot) {
  const HRESULT notFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const struct {
    const char* what;
    HKEY key;
    const WCHAR* subKey;
    const WCHAR* name;
    HRESULT result;
  } cases[] = {
      {"below a root", HKEY_CURRENT_USER, kKey, u"Count", S_OK},
      {"names fold case", HKEY_CURRENT_USER, u"SOFTWARE\\kestu\\selenodia", u"COUNT", S_OK},
      {"in an open key", key, nullptr, u"Count", S_OK},
      {"an empty subkey is the key", key, u"", u"Count", S_OK},
      {"a missing key", HKEY_CURRENT_USER, u"Software\\Kestu\\None", u"Count", notFound},
      {"a missing value", key, nullptr, u"None", notFound},
      {"a string", key, nullptr, u"Text", E_DATATYPE_MISMATCH},
      {"four binary bytes", key, nullptr, u"Four", E_DATATYPE_MISMATCH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 0xDEAD differs from the stored 7, so the second check shows that a failed read leaves the
    // caller's variable untouched.
    DWORD value = 0xDEAD;
    EXPECT_EQ(RegistryGetDWORD(c.key, c.subKey, c.name, &value), c.result);
    EXPECT_EQ(value, c.result == S_OK ? 7u : 0xDEADu);
  }
  EXPECT_EQ(RegistryGetDWORD(key, nullptr, u"Count", nullptr), E_INVALIDARG);
}

TEST_F(RegistryValues, SettersCreateTheKeyAndWriteTheType) {
  // SetUp makes neither New nor Deeper, so the setter has to create two levels in one call.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Kestu\\New\\Deeper", u"Phase", 3), S_OK);
  HKEY created = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestu\\New\\Deeper", 0, KEY_READ, &created), ERROR_SUCCESS);
  EXPECT_EQ(Get(created, u"Phase").type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(Get(created, u"Phase").bytes, Dword(3));
  // A null subkey means the passed key itself, which the helper must not close: the reads below
  // still use the handle.
  ASSERT_EQ(RegistrySetString(created, nullptr, nullptr, u"full"), S_OK);  // the default value
  EXPECT_EQ(Get(created, u"").type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Get(created, u"").bytes, Sz(u"full"));
  RegCloseKey(created);
  // The null text is refused before anything is written, so the old value must survive.
  EXPECT_EQ(RegistrySetString(key, nullptr, u"Text", nullptr), E_INVALIDARG);
  EXPECT_EQ(Get(key, u"Text").bytes, Sz(u"moon"));
}

TEST_F(RegistryValues, GetStringFillsTheBufferOrLeavesItEmpty) {
  const struct {
    const char* what;
    const WCHAR* name;
    // The capacity is in WCHARs, not bytes, and includes the terminator. Bare holds 8 bytes, or 4
    // units: with 5 the reader adds the zero at index 4, while with 4 the last unit is 'n', so it
    // empties the buffer and reports ERROR_MORE_DATA.
    UINT units;
    HRESULT result;
    std::u16string text;
  } cases[] = {
      {"room to spare", u"Text", 16, S_OK, u"moon"},
      {"just room for the terminator", u"Text", 5, S_OK, u"moon"},
      {"one unit short", u"Text", 4, HRESULT_FROM_WIN32(ERROR_MORE_DATA), u""},
      {"stored without a terminator", u"Bare", 5, S_OK, u"moon"},
      {"stored without a terminator, no room for one", u"Bare", 4, HRESULT_FROM_WIN32(ERROR_MORE_DATA), u""},
      {"a DWORD", u"Count", 16, E_DATATYPE_MISMATCH, u""},
      {"a missing value", u"None", 16, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WCHAR buffer[16];
    // The filler makes a missing terminator visible, since the text compared below would then run
    // on into '#'.
    for (WCHAR& unit : buffer) unit = u'#';
    EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kKey, c.name, buffer, c.units), c.result);
    EXPECT_EQ(std::u16string(buffer), c.text);
  }
  WCHAR buffer[4];
  EXPECT_EQ(RegistryGetString(key, nullptr, u"Text", nullptr, 4), E_INVALIDARG);
  // With no units there is no room even for the terminator, so the call must fail before it writes
  // data[0].
  EXPECT_EQ(RegistryGetString(key, nullptr, u"Text", buffer, 0), E_INVALIDARG);
}

}  // namespace
}  // namespace selenodia::test
