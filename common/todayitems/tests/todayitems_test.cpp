// The Today items key's reader against a fresh device registry: which
// sub-keys it lists, how it reads Enabled and DLL, and the stacking order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "todayitems.h"

#include <string>
#include <vector>

#include "temp_device.h"

namespace {

using WString = std::basic_string<WCHAR>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds the path of an item's key directly below the key that ReadTodayItems enumerates.
WString ItemPath(const WString& item) { return WString(kTodayItemsKeyPath) + TEXT("\\") + item; }

// Keeps no key open between calls: the helpers write through the registry by item name, and the
// tests then read the same keys back through the functions under test.
class TodayItems : public ::testing::Test {
 protected:
  // Sets one value of item `item`'s key, creating the key.
  static void Set(const WString& item, const WCHAR* name, DWORD type, const void* data, DWORD size) {
    HKEY key = OpenSettingsKey(HKEY_LOCAL_MACHINE, ItemPath(item).c_str());
    ASSERT_NE(key, nullptr);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    CloseKey(key);
  }
  static void SetDword(const WString& item, const WCHAR* name, DWORD value) {
    Set(item, name, REG_DWORD, &value, sizeof value);
  }
  // The stored size includes the terminator, so "1" takes 4 bytes. `type` lets a test store the
  // same text as REG_EXPAND_SZ.
  static void SetText(const WString& item, const WCHAR* name, const WString& text, DWORD type = REG_SZ) {
    Set(item, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  }
  // An item as installed: a library and Enabled 1.
  static void Add(const WString& item) {
    SetText(item, TEXT("DLL"), TEXT("\\Program Files\\") + item + TEXT(".dll"));
    SetDword(item, TEXT("Enabled"), 1);
  }

  // The names in the order ReadTodayItems returns them, copied because the entries last only as
  // long as the loop.
  static std::vector<WString> Names() {
    std::vector<WString> names;
    for (const TodayItemEntry& e : ReadTodayItems()) names.emplace_back(e.name);
    return names;
  }

  selenodia::test::TempDevice device;
};

// The 0x80000000 row is negative when taken as signed, so it holds the test to "not 0" and not
// "above 0". The bytes are in little-endian order.
TEST_F(TodayItems, EnabledIsOnlyAFourByteDwordOtherThanZero) {
  struct Case {
    const char* what;
    DWORD type;  // REG_NONE: no Enabled at all
    std::vector<BYTE> bytes;
    bool enabled;
  } cases[] = {
      {"missing", REG_NONE, {}, false},
      {"REG_SZ \"1\"", REG_SZ, {'1', 0, 0, 0}, false},
      {"REG_BINARY 01", REG_BINARY, {1}, false},
      {"REG_BINARY 01 00 00 00", REG_BINARY, {1, 0, 0, 0}, false},
      {"REG_DWORD 0", REG_DWORD, {0, 0, 0, 0}, false},
      {"REG_DWORD 1", REG_DWORD, {1, 0, 0, 0}, true},
      {"REG_DWORD 0x80000000", REG_DWORD, {0, 0, 0, 0x80}, true},
      {"REG_DWORD of 2 bytes", REG_DWORD, {1, 0}, false},
      {"REG_DWORD of 8 bytes", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the row before stored, so that no row depends on its place in the table. The
    // result is ignored, as the first round has no key to delete.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, ItemPath(TEXT("Item")).c_str());
    SetText(TEXT("Item"), TEXT("DLL"), TEXT("\\Item.dll"));
    if (c.type != REG_NONE)
      Set(TEXT("Item"), TEXT("Enabled"), c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
    std::vector<TodayItemEntry> items = ReadTodayItems();
    // Stops the test when the list is empty, since items[0] is read next.
    ASSERT_EQ(items.size(), 1u) << "listed, on or off";
    EXPECT_EQ(items[0].enabled, c.enabled);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, ItemPath(TEXT("Item")).c_str(), 0, 0, &key), ERROR_SUCCESS);
    // The list and the direct check on an open key must agree on every row.
    EXPECT_EQ(IsTodayItemKeyEnabled(key), c.enabled);
    RegCloseKey(key);
  }
  EXPECT_FALSE(IsTodayItemKeyEnabled(nullptr));
}

TEST_F(TodayItems, AnItemIsListedWhenItsDllIsAStringPathThatFits) {
  // kTodayItemDllChars is 522 / 2 = 261, so this path has 260 characters. One more, as in TooLong,
  // needs 262 with the terminator and is left out.
  const WString fits(kTodayItemDllChars - 1, TEXT('d'));  // 260 characters and the terminator
  SetText(TEXT("Expand"), TEXT("DLL"), TEXT("%CE1%\\Expand.dll"), REG_EXPAND_SZ);
  SetText(TEXT("Longest"), TEXT("DLL"), fits);
  SetText(TEXT("TooLong"), TEXT("DLL"), fits + TEXT("d"));
  SetText(TEXT("Empty"), TEXT("DLL"), TEXT(""));
  SetDword(TEXT("Dword"), TEXT("DLL"), 1);
  // Being enabled does not get an item listed without a DLL; the two listed items, in turn, have
  // no Enabled at all.
  SetDword(TEXT("NoDll"), TEXT("Enabled"), 1);
  std::vector<TodayItemEntry> items = ReadTodayItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(WString(items[0].name), TEXT("Expand"));
  EXPECT_EQ(WString(items[0].dll), TEXT("%CE1%\\Expand.dll")) << "taken as stored, not expanded";
  EXPECT_EQ(WString(items[1].name), TEXT("Longest"));
  EXPECT_EQ(WString(items[1].dll), fits);
}

// Added out of order, so the result cannot come from the order of creation. "_" is 0x5F, above "Z"
// (0x5A) but below "a" (0x61): comparing as small letters would put _under ahead of Alpha.
TEST_F(TodayItems, StackedByOrderThenByNameIgnoringCase) {
  for (const WCHAR* name : {TEXT("delta"), TEXT("Charlie"), TEXT("bravo"), TEXT("Alpha"), TEXT("_under"), TEXT("Echo")})
    Add(name);
  SetDword(TEXT("Echo"), TEXT("Order"), 2);
  SetDword(TEXT("delta"), TEXT("Order"), 1);
  SetDword(TEXT("Charlie"), TEXT("Order"), 1);
  // Were this text read as 0, bravo would come first; instead it sorts by name among the items
  // without an order.
  Set(TEXT("bravo"), TEXT("Order"), REG_SZ, TEXT("0"), 4);  // not a DWORD: no order
  // Ties in Order and the items without one both go by name; "_" sorts
  // after the letters, which compare as capitals.
  EXPECT_THAT(Names(), ElementsAre(TEXT("Charlie"), TEXT("delta"), TEXT("Echo"), TEXT("Alpha"), TEXT("bravo"),
                                   TEXT("_under")));
  std::vector<TodayItemEntry> items = ReadTodayItems();
  // Positions follow the list above: 0 is Charlie, 2 is Echo with order 2, 4 is bravo.
  EXPECT_TRUE(items[0].hasOrder);
  EXPECT_EQ(items[2].order, 2u);
  EXPECT_FALSE(items[4].hasOrder);
}

TEST_F(TodayItems, FlagsAndOptionsAreReadOnlyAsDwords) {
  Add(TEXT("Item"));
  SetDword(TEXT("Item"), TEXT("Flags"), 7);
  SetText(TEXT("Item"), TEXT("Options"), TEXT("1"));
  std::vector<TodayItemEntry> items = ReadTodayItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].flags, 7u);
  EXPECT_FALSE(items[0].options);
  // Replaces the text with a DWORD under the same name; 2 shows that a value other than 1 counts
  // as having options.
  SetDword(TEXT("Item"), TEXT("Options"), 2);
  EXPECT_TRUE(ReadTodayItems()[0].options);
}

TEST_F(TodayItems, NoItemsKeyListsNothing) {
  // With the key itself gone, opening it fails and the reader returns before it enumerates
  // anything.
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kTodayItemsKeyPath);
  EXPECT_THAT(ReadTodayItems(), IsEmpty());
}

}  // namespace
