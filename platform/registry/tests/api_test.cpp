// Conformance of the Reg* calls: what the device's registry answers, call by
// call.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "helpers.h"
#include "selenodia/device.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace selenodia::test {
namespace {

// Exercises the Reg* calls through their public interface and compares return codes, sizes, types
// and bytes with the expected ones. Create, Set and Get do the routine work, while the raw call is
// written out where its parameters are the point of the test. GoogleTest builds a new fixture
// object for each test, so each starts on its own temporary device and several can use Software\T
// without meeting each other's keys. Most tests build a small tree, act on it through one handle
// and look at the result through another handle or a second call. Two tests handle a device
// themselves: one switches between two, the other damages the database file before the first call.
class RegistryApi : public ::testing::Test {
 protected:
  TempDevice device;
};

// One key is reached under several spellings of its path. The disposition tells a creation from a
// mere opening.
TEST_F(RegistryApi, CreateReportsDispositionAndOpensCaseInsensitively) {
  DWORD disposition = 0;
  HKEY created = Create(HKEY_CURRENT_USER, u"Software\\Kestu\\Selenodia", &disposition);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  HKEY again = Create(HKEY_CURRENT_USER, u"SOFTWARE\\kestu\\SELENODIA", &disposition);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  // Both handles name the same key, yet opening it again gives a new handle, so each has to be
  // closed by itself.
  EXPECT_NE(again, created);

  // Written through the creating handle and read back through one opened with other casing, which
  // shows that both lead to the same key.
  ASSERT_EQ(Set(created, u"SkinFile", REG_SZ, Sz(u"a.skn")), ERROR_SUCCESS);
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\KESTU\\selenodia", 0, KEY_READ, &opened), ERROR_SUCCESS);
  EXPECT_EQ(Get(opened, u"SKINFILE").bytes, Sz(u"a.skn"));

  // Names keep the case they were created with.
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestu", 0, 0, &parent), ERROR_SUCCESS);
  WCHAR name[32];
  // On input the length is the buffer's capacity in UTF-16 units, on return the length of the
  // name. It therefore has to be set before each enumeration call.
  DWORD length = 32;
  ASSERT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(WString(name), u"Selenodia");
  // "Selenodia" has nine units; the terminator is written to the buffer but not counted.
  EXPECT_EQ(length, 9u);
  for (HKEY k : {created, again, opened, parent}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

// The second write under another casing replaces the data but not the stored name, so a lookup
// gives "two" while enumeration still gives "ActionName".
TEST_F(RegistryApi, ValueNamesCompareWithoutCaseAndKeepTheirFirstSpelling) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T");
  ASSERT_EQ(Set(key, u"ActionName", REG_SZ, Sz(u"one")), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"ACTIONNAME", REG_SZ, Sz(u"two")), ERROR_SUCCESS);
  // Case folding goes beyond ASCII.
  ASSERT_EQ(Set(key, u"\u00c4\u03a3", REG_DWORD, Dword(7)), ERROR_SUCCESS);
  // Stored under capital A with diaeresis and capital sigma, found under the small letters.
  // Folding only A to Z would miss it.
  EXPECT_EQ(Get(key, u"\u00e4\u03c3").bytes, Dword(7));

  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // Three writes leave two values, because ACTIONNAME landed on ActionName.
  EXPECT_EQ(values, 2u);
  WCHAR name[32];
  DWORD length = 32;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(WString(name), u"ActionName");
  EXPECT_EQ(Get(key, u"actionname").bytes, Sz(u"two"));
  RegCloseKey(key);
}

// The counter n is both the data stored under a name and that name's place in creation order, so a
// mix-up of two names shows in the data as well as in the enumeration.
TEST_F(RegistryApi, EveryUtf16NameIsKeptExactly) {
  // Names are UTF-16 units, valid or not: unpaired surrogates are names of
  // their own, distinct from each other and from U+FFFD.
  const WString names[] = {u"\xD800", u"\xDC00", u"\xFFFD", u"a\xDBFF", u"\xDC00\xD800", u"\xD83C\xDF19"};
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T");
  DWORD n = 0;
  for (const WString& name : names) {
    ASSERT_EQ(Set(key, name, REG_DWORD, Dword(n)), ERROR_SUCCESS);
    // Each name also becomes a subkey, so key names and value names are held to the same rule.
    RegCloseKey(Create(key, name));
    ++n;
  }
  n = 0;
  for (const WString& name : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Get(key, name).bytes, Dword(n));
    WCHAR got[16];
    DWORD length = 16;
    // Values are listed in creation order, so index n has to give back names[n].
    ASSERT_EQ(RegEnumValueW(key, n, got, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // Building the string from the returned length checks that length too, instead of relying on
    // the terminator alone.
    EXPECT_EQ(WString(got, length), name);
    HKEY sub = nullptr;
    // Subkeys are listed in name order, not creation order, so they are checked by opening them by
    // name and not by index.
    EXPECT_EQ(RegOpenKeyExW(key, name.c_str(), 0, 0, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    ++n;
  }
  DWORD values = 0, subKeys = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // If two names had been merged, for instance by turning unpaired surrogates into U+FFFD, there
  // would be fewer than six values.
  EXPECT_EQ(values, std::size(names));
  EXPECT_EQ(subKeys, std::size(names));
  RegCloseKey(key);
}

// The size parameter goes in as the buffer's capacity in bytes and comes out as the size of the
// data, whether or not the data was copied.
TEST_F(RegistryApi, QueryFollowsTheSizeRules) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T");
  ASSERT_EQ(Set(key, u"S", REG_SZ, Sz(u"abcd")), ERROR_SUCCESS);  // 10 bytes

  // size is what the caller passes and sizeAfter what it must find afterwards. filled tells
  // whether the data must have reached the buffer.
  struct Case {
    const char* what;
    bool withBuffer;
    DWORD size;
    LONG rc;
    DWORD sizeAfter;
    bool filled;
  } cases[] = {
      {"null buffer asks the size", false, 0, ERROR_SUCCESS, 10, false},
      {"null buffer ignores the given size", false, 3, ERROR_SUCCESS, 10, false},
      {"small buffer", true, 9, ERROR_MORE_DATA, 10, false},
      {"empty buffer", true, 0, ERROR_MORE_DATA, 10, false},
      {"exact buffer", true, 10, ERROR_SUCCESS, 10, true},
      {"larger buffer", true, 64, ERROR_SUCCESS, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BYTE buffer[64];
    // The fill pattern makes a partial copy visible. With size 9 the call needs 10, answers
    // ERROR_MORE_DATA and must leave the first byte at 0xCC.
    std::memset(buffer, 0xCC, sizeof buffer);
    DWORD type = 0, size = c.size;
    EXPECT_EQ(RegQueryValueExW(key, u"S", nullptr, &type, c.withBuffer ? buffer : nullptr, &size), c.rc);
    // The type is reported in every row, even when the data did not fit.
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, c.sizeAfter);
    if (c.filled) EXPECT_EQ(Bytes(buffer, 10), Sz(u"abcd"));
    else EXPECT_EQ(buffer[0], 0xCC) << "a buffer that is too small stays untouched";
  }

  DWORD type = 0, size = 4;
  BYTE buffer[4];
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, buffer, &size), ERROR_FILE_NOT_FOUND);
  // A buffer without a size is refused, since the call could not know how much it may write. With
  // both left out, as in the next check, only the type is asked for.
  EXPECT_EQ(RegQueryValueExW(key, u"S", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key, u"S", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS) << "type alone";
  RegCloseKey(key);
}

TEST_F(RegistryApi, ValuesKeepTheirTypeAndExactBytes) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Types");
  // Several rows break the usual form of their type on purpose: a string of 6 bytes without a
  // terminator, a REG_DWORD of 2 bytes, a binary value of none. The registry must not complete,
  // pad or reject them.
  struct Case {
    const char16_t* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {u"Sz", REG_SZ, Sz(u"\u6642\u8a08")},
      {u"SzWithoutTerminator", REG_SZ, Bytes(u"abc", 6)},
      {u"Expand", REG_EXPAND_SZ, Sz(u"%windir%")},
      {u"Multi", REG_MULTI_SZ, Bytes(u"a\0bc\0\0", 12)},
      {u"Dword", REG_DWORD, Dword(0xFFFFFFFF)},
      {u"ShortDword", REG_DWORD, Bytes("\x01\x02", 2)},
      {u"Binary", REG_BINARY, Bytes("\x00\xff\x10", 3)},
      {u"EmptyBinary", REG_BINARY, ""},
      {u"None", REG_NONE, "x"},
      {u"", REG_SZ, Sz(u"default value")},
  };
  // All values are written before the first is read, so one that overwrote another would be
  // noticed.
  for (const Case& c : cases) ASSERT_EQ(Set(key, c.name, c.type, c.bytes), ERROR_SUCCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(selenodia::text::Utf8(c.name));
    Read r = Get(key, c.name);
    EXPECT_EQ(r.rc, ERROR_SUCCESS);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.bytes, c.bytes);
  }
  // A null name is the default value too.
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  // Replacing a value changes its type.
  ASSERT_EQ(Set(key, u"Sz", REG_DWORD, Dword(1)), ERROR_SUCCESS);
  EXPECT_EQ(Get(key, u"Sz").type, static_cast<DWORD>(REG_DWORD));
  // Null data with a size of 4 is refused; the handle is good, so the error comes from the
  // parameters.
  EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

// The tree gets a value on two levels, to show that deletion reaches below the named key and takes
// the values along.
TEST_F(RegistryApi, DeleteKeyRemovesTheWholeSubtree) {
  // Creating the path also makes the missing keys A and B on the way to C.
  HKEY c = Create(HKEY_CURRENT_USER, u"Software\\A\\B\\C");
  HKEY b = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A\\B", 0, 0, &b), ERROR_SUCCESS);
  ASSERT_EQ(Set(b, u"V", REG_DWORD, Dword(1)), ERROR_SUCCESS);
  ASSERT_EQ(Set(c, u"W", REG_DWORD, Dword(2)), ERROR_SUCCESS);
  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, 0, &software), ERROR_SUCCESS);

  // The handles b and c are still open here, and this does not keep the keys from being deleted.
  // The name is given in lower case, as deletion ignores case like any lookup.
  ASSERT_EQ(RegDeleteKeyW(software, u"a"), ERROR_SUCCESS);
  HKEY probe = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A", 0, 0, &probe), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A\\B\\C", 0, 0, &probe), ERROR_FILE_NOT_FOUND);
  // Deleting the key a second time is an error, not a silent success.
  EXPECT_EQ(RegDeleteKeyW(software, u"A"), ERROR_FILE_NOT_FOUND);

  // The values went with the keys: a key made again at the same path is empty.
  HKEY fresh = Create(HKEY_CURRENT_USER, u"Software\\A\\B");
  // Values tied to the path instead of to the key that was deleted would show up again here.
  EXPECT_EQ(Get(fresh, u"V").rc, ERROR_FILE_NOT_FOUND);
  RegCloseKey(fresh);
  RegCloseKey(software);
  RegCloseKey(b);
  RegCloseKey(c);
}

