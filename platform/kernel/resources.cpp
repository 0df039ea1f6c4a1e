/*
 * Resources: the tables that selenodia-rc compiled into a module, looked
 * up by type, name and language, and LoadStringW on the string tables.
 *
 * A resource may come in several language blocks. Every lookup takes the
 * block of the device's user interface language as the device does: the
 * exact language, else one of the same primary language, else a neutral
 * one, else US English (1033), else the first; among blocks that rank
 * alike the first in the module wins.
 *
 * String tables are RT_STRING blocks: block n holds strings 16(n-1) to
 * 16n-1, each a WORD length followed by that many UTF-16 units.
 *
 * LoadStringW(module, id, NULL, 0) answers the string itself, as the
 * device's does for modules whose strings the resource compiler kept
 * terminated: an int that device code casts to LPCWSTR. An address fits an
 * int only below 2 GB, so the string is answered from a terminated copy in
 * memory mapped there (MAP_32BIT), made once per string and kept for the
 * process.
 */
#include <windows.h>

#include <sys/mman.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "kernel/kernel.h"
#include "selenodia/module.h"

namespace {

// An entry is known by number or by name: one with a name never matches a numeric request,
// whatever its id holds. Names compare without regard to case.
bool Matches(uint32_t id, const char16_t* name, const char16_t* wanted) {
  if (IS_INTRESOURCE(wanted)) return !name && id == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(wanted));
  return name && lstrcmpiW(name, wanted) == 0;
}

// How well a block of `language` serves a device whose user interface
// language is `wanted`: 0 best, 4 for a block taken only when nothing
// better exists.
int Rank(uint32_t language, LANGID wanted) {
  if (language == wanted) return 0;
  if (PRIMARYLANGID(language) == PRIMARYLANGID(wanted)) return 1;
  if (PRIMARYLANGID(language) == LANG_NEUTRAL) return 2;
  if (language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) return 3;
  return 4;
}

const SelenodiaResource* Find(HMODULE module, const char16_t* type, const char16_t* name) {
  const SelenodiaModuleInfo* info = selenodia::kernel::ModuleInfo(module);
  if (!info || !info->resources || !type || !name) return nullptr;
  const LANGID wanted = GetUserDefaultUILanguage();
  const SelenodiaResource* best = nullptr;
  int bestRank = 5;
  for (uint32_t i = 0; i < info->resources->count && bestRank > 0; ++i) {
    const SelenodiaResource& r = info->resources->entries[i];
    if (!Matches(r.typeId, r.typeName, type) || !Matches(r.nameId, r.nameName, name)) continue;
    const int rank = Rank(r.language, wanted);
    if (rank < bestRank) {
      best = &r;
      bestRank = rank;
    }
  }
  return best;
}

}  // namespace

namespace selenodia::kernel {

// On failure the outputs and the last error stay untouched; callers set their own error.
bool FindResourceData(HMODULE module, const char16_t* type, const char16_t* name, const void** data, size_t* size) {
  const SelenodiaResource* r = Find(module, type, name);
  if (!r) return false;
  if (data) *data = r->data;
  if (size) *size = r->size;
  return true;
}

}  // namespace selenodia::kernel

namespace {

// The terminated copy of `length` units at `text`, at an address below
// 2 GB; null when no such memory can be had.
const WCHAR* LowCopy(const WCHAR* text, size_t length) {
#ifdef MAP_32BIT
  static std::mutex mutex;
  static std::map<const WCHAR*, const WCHAR*> copies;
  static WCHAR* arena = nullptr;
  static size_t left = 0;
  constexpr size_t kArenaUnits = 32768;
  std::lock_guard lock(mutex);
  auto it = copies.find(text);
  if (it != copies.end()) return it->second;
  if (left < length + 1) {
    const size_t units = std::max(kArenaUnits, length + 1);
    void* p = mmap(nullptr, units * sizeof(WCHAR), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT,
                   -1, 0);
    if (p == MAP_FAILED) return nullptr;
    arena = static_cast<WCHAR*>(p);
    left = units;
  }
  WCHAR* copy = arena;
  for (size_t i = 0; i < length; ++i) copy[i] = text[i];
  copy[length] = 0;
  arena += length + 1;
  left -= length + 1;
  copies.emplace(text, copy);
  return copy;
#else
  (void)text;
  (void)length;
  return nullptr;
#endif
}

}  // namespace

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  const bool pointer = !lpBuffer && cchBufferMax == 0;
  if ((!lpBuffer && !pointer) || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const void* data = nullptr;
  size_t size = 0;
  const WCHAR* text = nullptr;
  size_t length = 0;
  if (uID <= 0xFFFF &&
      selenodia::kernel::FindResourceData(hInstance, RT_STRING, MAKEINTRESOURCE(uID / 16 + 1), &data, &size)) {
    const auto* units = static_cast<const uint16_t*>(data);
    size_t count = size / 2, at = 0;
    for (UINT i = 0; i < uID % 16 && at < count; ++i) at += 1 + units[at];
    if (at < count && at + 1 + units[at] <= count) {
      length = units[at];
      text = reinterpret_cast<const WCHAR*>(units + at + 1);
    }
  }
  if (!text || length == 0) {
    if (cchBufferMax > 0) lpBuffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (pointer) {
    const WCHAR* copy = LowCopy(text, length);
    if (!copy) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    return static_cast<int>(reinterpret_cast<intptr_t>(copy));
  }
  if (cchBufferMax == 0) {
    *reinterpret_cast<const WCHAR**>(lpBuffer) = text;
    return static_cast<int>(length);
  }
  size_t copied = length < static_cast<size_t>(cchBufferMax) ? length : static_cast<size_t>(cchBufferMax) - 1;
  for (size_t i = 0; i < copied; ++i) lpBuffer[i] = text[i];
  lpBuffer[copied] = 0;
  return static_cast<int>(copied);
}

// The HRSRC is the table entry's address, which LoadResource and SizeofResource cast back without
// needing the module.
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  const SelenodiaResource* r = Find(hModule, lpType, lpName);
  if (!r) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return reinterpret_cast<HRSRC>(const_cast<SelenodiaResource*>(r));
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
  if (!hResInfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<void*>(reinterpret_cast<const SelenodiaResource*>(hResInfo)->data);
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
  if (!hResInfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const SelenodiaResource*>(hResInfo)->size;
}
