/*
 * fuzz_support.h: what the fuzz targets share.
 *
 * FuzzDevice() is one temporary device for the whole run (made on first
 * use, under $SELENODIA_TEST_SCRATCH), so that a target reads its input
 * the way the item does: as a file of a device. FuzzInput takes typed
 * values off the front of an input. FuzzCheck stops the run when a
 * property that must hold does not: a wrong answer is a finding too.
 */
#ifndef SELENODIA_FUZZ_SUPPORT_H
#define SELENODIA_FUZZ_SUPPORT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "temp_device.h"

namespace selenodia::fuzz {

inline selenodia::test::TempDevice& FuzzDevice() {
  static auto* device = new selenodia::test::TempDevice;  // kept to the end of the run
  return *device;
}

/* Stops the run with `what` when `ok` is false. */
inline void FuzzCheck(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

/* Typed values from the front of the input; zero once it is used up. */
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() {
    uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  uint32_t Dword() {
    uint32_t lo = Word();
    return lo | (static_cast<uint32_t>(Word()) << 16);
  }
  /* The rest of the input as bytes. */
  std::string_view Rest() const {
    return std::string_view(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
  }
  /* The rest as little-endian UTF-16 units (a last odd byte dropped). */
  std::u16string RestUtf16() const {
    std::u16string out;
    for (size_t i = pos_; i + 1 < size_; i += 2)
      out += static_cast<char16_t>(data_[i] | (data_[i + 1] << 8));
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

/* A resource block (the layout of selenodia/module.h) holding one
 * resource of integer type and name: what the resource compiler makes of
 * a script with that one resource. */
inline std::string OneResourceBlock(uint32_t type, uint32_t name, uint32_t language, std::string_view data) {
  std::string block;
  auto put = [&block](uint32_t v) {
    for (int i = 0; i < 4; ++i) block += static_cast<char>(v >> (8 * i));
  };
  put(0x43535253);  // "SRSC"
  put(1);
  put(1);
  const uint32_t fields[] = {type, 0, name, 0, language, 40, static_cast<uint32_t>(data.size())};
  for (uint32_t v : fields) put(v);
  block.append(data);
  return block;
}

/* The data of every resource of `type` in a resource block, read
 * leniently (a malformed block just lists less). */
inline std::vector<std::string> ResourcesOfType(std::string_view block, uint32_t type) {
  std::vector<std::string> out;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(block[at + size_t(i)]);
    return v;
  };
  if (block.size() < 12) return out;
  const size_t count = std::min<size_t>(u32(8), (block.size() - 12) / 28);
  for (size_t i = 0; i < count; ++i) {
    const size_t e = 12 + i * 28;
    const uint32_t offset = u32(e + 20), size = u32(e + 24);
    if (u32(e) == type && u32(e + 4) == 0 && offset <= block.size() && size <= block.size() - offset)
      out.emplace_back(block.substr(offset, size));
  }
  return out;
}

/* A 64-bit little-endian ELF file holding `block` as its section
 * "selenodia_rsrc", as the resource compiler's block sits in a library;
 * the loader reads it with LoadLibraryExW(LOAD_LIBRARY_AS_DATAFILE). */
inline std::string ResourceLibrary(std::string_view block) {
  static const char kNames[] = "\0.shstrtab\0selenodia_rsrc";  // offsets 1 and 11
  std::string file(64, '\0');
  auto put = [&file](size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
  };
  file.replace(0, 4, "\x7f" "ELF");
  file[4] = 2;  // 64-bit
  file[5] = 1;  // little-endian
  file[6] = 1;  // version
  const size_t names = file.size();
  file.append(kNames, sizeof kNames);
  const size_t data = file.size();
  file.append(block);
  while (file.size() % 8) file += '\0';
  const size_t sections = file.size();
  file.append(3 * 64, '\0');
  put(0x28, sections, 8);  // e_shoff
  put(0x34, 64, 2);        // e_ehsize
  put(0x3A, 64, 2);        // e_shentsize
  put(0x3C, 3, 2);         // e_shnum
  put(0x3E, 1, 2);         // e_shstrndx
  auto section = [&](int i, uint32_t name, uint64_t offset, uint64_t size) {
    const size_t at = sections + size_t(i) * 64;
    put(at, name, 4);
    put(at + 4, i == 1 ? 3 : 1, 4);  // SHT_STRTAB / SHT_PROGBITS
    put(at + 0x18, offset, 8);
    put(at + 0x20, size, 8);
  };
  section(1, 1, names, sizeof kNames);
  section(2, 11, data, block.size());
  return file;
}

}  // namespace selenodia::fuzz

#endif
