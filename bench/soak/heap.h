// The soak's view of the heap.
//
// The program replaces the C++ allocation functions (operator new and
// delete, plain and array, sized and nothrow) with counting ones: each
// block carries a header with its size, the address it was requested from
// and a sequence number, and every live block is on one list. A device
// library's code calls operator new through its own call sites, so the
// blocks a library holds are those whose call site lies in its code. This
// measures the item's own heap exactly, apart from what the platform
// allocates on its behalf (which the GDI counts and the process heap
// cover). The whole process's heap in use comes from mallinfo2.
#ifndef SELENODIA_SOAK_HEAP_H
#define SELENODIA_SOAK_HEAP_H

#include <cstddef>
#include <cstdint>

namespace soak {

/* Addresses [begin, end) of a loaded library's code. */
struct CodeRange {
  uintptr_t begin = 0;
  uintptr_t end = 0;
  bool Empty() const { return end <= begin; }
};

/* The executable segments of the loaded shared object whose file name is
 * `fileName` (compared with the last path component); empty when none is
 * loaded. */
CodeRange LoadedCode(const char* fileName);

/* Live blocks requested from `code` with a sequence number in [from, to). */
struct Blocks {
  size_t count = 0;
  size_t bytes = 0;
};
Blocks LiveBlocks(CodeRange code, uint64_t from = 0, uint64_t to = UINT64_MAX);

/* The sequence number the next block will get. */
uint64_t NextSequence();

/* Bytes in use in the process's heap (all arenas and mapped blocks). */
size_t ProcessHeapBytes();

}  // namespace soak

#endif
