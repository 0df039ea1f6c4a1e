/*
 * Local and heap memory (see winbase.h): fixed blocks from the host's
 * allocator, each remembered with the size asked for, so that a handle
 * that is not a live block is answered as the device answers it rather
 * than corrupting memory. The process heap is the only heap.
 */
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

struct Blocks {
  std::mutex mutex;
  std::unordered_map<void*, size_t> sizes;
};

Blocks& blocks() {
  static auto* b = new Blocks;
  return *b;
}

// The heap handle of the process: any fixed, non-null value.
HANDLE const kProcessHeap = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x00050000));

void* Allocate(size_t bytes, bool zero) {
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (zero) std::memset(p, 0, bytes);
  Blocks& b = blocks();
  std::lock_guard lock(b.mutex);
  b.sizes[p] = bytes;
  return p;
}

// The size of a live block; false (ERROR_INVALID_HANDLE) for a stranger.
bool SizeOf(const void* p, size_t* size) {
  Blocks& b = blocks();
  std::lock_guard lock(b.mutex);
  auto it = b.sizes.find(const_cast<void*>(p));
  if (it == b.sizes.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *size = it->second;
  return true;
}

bool Free(void* p) {
  Blocks& b = blocks();
  {
    std::lock_guard lock(b.mutex);
    if (!b.sizes.erase(p)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
  }
  std::free(p);
  return true;
}

// A block of `bytes`: shrunk in place, grown by moving only when `move`.
void* Resize(void* p, size_t bytes, bool move, bool zero) {
  size_t old = 0;
  if (!SizeOf(p, &old)) return nullptr;
  if (bytes <= old) {
    Blocks& b = blocks();
    std::lock_guard lock(b.mutex);
    b.sizes[p] = bytes;
    return p;
  }
  if (!move) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* grown = Allocate(bytes, false);
  if (!grown) return nullptr;
  std::memcpy(grown, p, old);
  if (zero) std::memset(static_cast<char*>(grown) + old, 0, bytes - old);
  Free(p);
  return grown;
}

}  // namespace

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  if (uFlags & ~static_cast<UINT>(LMEM_ZEROINIT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Allocate(uBytes, (uFlags & LMEM_ZEROINIT) != 0);
}

HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  return Resize(hMem, uBytes, (uFlags & LMEM_MOVEABLE) != 0, (uFlags & LMEM_ZEROINIT) != 0);
}

HLOCAL LocalFree(HLOCAL hMem) {
  if (!hMem) return nullptr;
  return Free(hMem) ? nullptr : hMem;
}

SIZE_T LocalSize(HLOCAL hMem) {
  size_t size = 0;
  return SizeOf(hMem, &size) ? size : 0;
}

HANDLE GetProcessHeap(void) { return kProcessHeap; }

namespace {
bool TheHeap(HANDLE heap) {
  if (heap == kProcessHeap) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}
}  // namespace

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (!TheHeap(hHeap)) return nullptr;
  return Allocate(dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
}

LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  if (!TheHeap(hHeap)) return nullptr;
  return Resize(lpMem, dwBytes, (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) == 0, (dwFlags & HEAP_ZERO_MEMORY) != 0);
}

BOOL HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (!TheHeap(hHeap)) return FALSE;
  if (!lpMem) return TRUE;
  return Free(lpMem) ? TRUE : FALSE;
}

SIZE_T HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  size_t size = 0;
  if (!TheHeap(hHeap) || !SizeOf(lpMem, &size)) return static_cast<SIZE_T>(-1);
  return size;
}
