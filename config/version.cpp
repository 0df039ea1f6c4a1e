// VersionInfoReader: the string values of a file's version resource, in the
// first language the resource lists. See config.h.

#include <windows.h>
#include <winver.h>

#include "config.h"

#include <new>

// Reads named strings from a file's version resource. Open loads the resource into a buffer this
// object owns and builds the key prefix; Query copies one string out and returns false until Open
// has succeeded.
VersionInfoReader::~VersionInfoReader() { delete[] data_; }

bool VersionInfoReader::Open(LPCWSTR path) {
  delete[] data_;
  data_ = NULL;
  prefix_[0] = 0;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return false;
  data_ = new (std::nothrow) BYTE[size];
  if (!data_ || !GetFileVersionInfoW(path, 0, size, data_)) {
    delete[] data_;
    data_ = NULL;
    return false;
  }
  LPVOID translation = NULL;
  UINT length = 0;
  if (VerQueryValueW(data_, TEXT("\\VarFileInfo\\Translation"), &translation, &length) && translation &&
      length >= 4) {
    const WORD* pair = static_cast<const WORD*>(translation);
    wsprintfW(prefix_, TEXT("\\StringFileInfo\\%04x%04x\\"), pair[0], pair[1]);
  }
  // Open succeeds even without a translation; the empty prefix then makes Query return false.
  return true;
}

bool VersionInfoReader::Query(LPCWSTR name, LPWSTR buffer, DWORD size) const {
  if (!data_ || !prefix_[0] || size < 2) return false;
  WCHAR key[1024];
  if (lstrlenW(name) > 1000) return false;
  wsprintfW(key, TEXT("%s%s"), prefix_, name);
  LPVOID value = NULL;
  UINT length = 0;
  if (!VerQueryValueW(data_, key, &value, &length) || !value || length == 0) return false;
  const WCHAR* text = static_cast<const WCHAR*>(value);
  if (!text[0]) return false;
  // The size counts bytes, and one WCHAR is kept for the terminator: 64 leaves 31 characters.
  // Longer text is cut.
  DWORD room = size / 2 - 1;
  DWORD n = 0;
  for (; n < room && n < length && text[n]; ++n) buffer[n] = text[n];
  buffer[n] = 0;
  return true;
}
