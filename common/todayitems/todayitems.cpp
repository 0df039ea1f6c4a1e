// The Today items key's reader. See todayitems.h.

#include "todayitems.h"

#include <algorithm>

namespace {

// Reads the item key `key`, named `name`, into `entry`; false when it
// names no library.
bool ReadEntry(HKEY key, LPCWSTR name, TodayItemEntry* entry) {
  // Fits without a check because ReadTodayItems passes a name from a buffer of the same
  // kTodayItemNameChars.
  lstrcpyW(entry->name, name);
  if (!ReadTodayItemDll(key, entry->dll)) return false;
  entry->enabled = IsTodayItemKeyEnabled(key);
  DWORD read = 0;
  // ReadDword would not do here: 0 is a valid order, so its default could not tell a missing
  // value. The byte count rules out a shorter DWORD.
  entry->hasOrder = QueryTypedValue(key, TEXT("Order"), REG_DWORD, &entry->order, sizeof entry->order, &read) &&
                    read == sizeof entry->order;
  if (!entry->hasOrder) entry->order = 0;
  entry->flags = ReadDword(key, TEXT("Flags"), 0);
  entry->options = ReadDword(key, TEXT("Options"), 0) != 0;
  return true;
}

// Order 1 comes before 2, and both before an item without one; names decide only when neither line
// above settles it.
bool StacksBefore(const TodayItemEntry& a, const TodayItemEntry& b) {
  if (a.hasOrder != b.hasOrder) return a.hasOrder;
  if (a.hasOrder && a.order != b.order) return a.order < b.order;
  return lstrcmpiW(a.name, b.name) < 0;
}

}  // namespace

bool IsTodayItemKeyEnabled(HKEY itemKey) { return ReadDword(itemKey, TEXT("Enabled"), 0) != 0; }

bool ReadTodayItemDll(HKEY itemKey, LPWSTR dll) {
  // Paths are stored as either string type.
  const DWORD bytes = kTodayItemDllChars * sizeof(WCHAR);
  // QueryString accepts just the type it is asked for, hence two tries; the second fills the
  // buffer afresh.
  if (!QueryString(itemKey, TEXT("DLL"), REG_SZ, dll, bytes) &&
      !QueryString(itemKey, TEXT("DLL"), REG_EXPAND_SZ, dll, bytes))
    return false;
  return dll[0] != 0;
}

std::vector<TodayItemEntry> ReadTodayItems(LONG* openResult) {
  std::vector<TodayItemEntry> entries;
  HKEY items = NULL;
  const LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTodayItemsKeyPath, 0, 0, &items);
  if (openResult) *openResult = rc;
  if (rc != ERROR_SUCCESS) return entries;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kTodayItemNameChars];
    // Set again on each round, because the call replaces it with the length of the name it
    // returned.
    DWORD length = kTodayItemNameChars;
    const LONG listed = RegEnumKeyExW(items, index, name, &length, NULL, NULL, NULL, NULL);
    if (listed == ERROR_NO_MORE_ITEMS) break;
    if (listed != ERROR_SUCCESS) continue;
    HKEY key = NULL;
    if (RegOpenKeyExW(items, name, 0, 0, &key) != ERROR_SUCCESS) continue;
    TodayItemEntry entry;
    if (ReadEntry(key, name, &entry)) entries.push_back(entry);
    RegCloseKey(key);
  }
  RegCloseKey(items);
  // Stable, so entries that compare equal keep their enumeration order.
  std::stable_sort(entries.begin(), entries.end(), StacksBefore);
  return entries;
}
