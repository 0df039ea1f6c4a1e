// Local and heap memory: zeroing, sizes, growing in place or by moving,
// and what the calls answer for handles that are not live blocks.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

TEST(KernelMemory, LocalBlocks) {
  HLOCAL a = LocalAlloc(LPTR, 40);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(AllZero(a, 40));
  EXPECT_EQ(LocalSize(a), 40u);
  std::memset(a, 0x5A, 40);
  // Shrinking stays in place; growing moves only with LMEM_MOVEABLE, and
  // zeroes the new bytes with LMEM_ZEROINIT.
  EXPECT_EQ(LocalReAlloc(a, 20, 0), a);
  EXPECT_EQ(LocalSize(a), 20u);
  SetLastError(0);
  EXPECT_EQ(LocalReAlloc(a, 100, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(LocalSize(a), 20u) << "a block that could not grow is unchanged";
  HLOCAL b = LocalReAlloc(a, 100, LMEM_MOVEABLE | LMEM_ZEROINIT);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(b)[19], 0x5A);
  EXPECT_TRUE(AllZero(static_cast<char*>(b) + 20, 80));
  EXPECT_EQ(LocalSize(b), 100u);
  EXPECT_EQ(LocalFree(b), nullptr);
  // Freed, foreign and moveable: refused.
  SetLastError(0);
  EXPECT_EQ(LocalFree(b), b);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  int local = 0;
  EXPECT_EQ(LocalSize(&local), 0u);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  SetLastError(0);
  EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  HLOCAL empty = LocalAlloc(LMEM_FIXED, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(LocalSize(empty), 0u);
  EXPECT_EQ(LocalFree(empty), nullptr);
}

TEST(KernelMemory, HeapBlocks) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(GetProcessHeap(), heap);
  void* p = HeapAlloc(heap, HEAP_ZERO_MEMORY, 16);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(AllZero(p, 16));
  EXPECT_EQ(HeapSize(heap, 0, p), 16u);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 64), nullptr);
  void* q = HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 64);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(AllZero(q, 64));
  EXPECT_EQ(HeapSize(heap, 0, q), 64u);
  EXPECT_TRUE(HeapFree(heap, 0, q));
  SetLastError(0);
  EXPECT_FALSE(HeapFree(heap, 0, q));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(HeapSize(heap, 0, q), static_cast<SIZE_T>(-1));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  SetLastError(0);
  EXPECT_EQ(HeapAlloc(reinterpret_cast<HANDLE>(0x1234), 0, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A local block and a heap block are the same kind of memory.
  HLOCAL l = LocalAlloc(LMEM_FIXED, 8);
  EXPECT_EQ(HeapSize(heap, 0, l), 8u);
  EXPECT_TRUE(HeapFree(heap, 0, l));
}

}  // namespace
