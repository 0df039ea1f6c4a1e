// Resources of a library file: any bytes as a device library loaded with
// LoadLibraryExW(LOAD_LIBRARY_AS_DATAFILE). An input that is not an ELF
// file is taken as the resource block itself and put in a small library
// file around it. Every resource the block lists is then read the ways
// programs read them: LoadStringW (every string of a string block, with
// every kind of buffer), LoadMenuW with a walk of the menu, and
// FindResourceW / LoadResource / SizeofResource.
#include <windows.h>

#include <vector>

#include "fuzz_support.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;

namespace {

struct Listed {
  uint32_t type, name;
};

// The integer type and name ids the block lists, read leniently (a
// malformed block just lists less): what to ask the loader for.
std::vector<Listed> ListedIds(std::string_view block) {
  std::vector<Listed> out;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(block[at + size_t(i)]);
    return v;
  };
  if (block.size() < 12) return out;
  const size_t count = std::min<size_t>(u32(8), (block.size() - 12) / 28);
  for (size_t i = 0; i < count && i < 64; ++i) {
    const size_t e = 12 + i * 28;
    if (u32(e + 4) == 0 && u32(e + 12) == 0) out.push_back({u32(e), u32(e + 8)});
  }
  return out;
}

void WalkMenu(HMENU menu, int depth) {
  const int count = GetMenuItemCount(menu);
  FuzzCheck(count >= 0, "a loaded menu has items to count");
  for (int i = 0; i < count; ++i) {
    WCHAR text[64];
    (void)GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
    (void)GetMenuItemID(menu, i);
    if (HMENU sub = GetSubMenu(menu, i)) {
      FuzzCheck(depth < 64, "menus nest no deeper than their template");
      WalkMenu(sub, depth + 1);
    }
  }
}

void ReadStrings(HMODULE module, uint32_t block) {
  if (block == 0 || block > 4096) return;
  for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
    const WCHAR* direct = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&direct), 0);
    WCHAR one[1], small[4], big[300];
    FuzzCheck(LoadStringW(module, id, one, 1) == 0 && one[0] == 0, "a one-unit buffer gets the terminator");
    const int inSmall = LoadStringW(module, id, small, 4);
    FuzzCheck(inSmall == std::min(length, 3) && small[inSmall] == 0, "a short buffer gets the start, terminated");
    const int inBig = LoadStringW(module, id, big, 300);
    FuzzCheck(inBig == std::min(length, 299) && big[inBig] == 0, "a long one the whole string");
    if (length > 0) {
      FuzzCheck(direct != nullptr, "a zero count answers the string in place");
      for (int i = 0; i < inBig; ++i) FuzzCheck(big[i] == direct[i], "the same units each way");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool elf = input.substr(0, 4) == "\x7f" "ELF";
  FuzzDevice().WriteFile("Windows/res.dll", elf ? std::string(input) : selenodia::fuzz::ResourceLibrary(input));
  HMODULE module = LoadLibraryExW(TEXT("\\Windows\\res.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return 0;
  const size_t magic = input.find("SRSC");
  const std::string_view block = elf ? (magic == input.npos ? std::string_view() : input.substr(magic)) : input;
  for (const Listed& r : ListedIds(block)) {
    if (r.type > 0xFFFF || r.name == 0 || r.name > 0xFFFF) continue;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCE(r.name), MAKEINTRESOURCE(r.type));
    if (found) {
      const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
      const DWORD n = SizeofResource(module, found);
      unsigned sum = 0;
      for (DWORD i = 0; i < n; ++i) sum += bytes[i];  // every byte is readable
      (void)sum;
    }
    if (r.type == 6) ReadStrings(module, r.name);
    if (r.type == 4) {
      if (HMENU menu = LoadMenuW(module, MAKEINTRESOURCE(r.name))) {
        WalkMenu(menu, 0);
        FuzzCheck(DestroyMenu(menu), "a loaded menu is destroyed");
      }
    }
  }
  ReadStrings(module, 1);  // ids 0..15 whether listed or not
  FuzzCheck(FreeLibrary(module), "a data library is freed");
  return 0;
}
