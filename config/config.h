// config.h: the configuration library's interface: the settings record that
// one open property sheet edits, its load and save rules, the angle texts
// of the location page, and the library state kept at attach.
//
// The record is filled from the user settings key with the configuration
// library's defaults and written back value by value, only where what is
// stored differs. Strings in the record are always terminated and free of
// leading and trailing white space; a slot without a file has no
// parameters and no name. Buffer sizes are in bytes, as elsewhere in the
// settings code.
#ifndef SELENODIA_CONFIG_H
#define SELENODIA_CONFIG_H

#include <windows.h>

// Characters of the record's strings, terminator included.
inline constexpr int kPathChars = 261;
inline constexpr int kNameChars = 17;

// The slot that a fresh settings key starts with, and its name (string 310).
inline constexpr WCHAR kClockFile[] = TEXT("\\Windows\\clock.exe");
inline constexpr UINT kClockNameString = 310;

inline constexpr int kSlotCount = 4;
inline constexpr int kAreaCount = 4;  // date, moon, time, rise/set

struct ActionSlot {
  WCHAR file[kPathChars];
  WCHAR param[kPathChars];
  WCHAR name[kNameChars];
  BYTE confirm;
};

struct ConfigSettings {
  HINSTANCE module;  // loads the library's strings
  WCHAR skinFile[kPathChars];
  BYTE showRiseSetPage;
  BYTE tapSelectEnabled;
  ActionSlot actions[kSlotCount];
  LONG areaActions[kAreaCount];  // date, moon, time, rise/set
  double latitude;                // degrees, north positive
  double longitude;               // degrees, east positive
  DWORD moonOrientation;          // MoonOrientation: settings.h kMoonNorthUp, kMoonByHemisphere, kMoonAsSeen
};

// ---- The settings record ------------------------------------------------

// Fills every field of `record` from the settings key; missing or mistyped
// values take the configuration library's defaults (slot 1 the clock, the
// areas 2, 1, 2, 2). A slot with a file and no stored name gets the file's
// display name. Angles read inside the location page's range (settings.h
// DecodeLatitude, DecodeLongitude), so leaving the page as shown is taken.
// A MoonOrientation other than 1 or 2 reads as 0, north up.
void LoadSettings(ConfigSettings* record, HINSTANCE module);

// Writes each value of `record` that differs from what is stored. Stored
// values are read with the item's defaults (empty files, area id 0), so a
// freshly loaded record on an empty key writes slot 1 and the four area
// ids. Files, parameters and the skin compare ignoring case; names
// compare exactly; angles compare as decoded doubles; MoonOrientation
// compares as it reads (so a stored value it reads as 0 stays while the
// record says 0).
void SaveSettings(const ConfigSettings* record);

// Slot 0 back to the clock with its name; slots 1-3 emptied; confirmation
// off. Indexes above 3 change nothing.
void ResetActionSlot(ConfigSettings* record, UINT slot);

// The setters of one slot (indexes above 3 change nothing). Each copies at
// most the field's length of `text` and trims it. With `check`, the
// parameters and the name follow the slot's file: an empty file empties
// them, and an empty name with a file becomes the file's display name.
void SetActionFile(ConfigSettings* record, LPCWSTR text, UINT slot);
void SetActionParam(ConfigSettings* record, LPCWSTR text, UINT slot, bool check);
void SetActionName(ConfigSettings* record, LPCWSTR text, UINT slot, bool check);
void SetActionConfirm(ConfigSettings* record, bool confirm, UINT slot);

// Stores action id `id` for `area` (0-3) only when both are in range.
void SetAreaAction(ConfigSettings* record, UINT area, UINT id);

// Stores a MoonOrientation (0-2); other values change nothing.
void SetMoonOrientation(ConfigSettings* record, UINT orientation);

// The default display name of an action file: string 310 for the clock
// (any letter case), else FileBaseName. A buffer of 2 bytes or less is left
// alone.
void DisplayNameForFile(const ConfigSettings* record, LPWSTR buffer, DWORD size, LPCWSTR file);

// The last part of `path` (after its last backslash) without its last
// extension, cut to size / 2 - 1 characters and trimmed. A buffer of 2
// bytes or less is left alone.
void FileBaseName(LPWSTR buffer, DWORD size, LPCWSTR path);

// ---- Angles ---------------------------------------------------------------

enum AngleKind { kLatitude = 1, kLongitude = 2 };

// Characters FormatDegrees may need, terminator included.
inline constexpr int kDegreesTextChars = 32;

// `degrees` rounded half away from zero to six decimals, with the user's
// decimal separator: "35.658099", "-0.500000". `buffer` holds
// kDegreesTextChars characters.
void FormatDegrees(LPWSTR buffer, double degrees);

// Reads an angle typed by the user. Accepted: optional white space, an
// optional sign, digits with at most one decimal mark (a period, or the
// user's decimal separator), an optional exponent, then the end, white
// space or a control character; an empty text is 0. Latitudes beyond +-85
// and longitudes beyond +-360 are refused; longitudes are brought into
// (-180, 180]. On failure answers false and `*degrees` is 0.
bool ParseDegrees(LPCWSTR text, AngleKind kind, double* degrees);

// ---- Version information ------------------------------------------------------

// The string values of a file's version resource.
class VersionInfoReader {
 public:
  VersionInfoReader() = default;
  ~VersionInfoReader();
  VersionInfoReader(const VersionInfoReader&) = delete;
  VersionInfoReader& operator=(const VersionInfoReader&) = delete;

  // Reads the version resource of the file at `path` (a device path);
  // false when it has none. The values are looked up in the first
  // language and code page of its translation list.
  bool Open(LPCWSTR path);

  // Copies the string value `name` ("ProductName", "FileVersion", ...),
  // cut to size / 2 - 1 characters, into `buffer` of `size` bytes; false
  // when nothing was read, there is no translation list, or the value is
  // missing or empty.
  bool Query(LPCWSTR name, LPWSTR buffer, DWORD size) const;

 private:
  BYTE* data_ = NULL;
  WCHAR prefix_[32] = {};  // "\StringFileInfo\llllcccc\"
};


// Fills `format`'s three string fields with the first three parts of
// `fileVersion` (separated by commas and spaces; a missing part is "?")
// into `buffer` of 1024 characters.
void FormatVersionText(LPWSTR buffer, LPCWSTR format, LPCWSTR fileVersion);

// ---- Exports ------------------------------------------------------------------

// Shows the five-page property sheet over `owner`, opened at `startPage`
// (0-4, else the first page), and returns when it closes; OK saves the
// record.
extern "C" void ShowConfigDialog(HWND owner, int startPage);

// Loads every setting with the library's defaults and writes each one that
// differs from what is stored; shows nothing.
extern "C" void UpdateRegistry(void);

// ---- Library state ------------------------------------------------------------

// Keeps the library's instance and reads the user's decimal separator
// ("." when the locale does not answer). Called at library attach.
void AttachConfigLibrary(HINSTANCE module);

HINSTANCE ConfigModule();
LPCWSTR DecimalSeparator();

#endif