// A handle stays bound to the key it was opened on. Once that key is gone, the calls made through
// the handle answer ERROR_KEY_DELETED, and only closing it still succeeds.
TEST_F(RegistryApi, HandlesOfDeletedKeysFailCleanly) {
  HKEY c = Create(HKEY_CURRENT_USER, u"Software\\A\\B\\C");
  ASSERT_EQ(Set(c, u"W", REG_DWORD, Dword(2)), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\A"), ERROR_SUCCESS);
  // Even when the same path exists again, the old handle names the old key.
  HKEY recreated = Create(HKEY_CURRENT_USER, u"Software\\A\\B\\C");
  // The values 2, 3 and 4 tell the writes apart: 2 went to the deleted key, 3 goes to the new one,
  // and 4 is tried below through the old handle.
  ASSERT_EQ(Set(recreated, u"W", REG_DWORD, Dword(3)), ERROR_SUCCESS);

  WCHAR name[16];
  DWORD length = 16, type = 0, size = 4, count = 0;
  BYTE data[4];
  HKEY sub = nullptr;
  EXPECT_EQ(RegQueryValueExW(c, u"W", nullptr, &type, data, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(Set(c, u"W", REG_DWORD, Dword(4)), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteValueW(c, u"W"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyExW(c, u"D", 0, nullptr, 0, 0, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
  // A null sub-key asks for the handle's own key again, which has to fail as well.
  EXPECT_EQ(RegOpenKeyExW(c, nullptr, 0, 0, &sub), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumValueW(c, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumKeyExW(c, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryInfoKeyW(c, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_KEY_DELETED);
  // The empty name means the key of the handle itself, so this tries to delete what is already
  // deleted.
  EXPECT_EQ(RegDeleteKeyW(c, u""), ERROR_KEY_DELETED);
  EXPECT_EQ(RegFlushKey(c), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(c), ERROR_SUCCESS);
  // Still 3: the refused write of 4 did not reach the new key at the same path.
  EXPECT_EQ(Get(recreated, u"W").bytes, Dword(3));
  RegCloseKey(recreated);
}

TEST_F(RegistryApi, DeletionErrors) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T");
  EXPECT_EQ(RegDeleteValueW(key, u"Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(key, u"Missing"), ERROR_FILE_NOT_FOUND);
  // The empty name points at the root itself, and roots cannot be deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
  // Null and empty differ here: null is a wrong parameter, while empty means the handle's own key,
  // as used further down.
  EXPECT_EQ(RegDeleteKeyW(key, nullptr), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(Set(key, u"V", REG_DWORD, Dword(1)), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_SUCCESS);
  EXPECT_EQ(Get(key, u"V").rc, ERROR_FILE_NOT_FOUND);
  // An empty sub-key deletes the key of the handle itself.
  EXPECT_EQ(RegDeleteKeyW(key, u""), ERROR_SUCCESS);
  HKEY probe = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, 0, &probe), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(RegistryApi, EnumerationAndKeyInformation) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\E");
  // Created out of order and in mixed case. The expected order ignores case; comparing plain
  // character codes would put "GAMMA-long-name" before "beta".
  for (const char16_t* sub : {u"beta", u"Alpha", u"GAMMA-long-name"}) RegCloseKey(Create(key, sub));
  ASSERT_EQ(Set(key, u"Zed", REG_DWORD, Dword(1)), ERROR_SUCCESS);
  ASSERT_EQ(Set(key, u"a", REG_BINARY, std::string(40, 'x')), ERROR_SUCCESS);

  std::vector<WString> keys;
  WCHAR name[64];
  DWORD index = 0, length = 64;
  LONG rc;
  // The call overwrites length with the length of the name it found, so the loop restores the
  // capacity of 64 each time. Without that, "beta" would leave room for only 4 units for the next
  // name.
  while ((rc = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr)) == ERROR_SUCCESS) {
    keys.emplace_back(name);
    EXPECT_EQ(length, keys.back().size());
    ++index;
    length = 64;
  }
  EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(keys, (std::vector<WString>{u"Alpha", u"beta", u"GAMMA-long-name"}));

  length = 5;  // "Alpha" and its terminator need 6
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // Capacity includes the terminator: 5 units plus one is the smallest that holds "Alpha".
  length = 6;
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

  // Values come in the order they were created, with type and data.
  DWORD type = 0, size = 4;
  BYTE data[64];
  length = 64;
  ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, data, &size), ERROR_SUCCESS);
  // "Zed" comes before "a" because it was created first; sorted by name it would be the other way
  // round.
  EXPECT_EQ(WString(name), u"Zed");
  EXPECT_EQ(Bytes(data, size), Dword(1));
  length = 64;
  size = 4;
  // The second value has 40 bytes and the caller offers 4, so the call fails and reports the size
  // needed.
  EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, &type, data, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 40u);
  length = 64;
  EXPECT_EQ(RegEnumValueW(key, 2, name, &length, nullptr, &type, data, &size), ERROR_NO_MORE_ITEMS);

  DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values, &maxName,
                             &maxData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // The longest subkey name, "GAMMA-long-name", has 15 units. The maximum leaves out the
  // terminator, so a caller has to add one when sizing a buffer.
  EXPECT_EQ(maxSub, 15u);
  EXPECT_EQ(values, 2u);
  // The longest value name is "Zed" with 3 units, the largest data the 40 bytes of "a". The two
  // maxima may come from different values.
  EXPECT_EQ(maxName, 3u);
  EXPECT_EQ(maxData, 40u);
  RegCloseKey(key);
}

TEST_F(RegistryApi, PathsAndHandlesAreChecked) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\\\X", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_BAD_PATHNAME);
  // One unit more than the 255 a key name may have.
  WString longName(256, u'n');
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, longName.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\X\\", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_SUCCESS) << "one trailing backslash is allowed";
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "a handle closes once";
  // The closed handle is used again on purpose: it has to be refused like one that never existed.
  EXPECT_EQ(Set(key, u"V", REG_DWORD, Dword(1)), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(nullptr, u"Software", 0, 0, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, 0, nullptr), ERROR_INVALID_PARAMETER);
  // Closing a root succeeds but does not end its use, as the flush through it right after shows.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// Where a call has a row with a wrong parameter, that row passes a bad handle as well, so the
// result shows which of the two errors is found first.
TEST_F(RegistryApi, ParameterErrorsComeBeforeHandleErrors) {
  // These are static so that the lambdas can use them without capturing. Only a lambda without
  // captures converts to the plain function pointer in Case.
  static WCHAR name[16];
  static DWORD length, type, size, reserved;
  static BYTE data[4];
  static HKEY sub;
  struct Case {
    const char* what;
    LONG (*call)(HKEY);
    LONG rc;
  } cases[] = {
      {"query", [](HKEY k) { return RegQueryValueExW(k, u"V", nullptr, &type, data, &size); }, ERROR_INVALID_HANDLE},
      {"query, reserved", [](HKEY k) { return RegQueryValueExW(k, u"V", &reserved, &type, data, &size); },
       ERROR_INVALID_PARAMETER},
      {"query, data without size", [](HKEY k) { return RegQueryValueExW(k, u"V", nullptr, &type, data, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"enum value", [](HKEY k) { return RegEnumValueW(k, 0, name, &length, nullptr, &type, data, &size); },
       ERROR_INVALID_HANDLE},
      {"enum value, no name", [](HKEY k) { return RegEnumValueW(k, 0, nullptr, &length, nullptr, &type, data, &size); },
       ERROR_INVALID_PARAMETER},
      {"enum value, reserved", [](HKEY k) { return RegEnumValueW(k, 0, name, &length, &reserved, &type, data, &size); },
       ERROR_INVALID_PARAMETER},
      {"enum key", [](HKEY k) { return RegEnumKeyExW(k, 0, name, &length, nullptr, nullptr, nullptr, nullptr); },
       ERROR_INVALID_HANDLE},
      {"enum key, no length",
       [](HKEY k) { return RegEnumKeyExW(k, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"key information", [](HKEY k) {
         return RegQueryInfoKeyW(k, nullptr, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
       }, ERROR_INVALID_HANDLE},
      {"open", [](HKEY k) { return RegOpenKeyExW(k, u"Software", 0, 0, &sub); }, ERROR_INVALID_HANDLE},
      {"open, no result", [](HKEY k) { return RegOpenKeyExW(k, u"Software", 0, 0, nullptr); }, ERROR_INVALID_PARAMETER},
      {"create", [](HKEY k) { return RegCreateKeyExW(k, u"Software", 0, nullptr, 0, 0, nullptr, &sub, nullptr); },
       ERROR_INVALID_HANDLE},
      {"create, no result",
       [](HKEY k) { return RegCreateKeyExW(k, u"Software", 0, nullptr, 0, 0, nullptr, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"flush", [](HKEY k) { return RegFlushKey(k); }, ERROR_INVALID_HANDLE},
      {"set", [](HKEY k) { return RegSetValueExW(k, u"V", 0, REG_BINARY, data, 4); }, ERROR_INVALID_HANDLE},
      {"set, size without data", [](HKEY k) { return RegSetValueExW(k, u"V", 0, REG_BINARY, nullptr, 4); },
       ERROR_INVALID_PARAMETER},
      {"delete value", [](HKEY k) { return RegDeleteValueW(k, u"V"); }, ERROR_INVALID_HANDLE},
      {"delete key", [](HKEY k) { return RegDeleteKeyW(k, u"X"); }, ERROR_INVALID_HANDLE},
      {"delete key, no name", [](HKEY k) { return RegDeleteKeyW(k, nullptr); }, ERROR_INVALID_PARAMETER},
  };
  HKEY closed = Create(HKEY_CURRENT_USER, u"Software\\T");
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // Three kinds of bad handle must give the same answers: null, a number not obtained from any
  // call here, and one that was valid until it was closed.
  for (HKEY bad : {static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(0x4444), closed}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Set again before each call, so that no row depends on what an earlier one left in the
      // shared variables.
      length = 16;
      size = 4;
      EXPECT_EQ(c.call(bad), c.rc);
    }
  }
}

TEST_F(RegistryApi, NewDeviceHasTheStandardKeys) {
  for (const char16_t* path : {u"System\\State\\DateTime", u"nls\\overrides", u"Software\\Microsoft\\Today\\Items"}) {
    HKEY key = nullptr;
    // Opening does not create a missing key, so success means that the key came with the new
    // device.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, 0, &key), ERROR_SUCCESS) << text::Utf8(path);
    RegCloseKey(key);
  }
}

TEST_F(RegistryApi, EachDeviceHasItsOwnRegistry) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T");
  ASSERT_EQ(Set(key, u"V", REG_DWORD, Dword(1)), ERROR_SUCCESS);
  {
    // Constructing the second device puts it in use, so the calls in this block go to its
    // registry.
    TempDevice other;
    EXPECT_EQ(Set(key, u"V", REG_DWORD, Dword(2)), ERROR_INVALID_HANDLE) << "handles belong to their device";
    HKEY probe = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, 0, &probe), ERROR_FILE_NOT_FOUND);
    // Switches back while the second device still exists; it is destroyed at the end of this
    // block.
    device::Use(device.folder());
  }
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, 0, &again), ERROR_SUCCESS);
  // Still 1, so the write of 2 tried on the other device changed nothing here.
  EXPECT_EQ(Get(again, u"V").bytes, Dword(1));
  RegCloseKey(again);
}

TEST(RegistryDatabase, ADamagedDatabaseFailsCleanlyAndIsLeftAlone) {
  TempDevice device;
  // One repeated byte, so the file lacks the header that an SQLite database begins with.
  const std::string garbage(4096, '\x5a');
  {
    // The inner block closes the stream, so the bytes are in the file before the first registry
    // call opens it.
    std::ofstream out(device.folder() / "registry.db", std::ios::binary);
    out << garbage;
  }
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The roots need no opening, so writing and reading can be tried even though no key could be
  // created.
  EXPECT_NE(RegSetValueExW(HKEY_CURRENT_USER, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4),
            ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_NE(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"V", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  registry::Batch batch;
  batch.SetDword(u"HKCU\\Software\\T", u"V", 1);
  // The calls above may fail with any error, but a batch has to answer this one.
  EXPECT_EQ(batch.Commit(), ERROR_CANTOPEN);
  std::ifstream in(device.folder() / "registry.db", std::ios::binary);
  // Compared byte for byte: a failed opening must not replace the file with a new database.
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), garbage);
}

}  // namespace
}  // namespace selenodia::test
