// Small helpers for the registry tests: typed writes and reads through the
// Reg* calls, and exports as text, so that each test states only what it
// checks.
#ifndef SELENODIA_REGISTRY_TESTS_HELPERS_H
#define SELENODIA_REGISTRY_TESTS_HELPERS_H

#include <windows.h>

#include <string>

#include "selenodia/registry.h"
#include "selenodia/text.h"

namespace selenodia::test {

using WString = std::u16string;

inline std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
inline std::string Sz(const WString& s) { return Bytes(s.c_str(), (s.size() + 1) * 2); }
inline std::string Dword(DWORD v) { return Bytes(&v, 4); }

inline HKEY Create(HKEY root, const WString& path, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

inline LONG Set(HKEY key, const WString& name, DWORD type, const std::string& bytes) {
  return RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
}

struct Read {
  LONG rc = -1;
  DWORD type = 0xFFFF;
  std::string bytes;
};

// The whole value, sized with a first query.
inline Read Get(HKEY key, const WString& name) {
  Read r;
  DWORD size = 0;
  r.rc = RegQueryValueExW(key, name.c_str(), nullptr, &r.type, nullptr, &size);
  if (r.rc != ERROR_SUCCESS) return r;
  r.bytes.resize(size);
  r.rc = RegQueryValueExW(key, name.c_str(), nullptr, &r.type, reinterpret_cast<BYTE*>(r.bytes.data()), &size);
  r.bytes.resize(size);
  return r;
}

// An export of `key` as UTF-8 text (its byte order mark checked and
// dropped), or a line saying why there is none.
inline std::string ExportText(const char16_t* key) {
  std::string bytes, error;
  if (!registry::ExportRegFile(key, &bytes, &error)) return "<no export: " + error + ">";
  if (bytes.substr(0, 2) != "\xFF\xFE") return "<no byte order mark>";
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return text::Utf8(text);
}

}  // namespace selenodia::test

#endif
