// settings.h: the registry and string operations that the item and its
// configuration library share, and the registry layout that every library
// and program of the item meets: the keys, the stored defaults, the action
// ids.
//
// Every reader opens the settings key with create semantics, reads single
// values with a default for anything missing, mistyped or too long for its
// buffer, and closes the key again; nothing is reported. Buffer sizes are in
// bytes, as the Reg* calls count them.
#ifndef SELENODIA_COMMON_SETTINGS_H
#define SELENODIA_COMMON_SETTINGS_H

#include <windows.h>

// The registry keys. Under HKEY_CURRENT_USER the user settings key,
// "Software\Kestu\Selenodia", named after the item below its vendor's
// key; under HKEY_LOCAL_MACHINE the Today items key and the item's own key
// in it. The vendor's and the item's names are written once, here.
#define SELENODIA_VENDOR_NAME TEXT("Kestu")
#define SELENODIA_ITEM_NAME TEXT("Selenodia")
inline constexpr WCHAR kSoftwareKeyPath[] = TEXT("Software");
inline constexpr WCHAR kVendorKeyName[] = SELENODIA_VENDOR_NAME;
inline constexpr WCHAR kSettingsKeyName[] = SELENODIA_ITEM_NAME;
inline constexpr WCHAR kVendorKeyPath[] = TEXT("Software\\") SELENODIA_VENDOR_NAME;
inline constexpr WCHAR kSettingsKeyPath[] = TEXT("Software\\") SELENODIA_VENDOR_NAME TEXT("\\") SELENODIA_ITEM_NAME;
inline constexpr WCHAR kTodayItemsKeyPath[] = TEXT("Software\\Microsoft\\Today\\Items");
inline constexpr WCHAR kTodayItemKeyPath[] = TEXT("Software\\Microsoft\\Today\\Items\\") SELENODIA_ITEM_NAME;

// Action ids, as the area values (DateActionID, MoonActionID, TimeActionID,
// RiseSetActionID) store them: none, the page switch, then action slots 1
// to 4. Any other id, a missing value among them, does nothing.
inline constexpr DWORD kNoAction = 0;
inline constexpr DWORD kSwitchPageAction = 1;
inline constexpr DWORD kFirstSlotAction = 2;  // slot 1
inline constexpr DWORD kLastSlotAction = 5;   // slot 4

// Stored defaults of the observer's location (degrees x 2^22).
inline constexpr LONG kDefaultLatitude = 149560907;
inline constexpr LONG kDefaultLongitude = 586117720;

// MoonOrientation (REG_DWORD): how the item turns the Moon's picture.
// kMoonNorthUp, the default, draws it north up; kMoonByHemisphere turns it
// over at a southern latitude; kMoonAsSeen lays it as it is seen in the
// sky now. Any other stored value reads as kMoonNorthUp (ReadMoonOrientation).
inline constexpr WCHAR kMoonOrientationValue[] = TEXT("MoonOrientation");
inline constexpr DWORD kMoonNorthUp = 0;
inline constexpr DWORD kMoonByHemisphere = 1;
inline constexpr DWORD kMoonAsSeen = 2;

// Buffer sizes of the readers: paths and parameters (260 characters and the
// terminator) and display names (16 and the terminator).
inline constexpr DWORD kPathBufferBytes = 522;
inline constexpr DWORD kNameBufferBytes = 34;

// Creates or opens `subKey` under `root` (non-volatile, no class, full
// access). The open key, or NULL on any failure.
HKEY OpenSettingsKey(HKEY root, LPCWSTR subKey);

// Closes `key` when it is open (not NULL).
void CloseKey(HKEY key);

// True only when `key` is open, the value exists, fits in `size` bytes and
// has type `type`. `*bytesRead`, when asked, gets the value's size.
bool QueryTypedValue(HKEY key, LPCWSTR valueName, DWORD type, void* buffer, DWORD size,
                     DWORD* bytesRead = NULL);

// Fills `buffer` (`size` bytes) with a string value of type `type`
// (REG_SZ, REG_EXPAND_SZ) and terminates it. True only when the value has
// that type and its text (up to a terminator, when it holds one) and a
// terminator fit the buffer; otherwise the buffer's contents are undefined.
bool QueryString(HKEY key, LPCWSTR valueName, DWORD type, LPWSTR buffer, DWORD size);

// Fills `buffer` (`size` bytes) with a REG_SZ value. When the value is
// missing, of another type, or does not fit with its terminator, the
// buffer gets `defaultText` instead, cut to size / 2 - 1 characters and
// terminated. The buffer always ends up terminated when size >= 2.
// Returns `buffer`.
LPWSTR ReadString(HKEY key, LPCWSTR valueName, LPWSTR buffer, DWORD size, LPCWSTR defaultText);

// A 4-byte REG_DWORD value, otherwise `defaultValue`.
DWORD ReadDword(HKEY key, LPCWSTR valueName, DWORD defaultValue);

// The MoonOrientation setting of the open settings `key`, as the item and
// the options read it: kMoonByHemisphere or kMoonAsSeen when stored, else
// kMoonNorthUp.
DWORD ReadMoonOrientation(HKEY key);

// Stores `text` as REG_SZ of (length + 1) * 2 bytes, terminator included.
// False when the key is not open, `text` is NULL or the write fails.
bool WriteString(HKEY key, LPCWSTR valueName, LPCWSTR text);

// Stores a 4-byte REG_DWORD. False when the key is not open or the write
// fails.
bool WriteDword(HKEY key, LPCWSTR valueName, DWORD value);

// Removes leading and trailing white space (space, tab, line feed,
// vertical tab, form feed, carriage return) in place; inner white space
// stays. NULL is left alone.
void TrimSpaces(LPWSTR text);

// Location encoding: degrees as a signed 32-bit integer of degrees x 2^22.
// Decoding multiplies by 2^-22 exactly. Encoding multiplies by 4194304.0
// and rounds half away from zero; angles beyond the integer's range are
// clamped to it and NaN encodes as 0.
double DecodeLocation(LONG stored);
LONG EncodeLocation(double degrees);

// The stored location as the item uses it: decoded, then brought onto the
// globe, since a value off it can only be bad configuration. A latitude
// beyond +-90 degrees is clamped to it; a longitude beyond +-180 is wrapped
// into (-180, 180], the same meridian. Values on the globe come back
// exactly as decoded.
double DecodeLatitude(LONG stored);
double DecodeLongitude(LONG stored);

// Clamps a latitude to +-limit degrees; wraps a longitude into (-180, 180]
// (one beyond +-1024 degrees, or not finite, reads as 0). Angles inside
// come back unchanged.
double ClampLatitude(double degrees, double limit);
double WrapLongitude(double degrees);

#endif
