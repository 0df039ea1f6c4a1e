// todayitems.h: the Today items key, HKEY_LOCAL_MACHINE
// "Software\Microsoft\Today\Items", as the Today screen, its settings
// screen and the setup library read it.
//
// Every sub-key is one item, named by the key. An item is listed when its
// DLL, a REG_SZ or REG_EXPAND_SZ path of at most 260 characters, is not
// empty. It is enabled only when its Enabled is a 4-byte REG_DWORD other
// than 0: missing, or of another type, it is off. The list comes in the
// Today screen's stacking order: the items with a DWORD Order by it, then
// the others, names (ignoring case) breaking ties.
#ifndef SELENODIA_COMMON_TODAYITEMS_H
#define SELENODIA_COMMON_TODAYITEMS_H

#include <windows.h>

#include <vector>

// By its path: a program that reads the items may have a settings.h of
// its own.
#include "../settings/settings.h"

// Characters of an item's name (a key name: 255 and the terminator) and of
// its DLL (a path: 260 and the terminator).
inline constexpr DWORD kTodayItemNameChars = 256;
inline constexpr DWORD kTodayItemDllChars = kPathBufferBytes / sizeof(WCHAR);

// One listed item.
struct TodayItemEntry {
  WCHAR name[kTodayItemNameChars];
  WCHAR dll[kTodayItemDllChars];
  bool enabled;
  bool hasOrder;  // Order is a 4-byte REG_DWORD
  DWORD order;
  DWORD flags;    // Flags, 0 unless a 4-byte REG_DWORD
  bool options;   // the item has options: Options a 4-byte REG_DWORD other than 0
};

// True only when the open item key `itemKey` holds an Enabled that is a
// 4-byte REG_DWORD other than 0.
bool IsTodayItemKeyEnabled(HKEY itemKey);

// Fills `dll` (kTodayItemDllChars) with the open item key's DLL, as stored
// (nothing is expanded). False, the buffer's contents undefined, when the
// key names no library: DLL missing, of another type, too long or empty.
bool ReadTodayItemDll(HKEY itemKey, LPWSTR dll);

// The listed items, enabled or not, in stacking order. Empty when the
// items key does not open; a sub-key that does not open is left out.
// `openResult`, when given, gets what opening the items key answered, so
// that a registry that cannot be read (an error other than
// ERROR_FILE_NOT_FOUND) is not taken for a device without items.
std::vector<TodayItemEntry> ReadTodayItems(LONG* openResult = NULL);

#endif
