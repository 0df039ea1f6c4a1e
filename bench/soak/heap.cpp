// Counting allocation functions and the live-block list. See heap.h.
#include "heap.h"

#include <link.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace soak {
namespace {

/* Put before every block; its size keeps the block 16-byte aligned. */
struct alignas(16) Header {
  Header* prev;
  Header* next;
  size_t size;
  uintptr_t caller;
  uint64_t sequence;
};
static_assert(sizeof(Header) % 16 == 0);

/* Constant-initialised, so usable by allocations made before main. */
constinit std::mutex listMutex;
// A circular list with this sentinel in it: empty, it points to itself, so linking and unlinking
// need no null checks. Walks stop on reaching it, so its zero fields are not counted as a block.
constinit Header head = {&head, &head, 0, 0, 0};
constinit uint64_t nextSequence = 0;

// A request for 0 bytes still takes one byte after the header but is recorded with size 0, so it
// counts as a block without bytes. Returns null when malloc fails; the operators below turn that
// into bad_alloc or pass it on.
void* Allocate(size_t size, uintptr_t caller) {
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + (size ? size : 1)));
  if (!h) return nullptr;
  h->size = size;
  h->caller = caller;
  // Numbering and linking share one lock, so the list runs from the newest number to the oldest.
  std::lock_guard lock(listMutex);
  h->sequence = nextSequence++;
  h->prev = &head;
  h->next = head.next;
  head.next->prev = h;
  head.next = h;
  return h + 1;
}

// Takes only blocks that Allocate returned, since it steps back over the header. The unlinking
// comes before the free, so LiveBlocks cannot walk into freed memory.
void Release(void* block) {
  if (!block) return;
  Header* h = static_cast<Header*>(block) - 1;
  {
    std::lock_guard lock(listMutex);
    h->prev->next = h->next;
    h->next->prev = h->prev;
  }
  std::free(h);
}

uintptr_t Caller(void* address) { return reinterpret_cast<uintptr_t>(address); }

struct Search {
  const char* fileName;
  CodeRange range;
};

// Called by dl_iterate_phdr for each loaded object: 0 goes on to the next, 1 ends the search.
// Objects without a name are passed over.
int OnObject(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  const char* name = info->dlpi_name;
  if (!name || !*name) return 0;
  const char* slash = std::strrchr(name, '/');
  if (std::strcmp(slash ? slash + 1 : name, search->fileName) != 0) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD || !(p.p_flags & PF_X)) continue;
    const uintptr_t begin = info->dlpi_addr + p.p_vaddr;
    const uintptr_t end = begin + p.p_memsz;
    // Several executable segments are merged into one range, from the lowest begin to the highest
    // end.
    if (search->range.Empty() || begin < search->range.begin) search->range.begin = begin;
    if (end > search->range.end) search->range.end = end;
  }
  return 1;
}

}  // namespace

CodeRange LoadedCode(const char* fileName) {
  Search search{fileName, {}};
  dl_iterate_phdr(OnObject, &search);
  return search.range;
}

// An empty code range matches nothing. The lock is not recursive, so nothing in this loop may
// allocate through operator new.
Blocks LiveBlocks(CodeRange code, uint64_t from, uint64_t to) {
  Blocks blocks;
  std::lock_guard lock(listMutex);
  for (Header* h = head.next; h != &head; h = h->next) {
    if (h->caller < code.begin || h->caller >= code.end) continue;
    if (h->sequence < from || h->sequence >= to) continue;
    ++blocks.count;
    blocks.bytes += h->size;
  }
  return blocks;
}

uint64_t NextSequence() {
  std::lock_guard lock(listMutex);
  return nextSequence;
}

size_t ProcessHeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace soak

// ---- The replaced allocation functions -----------------------------------
// The aligned forms are left to the library: they use aligned_alloc and
// free on their own and never meet these.

void* operator new(size_t size) {
  // The return address is read here because inside Allocate it would be this operator's own
  // address, and every block would seem to come from this program.
  if (void* p = soak::Allocate(size, soak::Caller(__builtin_return_address(0)))) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  if (void* p = soak::Allocate(size, soak::Caller(__builtin_return_address(0)))) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return soak::Allocate(size, soak::Caller(__builtin_return_address(0)));
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return soak::Allocate(size, soak::Caller(__builtin_return_address(0)));
}
void operator delete(void* block) noexcept { soak::Release(block); }
void operator delete[](void* block) noexcept { soak::Release(block); }
void operator delete(void* block, size_t) noexcept { soak::Release(block); }
void operator delete[](void* block, size_t) noexcept { soak::Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { soak::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { soak::Release(block); }

