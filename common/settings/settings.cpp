// The shared registry and string operations. See settings.h.

#include "settings.h"

namespace {

bool IsSpace(WCHAR c) {
  return c == TEXT(' ') || c == TEXT('\t') || c == TEXT('\n') || c == TEXT('\v') || c == TEXT('\f') ||
         c == TEXT('\r');
}

DWORD Length(LPCWSTR text) {
  DWORD n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

// Creates the key when it doesn't exist yet, so opening it for reading can also add it. The caller
// owns the handle and releases it with CloseKey; NULL means failure, which the read and write
// functions below accept.
HKEY OpenSettingsKey(HKEY root, LPCWSTR subKey) {
  HKEY key = NULL;
  DWORD disposition = 0;
  if (RegCreateKeyExW(root, subKey, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &key, &disposition) !=
      ERROR_SUCCESS)
    return NULL;
  return key;
}

void CloseKey(HKEY key) {
  if (key) RegCloseKey(key);
}

// On failure the buffer may already have been overwritten: the type is compared only after the
// data has been copied in.
bool QueryTypedValue(HKEY key, LPCWSTR valueName, DWORD type, void* buffer, DWORD size, DWORD* bytesRead) {
  if (!key || !buffer) return false;
  DWORD storedType = REG_NONE;
  DWORD storedSize = size;
  if (RegQueryValueExW(key, valueName, NULL, &storedType, static_cast<LPBYTE>(buffer), &storedSize) != ERROR_SUCCESS)
    return false;
  if (storedType != type) return false;
  if (bytesRead) *bytesRead = storedSize;
  return true;
}

// The size is in bytes. With "ab" stored unterminated (4 bytes), a 6-byte buffer gives capacity 3
// and end 2, so it fits and is terminated here; a 4-byte buffer gives capacity 2 and is refused.
bool QueryString(HKEY key, LPCWSTR valueName, DWORD type, LPWSTR buffer, DWORD size) {
  DWORD capacity = size / 2;  // characters, terminator included
  DWORD read = 0;
  if (!buffer || capacity == 0 || !QueryTypedValue(key, valueName, type, buffer, size, &read)) return false;
  // The value is stored with the bytes its writer gave, terminated or not:
  // it counts as fitting only when its text and a terminator fit.
  DWORD chars = read / 2;
  DWORD end = 0;
  while (end < chars && buffer[end]) ++end;
  if (end >= capacity) return false;
  buffer[end] = 0;
  return true;
}

// Falls back to the default text, cut to fit, or to an empty string when that is null. This also
// replaces whatever a failed query left in the buffer.
LPWSTR ReadString(HKEY key, LPCWSTR valueName, LPWSTR buffer, DWORD size, LPCWSTR defaultText) {
  if (!buffer) return buffer;
  if (QueryString(key, valueName, REG_SZ, buffer, size)) return buffer;
  DWORD capacity = size / 2;
  if (capacity == 0) return buffer;
  DWORD n = 0;
  if (defaultText)
    for (; n + 1 < capacity && defaultText[n]; ++n) buffer[n] = defaultText[n];
  buffer[n] = 0;
  return buffer;
}

DWORD ReadDword(HKEY key, LPCWSTR valueName, DWORD defaultValue) {
  DWORD value = 0;
  DWORD read = 0;
  // A value typed REG_DWORD can still hold fewer than four bytes, hence the length check.
  if (QueryTypedValue(key, valueName, REG_DWORD, &value, sizeof value, &read) && read == sizeof value) return value;
  return defaultValue;
}

DWORD ReadMoonOrientation(HKEY key) {
  const DWORD stored = ReadDword(key, kMoonOrientationValue, kMoonNorthUp);
  return stored == kMoonByHemisphere || stored == kMoonAsSeen ? stored : kMoonNorthUp;
}

bool WriteString(HKEY key, LPCWSTR valueName, LPCWSTR text) {
  if (!key || !text) return false;
  // The terminator is counted in the stored size: "ab" is written as 6 bytes.
  DWORD bytes = (Length(text) + 1) * sizeof(WCHAR);
  return RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}

bool WriteDword(HKEY key, LPCWSTR valueName, DWORD value) {
  if (!key) return false;
  return RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

// Works in place, since the write position never passes the read position. Inner spaces stay: " a
// b " becomes "a b", and all-space text becomes empty.
void TrimSpaces(LPWSTR text) {
  if (!text) return;
  LPWSTR from = text;
  while (*from && IsSpace(*from)) ++from;
  LPWSTR to = text;
  LPWSTR end = text;  // just after the last character that is not white space
  while (*from) {
    WCHAR c = *from++;
    *to++ = c;
    if (!IsSpace(c)) end = to;
  }
  *end = 0;
}

double DecodeLocation(LONG stored) { return static_cast<double>(stored) * 0.0000002384185791015625; }

// Fixed point in steps of 2^-22 degree, the inverse of DecodeLocation: 45.5 is stored as
// 190840832. Halves round away from zero, and values beyond about ±512 degrees saturate, as
// converting them to LONG would be undefined.
LONG EncodeLocation(double degrees) {
  double scaled = degrees * 4194304.0;
  if (!(scaled == scaled)) return 0;  // NaN
  scaled += scaled >= 0 ? 0.5 : -0.5;
  if (scaled >= 2147483647.0) return 2147483647;
  if (scaled <= -2147483648.0) return -2147483647 - 1;
  return static_cast<LONG>(scaled);  // truncates toward zero
}

double ClampLatitude(double degrees, double limit) {
  if (degrees > limit) return limit;
  if (degrees < -limit) return -limit;
  return degrees;
}

double WrapLongitude(double degrees) {
  if (degrees >= -180.0 && degrees <= 180.0) return degrees;
  // Written negated so that NaN also ends here.
  if (!(degrees > -1024.0 && degrees < 1024.0)) return 0.0;  // no stored angle is that far off
  // Stored magnitudes stay below 512, so these sums of multiples of 2^-22
  // are exact.
  while (degrees > 180.0) degrees -= 360.0;
  while (degrees <= -180.0) degrees += 360.0;
  return degrees;
}

double DecodeLatitude(LONG stored) { return ClampLatitude(DecodeLocation(stored), 90.0); }

double DecodeLongitude(LONG stored) { return WrapLongitude(DecodeLocation(stored)); }
