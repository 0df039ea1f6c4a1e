// The one-call value readers and writers of regext.h (RegistryGetDWORD and
// the rest), over the Reg* calls: each opens the key, reads or writes the
// value and closes the key again, and answers the Reg* error as an HRESULT.

#include <windows.h>

#include <regext.h>

namespace {


// `subKey` below `key` (`key` itself for null or ""), opened for reading or
// created for writing; closed when it goes.
class Key {
 public:
  Key(HKEY key, LPCWSTR subKey, bool create) {
    if (!subKey || !*subKey) {
      key_ = key;
      return;
    }
    error_ = create ? RegCreateKeyExW(key, subKey, 0, nullptr, 0, 0, nullptr, &key_, nullptr)
                    : RegOpenKeyExW(key, subKey, 0, KEY_READ, &key_);
    owned_ = error_ == ERROR_SUCCESS;
  }
  ~Key() {
    if (owned_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  LONG error() const { return error_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LONG error_ = ERROR_SUCCESS;
  bool owned_ = false;
};

HRESULT Set(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const void* data, DWORD size) {
  Key k(key, subKey, true);
  if (k.error() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(k.error());
  return HRESULT_FROM_WIN32(RegSetValueExW(k.get(), valueName, 0, type, static_cast<const BYTE*>(data), size));
}

}  // namespace

HRESULT RegistryGetDWORD(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD* data) {
  if (!data) return E_INVALIDARG;
  Key k(key, subKey, false);
  if (k.error() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(k.error());
  DWORD type = 0, value = 0, size = sizeof value;
  const LONG error = RegQueryValueExW(k.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  if (error == ERROR_MORE_DATA || (error == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof value)))
    return E_DATATYPE_MISMATCH;
  if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
  *data = value;
  return S_OK;
}

HRESULT RegistrySetDWORD(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD data) {
  return Set(key, subKey, valueName, REG_DWORD, &data, sizeof data);
}

HRESULT RegistryGetString(HKEY key, LPCWSTR subKey, LPCWSTR valueName, LPWSTR data, UINT cchData) {
  if (!data || cchData == 0) return E_INVALIDARG;
  data[0] = 0;
  Key k(key, subKey, false);
  if (k.error() != ERROR_SUCCESS) return HRESULT_FROM_WIN32(k.error());
  DWORD type = 0, size = 0;
  LONG error = RegQueryValueExW(k.get(), valueName, nullptr, &type, nullptr, &size);
  if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
  if (type != REG_SZ) return E_DATATYPE_MISMATCH;
  size = static_cast<DWORD>(cchData * sizeof(WCHAR));
  error = RegQueryValueExW(k.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  if (error != ERROR_SUCCESS) {
    data[0] = 0;
    return HRESULT_FROM_WIN32(error);
  }
  // A value stored without its terminator still comes back terminated.
  const UINT units = size / sizeof(WCHAR);
  if (units == cchData && data[units - 1] != 0) {
    data[0] = 0;
    return HRESULT_FROM_WIN32(ERROR_MORE_DATA);
  }
  if (units < cchData) data[units] = 0;
  return S_OK;
}

HRESULT RegistrySetString(HKEY key, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR data) {
  if (!data) return E_INVALIDARG;
  return Set(key, subKey, valueName, REG_SZ, data, static_cast<DWORD>((lstrlenW(data) + 1) * sizeof(WCHAR)));
}
