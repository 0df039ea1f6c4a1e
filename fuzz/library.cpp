// The loader's check of a library file before the dynamic linker sees it
// (kernel::IsDeviceLibrary, what LoadLibraryW asks first): any bytes as a
// whole file. The input is exactly the file, so a read past its end is a
// sanitizer's finding. Besides, the answer depends only on what the
// dynamic linker maps: bytes after an accepted file leave it accepted.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "kernel/kernel.h"

using selenodia::fuzz::FuzzCheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!selenodia::kernel::IsDeviceLibrary(std::span<const uint8_t>(data, size))) return 0;
  std::vector<uint8_t> longer(data, data + size);
  longer.resize(size + 4096, 0xA5);
  FuzzCheck(selenodia::kernel::IsDeviceLibrary(longer), "a library accepted is refused with bytes after it");
  return 0;
}
