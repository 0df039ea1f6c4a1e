// The settings record: loading with the configuration library's defaults,
// saving only what differs, and the setters the pages use. See config.h.

#include "config.h"

#include "settings.h"

namespace {

// Value names of the slots: the base name for slot 1, the base name and the
// digit for slots 2-4.
struct SlotNames {
  LPCWSTR file, param, name, confirm;
};
const SlotNames kSlotNames[kSlotCount] = {
    {TEXT("ActionFile"), TEXT("ActionParam"), TEXT("ActionName"), TEXT("ActionConfirm")},
    {TEXT("ActionFile2"), TEXT("ActionParam2"), TEXT("ActionName2"), TEXT("ActionConfirm2")},
    {TEXT("ActionFile3"), TEXT("ActionParam3"), TEXT("ActionName3"), TEXT("ActionConfirm3")},
    {TEXT("ActionFile4"), TEXT("ActionParam4"), TEXT("ActionName4"), TEXT("ActionConfirm4")},
};

// Indexed by area, in step with kAreaDefaults and the record's areaActions. A new area needs an
// entry at the same position in both tables.
const LPCWSTR kAreaNames[kAreaCount] = {TEXT("DateActionID"), TEXT("MoonActionID"), TEXT("TimeActionID"),
                                        TEXT("RiseSetActionID")};
const LONG kAreaDefaults[kAreaCount] = {2, 1, 2, 2};

// Turns a character count into the byte size that DisplayNameForFile expects; that function halves
// it again to get characters.
constexpr DWORD kBytes(int chars) { return static_cast<DWORD>(chars) * sizeof(WCHAR); }

// Copies at most `limit` characters of `text` into `field` (which holds
// limit + 1), terminates and trims it. A null text empties the field.
void CopyTrimmed(LPWSTR field, LPCWSTR text, int limit) {
  // The text is cut at the limit before it is trimmed, so leading spaces use up part of the limit.
  int n = 0;
  if (text)
    for (; n < limit && text[n]; ++n) field[n] = text[n];
  field[n] = 0;
  TrimSpaces(field);
}

// Reads the stored value back with an empty default, so a missing value and an empty string count
// as equal and nothing is written. With ignoreCase, a text that differs only in case keeps its
// stored spelling.
void SaveString(HKEY key, LPCWSTR name, LPCWSTR value, bool ignoreCase) {
  WCHAR stored[kPathChars];
  ReadString(key, name, stored, kPathBufferBytes, TEXT(""));
  bool same = ignoreCase ? lstrcmpiW(stored, value) == 0 : lstrcmpW(stored, value) == 0;
  if (!same) WriteString(key, name, value);
}

// Both sides are reduced to 0 or 1, so a stored 5 counts as set and is not rewritten.
// storedDefault has to match the default in LoadSettings: with ShowRiseSetPage missing and a
// default of 1, saving 1 writes nothing and saving 0 writes 0.
void SaveFlag(HKEY key, LPCWSTR name, DWORD storedDefault, BYTE flag) {
  DWORD stored = ReadDword(key, name, storedDefault) != 0 ? 1 : 0;
  DWORD wanted = flag ? 1 : 0;
  if (stored != wanted) WriteDword(key, name, wanted);
}

void SaveOrientation(HKEY key, DWORD orientation) {
  const DWORD stored = ReadMoonOrientation(key);
  if (stored != orientation) WriteDword(key, kMoonOrientationValue, orientation);
}

// Compares degrees, not encoded numbers. An angle that no encoded number decodes to exactly is
// therefore written even when it encodes to the number already stored. storedDefault must be the
// default LoadSettings uses for the same name.
void SaveAngle(HKEY key, LPCWSTR name, LONG storedDefault, double degrees) {
  double stored = DecodeLocation(static_cast<LONG>(ReadDword(key, name, static_cast<DWORD>(storedDefault))));
  if (stored != degrees) WriteDword(key, name, static_cast<DWORD>(EncodeLocation(degrees)));
}

}  // namespace

void LoadSettings(ConfigSettings* record, HINSTANCE module) {
  record->module = module;
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);

  ReadString(key, TEXT("SkinFile"), record->skinFile, kPathBufferBytes, TEXT(""));
  TrimSpaces(record->skinFile);
  record->showRiseSetPage = ReadDword(key, TEXT("ShowRiseSetPage"), 1) != 0;
  record->tapSelectEnabled = ReadDword(key, TEXT("TapSelectEnabled"), 1) != 0;

  for (int k = 0; k < kSlotCount; ++k) {
    ActionSlot& slot = record->actions[k];
    const SlotNames& names = kSlotNames[k];
    ReadString(key, names.file, slot.file, kPathBufferBytes, k == 0 ? kClockFile : TEXT(""));
    TrimSpaces(slot.file);
    ReadString(key, names.param, slot.param, kPathBufferBytes, TEXT(""));
    TrimSpaces(slot.param);
    ReadString(key, names.name, slot.name, kNameBufferBytes, TEXT(""));
    TrimSpaces(slot.name);
    if (!slot.file[0]) {
      slot.name[0] = 0;
      slot.param[0] = 0;
    } else if (!slot.name[0]) {
      DisplayNameForFile(record, slot.name, kBytes(kNameChars), slot.file);
    }
    slot.confirm = ReadDword(key, names.confirm, 0) != 0;
  }

  for (int a = 0; a < kAreaCount; ++a)
    record->areaActions[a] = static_cast<LONG>(ReadDword(key, kAreaNames[a], static_cast<DWORD>(kAreaDefaults[a])));

  // The stored angles as they are, even off the page's range, so that a
  // save that did not change them writes nothing; the page shows them
  // brought into range.
  record->latitude = DecodeLocation(static_cast<LONG>(ReadDword(key, TEXT("Latitude"), kDefaultLatitude)));
  record->longitude = DecodeLocation(static_cast<LONG>(ReadDword(key, TEXT("Longitude"), kDefaultLongitude)));
  record->moonOrientation = ReadMoonOrientation(key);
  CloseKey(key);
}

