/*
 * elf.cpp: tells a device library of this platform from any other file
 * before the host's dynamic linker sees it (kernel.h: IsDeviceLibrary).
 *
 * Loading a shared object runs its code (constructors, the init arrays)
 * before anyone can ask it for a symbol, so the module record is looked for
 * in the file's bytes, the way the dynamic linker finds symbols: through
 * the program headers' PT_DYNAMIC entry, its DT_GNU_HASH (else DT_HASH),
 * DT_SYMTAB and DT_STRTAB tables, addresses taken through the PT_LOAD
 * segments. Section headers are not read: the dynamic linker does not read
 * them either. Every offset, size and count is checked against the file
 * before it is used, and every walk is bounded by the file: a hash table
 * must lie in it whole, a chain ends where the file does.
 */
#include <elf.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "kernel/kernel.h"

namespace selenodia::kernel {
namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr uint16_t kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t kMachine = EM_PPC64;
#else
#error "the loader knows no ELF machine number for this host"
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kData = ELFDATA2LSB;
#else
constexpr unsigned char kData = ELFDATA2MSB;
#endif

constexpr char kRecordName[] = "selenodia_module_info";
// A library has a handful of loaded segments; every address is looked up
// among them, so a file with many more is refused rather than searched.
constexpr size_t kMaxLoads = 64;

/* The file's bytes, read as the host's own structures: the header has
 * been checked to be of this host's class and byte order. */
class Image {
 public:
  explicit Image(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  template <typename T>
  bool Read(uint64_t offset, T* out) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return false;
    std::memcpy(out, bytes_.data() + offset, sizeof(T));
    return true;
  }

  /* The file offset of `length` bytes at virtual address `address`: they
   * must lie in the file part of one PT_LOAD segment. */
  bool Offset(uint64_t address, uint64_t length, uint64_t* offset) const {
    for (const Elf64_Phdr& p : loads_) {
      if (address < p.p_vaddr) continue;
      uint64_t into = address - p.p_vaddr;
      if (into > p.p_filesz || p.p_filesz - into < length) continue;
      *offset = p.p_offset + into;
      return true;
    }
    return false;
  }
  /* Whether `length` bytes at `address` lie in the memory of one PT_LOAD
   * segment (its file part or the zeroes after it). */
  bool Mapped(uint64_t address, uint64_t length) const {
    for (const Elf64_Phdr& p : loads_)
      if (address >= p.p_vaddr && address - p.p_vaddr <= p.p_memsz && p.p_memsz - (address - p.p_vaddr) >= length)
        return true;
    return false;
  }
  template <typename T>
  bool ReadAt(uint64_t address, T* out) const {
    uint64_t offset;
    return Offset(address, sizeof(T), &offset) && Read(offset, out);
  }

  /* Reads the header and program headers; false for anything but a
   * shared object of this host's class, byte order and machine. */
  bool Open() {
    Elf64_Ehdr h;
    if (!Read(0, &h) || std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64 ||
        h.e_ident[EI_DATA] != kData || h.e_ident[EI_VERSION] != EV_CURRENT || h.e_type != ET_DYN ||
        h.e_machine != kMachine || h.e_version != EV_CURRENT || h.e_phentsize != sizeof(Elf64_Phdr))
      return false;
    bool dynamic = false;
    for (uint16_t i = 0; i < h.e_phnum; ++i) {
      Elf64_Phdr p;
      if (h.e_phoff > bytes_.size() || !Read(h.e_phoff + uint64_t(i) * sizeof p, &p)) return false;
      if (p.p_type == PT_LOAD) {
        if (p.p_offset > bytes_.size() || p.p_filesz > bytes_.size() - p.p_offset || p.p_filesz > p.p_memsz ||
            p.p_vaddr > UINT64_MAX - p.p_memsz || loads_.size() == kMaxLoads)
          return false;
        loads_.push_back(p);
      } else if (p.p_type == PT_DYNAMIC) {
        if (dynamic) return false;
        dynamic = true;
        dynamic_ = p;
      }
    }
    return dynamic && dynamic_.p_offset <= bytes_.size() && dynamic_.p_filesz <= bytes_.size() - dynamic_.p_offset;
  }

  const Elf64_Phdr& dynamic() const { return dynamic_; }

 private:
  std::span<const uint8_t> bytes_;
  std::vector<Elf64_Phdr> loads_;
  Elf64_Phdr dynamic_{};
};

/* The dynamic symbol table, as DT_ entries give it. */
struct Symbols {
  std::optional<uint64_t> symtab, strtab, gnuHash, sysvHash;
  uint64_t strsz = 0;
};

bool ReadDynamic(const Image& image, Symbols* s) {
  const Elf64_Phdr& d = image.dynamic();
  for (uint64_t at = 0; d.p_filesz - at >= sizeof(Elf64_Dyn); at += sizeof(Elf64_Dyn)) {
    Elf64_Dyn e;
    if (!image.Read(d.p_offset + at, &e)) return false;
    const uint64_t v = e.d_un.d_val;
    if (e.d_tag == DT_NULL) return s->symtab && s->strtab && (s->gnuHash || s->sysvHash);
    if (e.d_tag == DT_SYMENT && v != sizeof(Elf64_Sym)) return false;
    if (e.d_tag == DT_SYMTAB) s->symtab = v;
    if (e.d_tag == DT_STRTAB) s->strtab = v;
    if (e.d_tag == DT_STRSZ) s->strsz = v;
    if (e.d_tag == DT_GNU_HASH) s->gnuHash = v;
    if (e.d_tag == DT_HASH) s->sysvHash = v;
  }
  return false;  // no DT_NULL
}

/* Whether symbol `index` is the module record: its name, defined, a
 * global object of the record's size in the library's memory. */
bool IsRecord(const Image& image, const Symbols& s, uint64_t index) {
  Elf64_Sym sym;
  if (index > (UINT64_MAX - *s.symtab) / sizeof sym || !image.ReadAt(*s.symtab + index * sizeof sym, &sym)) return false;
  constexpr uint64_t length = sizeof kRecordName;  // with its terminator
  uint64_t name;
  if (sym.st_name > s.strsz || s.strsz - sym.st_name < length || *s.strtab > UINT64_MAX - sym.st_name ||
      !image.Offset(*s.strtab + sym.st_name, length, &name))
    return false;
  char text[length];
  if (!image.Read(name, &text) || std::memcmp(text, kRecordName, length) != 0) return false;
  return sym.st_shndx != SHN_UNDEF && ELF64_ST_TYPE(sym.st_info) == STT_OBJECT &&
         ELF64_ST_BIND(sym.st_info) == STB_GLOBAL && sym.st_size == sizeof(SelenodiaModuleInfo) && sym.st_value != 0 &&
         image.Mapped(sym.st_value, sym.st_size);
}

/* The lookup of the GNU hash table: buckets of symbol indexes, chains of
 * hashes whose low bit ends a chain, and a Bloom filter before them. */
bool FindByGnuHash(const Image& image, const Symbols& s) {
  uint32_t hash = 5381;
  for (const char* c = kRecordName; *c; ++c) hash = hash * 33 + static_cast<unsigned char>(*c);
  uint32_t header[4];  // buckets, the first hashed symbol, Bloom words, Bloom shift
  if (!image.ReadAt(*s.gnuHash, &header)) return false;
  const uint32_t buckets = header[0], first = header[1], bloomWords = header[2], shift = header[3];
  if (buckets == 0 || bloomWords == 0) return false;
  const uint64_t bloom = *s.gnuHash + sizeof header;
  uint64_t word;
  if (!image.ReadAt(bloom + uint64_t((hash / 64) & (bloomWords - 1)) * 8, &word)) return false;
  const uint64_t bits = (uint64_t(1) << (hash % 64)) | (uint64_t(1) << ((hash >> (shift % 32)) % 64));
  if ((word & bits) != bits) return false;
  const uint64_t bucketTable = bloom + uint64_t(bloomWords) * 8;
  const uint64_t chains = bucketTable + uint64_t(buckets) * 4;
  uint32_t index;
  if (!image.ReadAt(bucketTable + uint64_t(hash % buckets) * 4, &index) || index < first) return false;
  // Each step reads the next chain entry, so the walk ends with the file.
  for (uint64_t i = index;; ++i) {
    uint32_t chained;
    if (!image.ReadAt(chains + (i - first) * 4, &chained)) return false;
    if ((chained | 1) == (hash | 1) && IsRecord(image, s, i)) return true;
    if (chained & 1) return false;
  }
}

/* The lookup of the System V hash table: buckets and chains of symbol
 * indexes, 0 ending a chain. */
bool FindBySysvHash(const Image& image, const Symbols& s) {
  uint32_t hash = 0;
  for (const char* c = kRecordName; *c; ++c) {
    hash = (hash << 4) + static_cast<unsigned char>(*c);
    hash ^= (hash >> 24) & 0xf0;
  }
  hash &= 0x0fffffff;
  uint32_t header[2];  // buckets, chain entries (the number of symbols)
  if (!image.ReadAt(*s.sysvHash, &header) || header[0] == 0) return false;
  const uint32_t buckets = header[0], symbols = header[1];
  const uint64_t chains = *s.sysvHash + sizeof header + uint64_t(buckets) * 4;
  // The whole table is in the file, so the walk below is as bounded as it.
  uint64_t table;
  if (!image.Offset(*s.sysvHash, sizeof header + (uint64_t(buckets) + symbols) * 4, &table)) return false;
  uint32_t index;
  if (!image.ReadAt(*s.sysvHash + sizeof header + uint64_t(hash % buckets) * 4, &index)) return false;
  // A chain visits each symbol at most once; a longer one loops.
  for (uint32_t steps = 0; index != STN_UNDEF && index < symbols && steps < symbols; ++steps) {
    if (IsRecord(image, s, index)) return true;
    if (!image.ReadAt(chains + uint64_t(index) * 4, &index)) return false;
  }
  return false;
}

}  // namespace

bool IsDeviceLibrary(std::span<const uint8_t> file) {
  Image image(file);
  Symbols symbols;
  if (!image.Open() || !ReadDynamic(image, &symbols)) return false;
  // The dynamic linker prefers the GNU table when both are there.
  return symbols.gnuHash ? FindByGnuHash(image, symbols) : FindBySysvHash(image, symbols);
}

}  // namespace selenodia::kernel