void SaveSettings(const ConfigSettings* record) {
  HKEY key = OpenSettingsKey(HKEY_CURRENT_USER, kSettingsKeyPath);
  if (!key) return;

  SaveString(key, TEXT("SkinFile"), record->skinFile, true);
  SaveFlag(key, TEXT("ShowRiseSetPage"), 1, record->showRiseSetPage);
  SaveFlag(key, TEXT("TapSelectEnabled"), 1, record->tapSelectEnabled);

  for (int k = 0; k < kSlotCount; ++k) {
    const ActionSlot& slot = record->actions[k];
    const SlotNames& names = kSlotNames[k];
    SaveString(key, names.file, slot.file, true);
    SaveString(key, names.param, slot.param, true);
    SaveString(key, names.name, slot.name, false);
    SaveFlag(key, names.confirm, 0, slot.confirm);
  }

  for (int a = 0; a < kAreaCount; ++a) {
    LONG stored = static_cast<LONG>(ReadDword(key, kAreaNames[a], 0));
    if (stored != record->areaActions[a]) WriteDword(key, kAreaNames[a], static_cast<DWORD>(record->areaActions[a]));
  }

  SaveAngle(key, TEXT("Latitude"), kDefaultLatitude, record->latitude);
  SaveAngle(key, TEXT("Longitude"), kDefaultLongitude, record->longitude);
  SaveOrientation(key, record->moonOrientation);
  CloseKey(key);
}

// Brings a slot to the state LoadSettings gives it when nothing is stored: the clock for index 0,
// empty for the others. Only the record changes; the registry follows at SaveSettings.
void ResetActionSlot(ConfigSettings* record, UINT slot) {
  if (slot >= kSlotCount) return;
  ActionSlot& s = record->actions[slot];
  s.param[0] = 0;
  s.confirm = 0;
  if (slot == 0) {
    CopyTrimmed(s.file, kClockFile, kPathChars - 1);
    DisplayNameForFile(record, s.name, kBytes(kNameChars), kClockFile);
  } else {
    s.file[0] = 0;
    s.name[0] = 0;
  }
}

// Leaves name and parameter as they are. Set the file before calling SetActionParam or
// SetActionName with check, since both look at the slot's current file.
void SetActionFile(ConfigSettings* record, LPCWSTR text, UINT slot) {
  if (slot >= kSlotCount) return;
  CopyTrimmed(record->actions[slot].file, text, kPathChars - 1);
}

void SetActionParam(ConfigSettings* record, LPCWSTR text, UINT slot, bool check) {
  if (slot >= kSlotCount) return;
  ActionSlot& s = record->actions[slot];
  if (!check || s.file[0])
    CopyTrimmed(s.param, text, kPathChars - 1);
  else
    s.param[0] = 0;
}

// With check, a slot without a file loses its name, and an empty or null text is replaced by the
// name derived from the file. Without check, the trimmed text stays as given, even when empty.
void SetActionName(ConfigSettings* record, LPCWSTR text, UINT slot, bool check) {
  if (slot >= kSlotCount) return;
  ActionSlot& s = record->actions[slot];
  CopyTrimmed(s.name, text, kNameChars - 1);
  if (!check) return;
  if (!s.file[0])
    s.name[0] = 0;
  else if (!s.name[0])
    DisplayNameForFile(record, s.name, kBytes(kNameChars), s.file);
}

void SetActionConfirm(ConfigSettings* record, bool confirm, UINT slot) {
  if (slot >= kSlotCount) return;
  record->actions[slot].confirm = confirm ? 1 : 0;
}

void SetAreaAction(ConfigSettings* record, UINT area, UINT id) {
  if (area < kAreaCount && id <= kLastSlotAction) record->areaActions[area] = static_cast<LONG>(id);
}

void SetMoonOrientation(ConfigSettings* record, UINT orientation) {
  if (orientation <= kMoonAsSeen) record->moonOrientation = orientation;
}

// `size` is in bytes. At 2 or less there is no room for a character and the buffer is left
// untouched, not even terminated. The clock file, matched without regard to case, gets its name
// from the resources instead of from its path.
void DisplayNameForFile(const ConfigSettings* record, LPWSTR buffer, DWORD size, LPCWSTR file) {
  if (size <= 2) return;
  buffer[0] = 0;
  if (lstrcmpiW(file, kClockFile) == 0) {
    LoadStringW(record->module, kClockNameString, buffer, static_cast<int>(size / 2));
    TrimSpaces(buffer);
    return;
  }
  FileBaseName(buffer, size, file);
}

void FileBaseName(LPWSTR buffer, DWORD size, LPCWSTR path) {
  if (size <= 2) return;
  int end = lstrlenW(path);
  int nameEnd = end;
  int start = end;
  // Walks back from the end to the last backslash. The nameEnd == end test lets only the last dot
  // cut the name: "\Windows\my.tool.exe" has end 20, nameEnd 16 and start 9, which gives
  // "my.tool". Dots in folder names are never reached.
  for (; start > 0 && path[start - 1] != TEXT('\\'); --start)
    if (path[start - 1] == TEXT('.') && nameEnd == end) nameEnd = start - 1;
  // One character is kept for the terminator: a size of 8 bytes leaves room for 3, and longer
  // names are cut.
  int room = static_cast<int>(size / 2) - 1;
  int n = 0;
  for (; start + n < nameEnd && n < room; ++n) buffer[n] = path[start + n];
  buffer[n] = 0;
  TrimSpaces(buffer);
}
