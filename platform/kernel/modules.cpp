/*
 * Modules: device libraries loaded by device path, their exports by name
 * and ordinal, their file names, and their entry points.
 *
 * A device library is a shared object with one exported record,
 * `selenodia_module_info` (selenodia/module.h). Its file is checked for
 * the record (elf.cpp) before the dynamic linker sees it, since opening a
 * shared object runs its code; then it is opened with
 * RTLD_LOCAL, so libraries never see each other's symbols, and each file
 * is loaded once per process with a reference count. An HMODULE is the
 * address of the loader's record for the library; while it is loaded the
 * process holds a shared lock on its file, so that any process of the
 * device sees the file in use (LibraryInUse) and which processes hold it
 * (FileHolders). The program itself has
 * a record of its own (its resources are found when the program exports
 * `selenodia_module_info` too).
 */
#include <windows.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "selenodia/module.h"
#include "selenodia/text.h"

namespace fs = std::filesystem;

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* owner);
extern "C" void __cxa_finalize(void* owner);

namespace {

struct Module {
  unsigned long serial = 0;  // tells a module from a later one at the same address
  fs::path host;             // canonical host file
  std::u16string devicePath;  // as loaded
  void* dl = nullptr;
  int lockFd = -1;  // a shared lock on the file while it is loaded
  const SelenodiaModuleInfo* info = nullptr;
  int references = 0;
  // A module loaded as a data file owns its resources, read from the file.
  std::vector<uint8_t> block;
  std::vector<SelenodiaResource> entries;
  SelenodiaResourceTable table{};
  SelenodiaModuleInfo dataInfo{};
};

struct Loader {
  std::recursive_mutex mutex;  // DllMain may load other libraries
  std::map<Module*, std::unique_ptr<Module>> modules;
  unsigned long serial = 0;
  Module program;
  bool programReady = false;
};

Loader& loader() {
  static Loader* l = new Loader;  // outlives static destructors
  return *l;
}

template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view tail) {
  if (tail.size() > text.size()) return false;
  return lstrcmpiW(std::u16string(text.substr(text.size() - tail.size())).c_str(),
                   std::u16string(tail).c_str()) == 0;
}

// The device path of the program of a process ("self" or a process id):
// its host file's name in \Windows, with ".exe" added when it lacks it.
std::u16string ProgramDevicePath(const std::string& process) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/" + process + "/exe", ec);
  std::u16string name = selenodia::text::Utf16(ec ? std::string("program") : exe.filename().string());
  if (!EndsWithIgnoringCase(name, u".exe")) name += u".exe";
  return u"\\Windows\\" + name;
}

Module& Program(Loader& l) {
  if (!l.programReady) {
    l.programReady = true;
    l.program.devicePath = ProgramDevicePath("self");
    if (void* self = dlopen(nullptr, RTLD_NOW))
      l.program.info = static_cast<const SelenodiaModuleInfo*>(dlsym(self, "selenodia_module_info"));
  }
  return l.program;
}

// The record behind a handle; NULL is the program. Null when unknown.
Module* Find(Loader& l, HMODULE h) {
  if (!h || h == reinterpret_cast<HMODULE>(&l.program)) return &Program(l);
  auto it = l.modules.find(reinterpret_cast<Module*>(h));
  return it == l.modules.end() ? nullptr : it->second.get();
}

HMODULE Handle(Module* m) { return reinterpret_cast<HMODULE>(m); }

// At process exit, each library still loaded gets DLL_PROCESS_DETACH (with
// a non-null reserved argument, as for a process that ends) before its
// static objects are destroyed: a handler is registered after each attach,
// so handlers run in the reverse order of the attaches, each before the
// destructors of the library it follows. The handler is registered with the
// module's serial number as its owner and dropped again (__cxa_finalize)
// when the library is freed, as the library's own destructors are, so a
// library loaded again and again leaves no handler behind.
void DetachAtExit(void* owner) {
  const unsigned long serial = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner));
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  for (auto it = l.modules.begin(); it != l.modules.end(); ++it) {
    Module* m = it->second.get();
    if (m->serial != serial) continue;
    if (m->info->dllMain) m->info->dllMain(m, DLL_PROCESS_DETACH, reinterpret_cast<void*>(1));
    l.modules.erase(it);  // the file stays mapped: its destructors are still to run
    return;
  }
}

void* ExitOwner(unsigned long serial) { return reinterpret_cast<void*>(static_cast<uintptr_t>(serial)); }

// The path a library is named by: separators as '\\', rooted, and a bare
// name placed in \\Windows with ".dll" added when it has no extension.
std::u16string DeviceName(std::u16string path) {
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  if (path.find(u'\\') == std::u16string::npos) {
    if (path.find(u'.') == std::u16string::npos) path += u".dll";
    return u"\\Windows\\" + path;
  }
  if (path[0] != u'\\') path.insert(path.begin(), u'\\');
  return path;
}

// Finds the host file of the library `name` names: *devicePath as
// DeviceName gives it. 0, or the error to fail the load with.
DWORD FindLibraryFile(LPCWSTR name, std::u16string* devicePath, fs::path* host) {
  if (!name || !*name) return ERROR_INVALID_PARAMETER;
  *devicePath = DeviceName(name);
  if (!selenodia::kernel::HostPath(devicePath->c_str(), host)) return ERROR_ACCESS_DENIED;
  std::error_code ec;
  if (!fs::is_regular_file(*host, ec)) return ERROR_MOD_NOT_FOUND;
  return 0;
}

// The bytes of a library file; false when it cannot be read whole or is
// larger than any library (256 MiB).
bool ReadLibraryFile(const fs::path& file, std::vector<uint8_t>* bytes) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  if (ec || size > (256u << 20)) return false;
  bytes->resize(size);
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  bool read = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  std::fclose(f);
  return read;
}

// Little-endian fields of a byte block, bounds-checked.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint64_t U64(const std::vector<uint8_t>& b, size_t at) { return U32(b, at) | static_cast<uint64_t>(U32(b, at + 4)) << 32; }
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The resource block of a 64-bit little-endian ELF file: the bytes of its
// section SELENODIA_RESOURCE_SECTION. False when the file is no such ELF
// file (*isElf false) or has no such section; every offset is checked
// before use.
bool ReadResourceSection(const fs::path& file, std::vector<uint8_t>* block, bool* isElf) {
  *isElf = false;
  std::vector<uint8_t> elf;
  if (!ReadLibraryFile(file, &elf) || elf.size() < 64) return false;
  const uint64_t size = elf.size();
  if (std::memcmp(elf.data(), "\x7f" "ELF", 4) != 0 || elf[4] != 2 || elf[5] != 1) return false;
  uint64_t shoff = U64(elf, 0x28);
  uint16_t shentsize = U16(elf, 0x3A), shnum = U16(elf, 0x3C), shstrndx = U16(elf, 0x3E);
  if (shentsize < 64 || shstrndx >= shnum || shoff > size || uint64_t(shnum) * shentsize > size - shoff) return false;
  *isElf = true;
  auto section = [&](uint16_t i, uint64_t* offset, uint64_t* length) {
    size_t at = static_cast<size_t>(shoff + uint64_t(i) * shentsize);
    *offset = U64(elf, at + 0x18);
    *length = U64(elf, at + 0x20);
    return *offset <= size && *length <= size - *offset;
  };
  uint64_t strOffset, strLength;
  if (!section(shstrndx, &strOffset, &strLength)) return false;
  const std::string wanted = SELENODIA_RESOURCE_SECTION;
  for (uint16_t i = 0; i < shnum; ++i) {
    uint32_t name = U32(elf, static_cast<size_t>(shoff + uint64_t(i) * shentsize));
    if (name >= strLength || strLength - name < wanted.size() + 1) continue;
    if (std::memcmp(elf.data() + strOffset + name, wanted.c_str(), wanted.size() + 1) != 0) continue;
    uint64_t offset, length;
    if (!section(i, &offset, &length)) return false;
    block->assign(elf.begin() + static_cast<long>(offset), elf.begin() + static_cast<long>(offset + length));
    return true;
  }
  return false;
}

// Builds a data module's resource records from its block; false when the
// block is malformed (a count, offset, size or name outside it, or a datum
// off the 4-byte boundary that its 16- and 32-bit fields are read at).
bool ParseResourceBlock(Module* m) {
  const std::vector<uint8_t>& b = m->block;
  if (b.size() < 12 || U32(b, 0) != SELENODIA_RESOURCE_MAGIC || U32(b, 4) != 1) return false;
  uint32_t count = U32(b, 8);
  if (count > (b.size() - 12) / 28) return false;
  auto name = [&](uint32_t offset, const char16_t** out) {
    *out = nullptr;
    if (offset == 0) return true;
    if (offset % 2 || offset >= b.size()) return false;
    for (size_t at = offset; at + 1 < b.size(); at += 2)
      if (U16(b, at) == 0) {
        *out = reinterpret_cast<const char16_t*>(b.data() + offset);
        return true;
      }
    return false;
  };
  for (uint32_t i = 0; i < count; ++i) {
    size_t e = 12 + size_t(i) * 28;
    SelenodiaResource r{};
    r.typeId = U32(b, e);
    r.nameId = U32(b, e + 8);
    r.language = U32(b, e + 16);
    uint32_t data = U32(b, e + 20);
    r.size = U32(b, e + 24);
    if (data % 4 || data > b.size() || r.size > b.size() - data) return false;
    if (!name(U32(b, e + 4), &r.typeName) || !name(U32(b, e + 12), &r.nameName)) return false;
    r.data = b.data() + data;
    m->entries.push_back(r);
  }
  m->table = SelenodiaResourceTable{count, m->entries.data()};
  m->dataInfo = SelenodiaModuleInfo{SELENODIA_MODULE_ABI, "", 0, nullptr, nullptr, &m->table};
  m->info = &m->dataInfo;
  return true;
}

}  // namespace

namespace selenodia::kernel {

bool LibraryInUse(const fs::path& host) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool used = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // also lets the lock go
  return used;
}

std::vector<FileHolder> FileHolders(const fs::path& host) {
  // The host lists every lock with the process that took it and the
  // file's device and inode: "1: FLOCK  ADVISORY  READ 4242 fe:00:10953284 0 EOF".
  std::vector<FileHolder> holders;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return holders;
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  // The list is read in one call with room for all of it: read in pieces,
  // locks taken or let go in between could shift a line out of sight.
  const int locks = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (locks < 0) return holders;
  std::string text(1u << 20, '\0');
  const ssize_t got = read(locks, text.data(), text.size());
  close(locks);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  std::vector<int> processes;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    char kind[16], mode[16], access[16], id[64];
    int process = 0;
    if (line.find("->") != std::string::npos) continue;  // a process waiting for the lock, not holding it
    if (std::sscanf(line.c_str(), "%*s %15s %15s %15s %d %63s", kind, mode, access, &process, id) != 5) continue;
    if (std::strcmp(kind, "FLOCK") == 0 && std::strcmp(id, file) == 0 && process > 0) processes.push_back(process);
  }
  std::sort(processes.begin(), processes.end());
  processes.erase(std::unique(processes.begin(), processes.end()), processes.end());
  for (int process : processes) holders.push_back({process, ProgramDevicePath(std::to_string(process))});
  return holders;
}

const SelenodiaModuleInfo* ModuleInfo(HMODULE module) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  Module* m = Find(l, module);
  return m ? m->info : nullptr;
}

}  // namespace selenodia::kernel

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
  std::u16string devicePath;
  fs::path host;
  if (DWORD error = FindLibraryFile(lpLibFileName, &devicePath, &host)) return Fail(error, HMODULE(nullptr));
  std::error_code ec;
  fs::path canonical = fs::canonical(host, ec);
  if (ec) return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));

  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  for (auto& [key, m] : l.modules) {
    if (m->dl && m->host == canonical) {
      ++m->references;
      return Handle(key);
    }
  }
  // Opening a shared object runs its constructors: nothing but a device
  // library of this platform is handed to the dynamic linker.
  std::vector<uint8_t> file;
  if (!ReadLibraryFile(canonical, &file) || !selenodia::kernel::IsDeviceLibrary(file))
    return Fail(ERROR_BAD_EXE_FORMAT, HMODULE(nullptr));
  void* dl = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) return Fail(ERROR_BAD_FORMAT, HMODULE(nullptr));
  auto* info = static_cast<const SelenodiaModuleInfo*>(dlsym(dl, "selenodia_module_info"));
  if (!info || info->abi != SELENODIA_MODULE_ABI) {
    dlclose(dl);
    return Fail(ERROR_BAD_FORMAT, HMODULE(nullptr));
  }
  auto module = std::make_unique<Module>();
  Module* m = module.get();
  m->host = canonical;
  m->devicePath = devicePath;
  m->dl = dl;
  m->info = info;
  m->references = 1;
  // As on the device, a loaded library's file is in use: nobody replaces it.
  m->lockFd = open(canonical.c_str(), O_RDONLY | O_CLOEXEC);
  if (m->lockFd >= 0) flock(m->lockFd, LOCK_SH);
  m->serial = ++l.serial;
  l.modules.emplace(m, std::move(module));
  if (info->dllMain && !info->dllMain(m, DLL_PROCESS_ATTACH, nullptr)) {
    if (m->lockFd >= 0) close(m->lockFd);
    l.modules.erase(m);
    dlclose(dl);
    return Fail(ERROR_DLL_INIT_FAILED, HMODULE(nullptr));
  }
  __cxa_atexit(DetachAtExit, ExitOwner(m->serial), ExitOwner(m->serial));
  return Handle(m);
}

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  if (hFile || (dwFlags != 0 && dwFlags != LOAD_LIBRARY_AS_DATAFILE))
    return Fail(ERROR_INVALID_PARAMETER, HMODULE(nullptr));
  if (dwFlags == 0) return LoadLibraryW(lpLibFileName);
  std::u16string devicePath;
  fs::path host;
  if (DWORD error = FindLibraryFile(lpLibFileName, &devicePath, &host)) return Fail(error, HMODULE(nullptr));
  auto module = std::make_unique<Module>();
  Module* m = module.get();
  std::vector<uint8_t> block;
  bool elf = false;
  if (ReadResourceSection(host, &block, &elf)) {
    m->block = std::move(block);
    if (!ParseResourceBlock(m)) return Fail(ERROR_BAD_FORMAT, HMODULE(nullptr));
  } else if (!elf) {
    return Fail(ERROR_BAD_FORMAT, HMODULE(nullptr));
  } else {
    // A library without resources: it maps, with nothing to find in it.
    m->table = SelenodiaResourceTable{0, nullptr};
    m->dataInfo = SelenodiaModuleInfo{SELENODIA_MODULE_ABI, "", 0, nullptr, nullptr, &m->table};
    m->info = &m->dataInfo;
  }
  std::error_code ec;
  m->host = fs::canonical(host, ec);
  m->devicePath = devicePath;
  m->references = 1;
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  m->serial = ++l.serial;
  l.modules.emplace(m, std::move(module));
  return Handle(m);
}

BOOL FreeLibrary(HMODULE hLibModule) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  auto it = l.modules.find(reinterpret_cast<Module*>(hLibModule));
  if (!hLibModule || it == l.modules.end()) return Fail(ERROR_INVALID_HANDLE, FALSE);
  Module* m = it->second.get();
  if (--m->references > 0) return TRUE;
  if (m->info->dllMain) m->info->dllMain(m, DLL_PROCESS_DETACH, nullptr);
  if (m->lockFd >= 0) close(m->lockFd);
  void* dl = m->dl;
  const unsigned long serial = m->serial;
  l.modules.erase(m);
  __cxa_finalize(ExitOwner(serial));  // the exit handler, which now finds nothing
  if (dl) dlclose(dl);
  return TRUE;
}

FARPROC GetProcAddressW(HMODULE hModule, LPCWSTR lpProcName) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  Module* m = Find(l, hModule);
  if (!m) return Fail(ERROR_INVALID_HANDLE, FARPROC(nullptr));
  if (!lpProcName || !m->info) return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
  bool byOrdinal = IS_INTRESOURCE(lpProcName);
  uint32_t ordinal = byOrdinal ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(lpProcName)) : 0;
  std::string name = byOrdinal ? std::string() : selenodia::text::Utf8(lpProcName);
  for (uint32_t i = 0; i < m->info->exportCount; ++i) {
    const SelenodiaExport& e = m->info->exports[i];
    bool match = byOrdinal ? (ordinal != 0 && e.ordinal == ordinal) : (e.name && name == e.name);
    if (match) return reinterpret_cast<FARPROC>(e.address);
  }
  return Fail(ERROR_PROC_NOT_FOUND, FARPROC(nullptr));
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  Module* m = Find(l, hModule);
  if (!m) return Fail(ERROR_INVALID_HANDLE, DWORD(0));
  if (!lpFilename && nSize) return Fail(ERROR_INVALID_PARAMETER, DWORD(0));
  const std::u16string& path = m->devicePath;
  if (nSize == 0) return Fail(ERROR_INSUFFICIENT_BUFFER, DWORD(0));
  if (path.size() >= nSize) {
    path.copy(lpFilename, nSize - 1);
    lpFilename[nSize - 1] = 0;
    return Fail(ERROR_INSUFFICIENT_BUFFER, nSize);
  }
  path.copy(lpFilename, path.size());
  lpFilename[path.size()] = 0;
  return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  if (!lpModuleName) return Handle(&Program(l));
  std::u16string wanted(lpModuleName);
  for (char16_t& c : wanted)
    if (c == u'/') c = u'\\';
  bool path = wanted.find(u'\\') != std::u16string::npos;
  if (!path && wanted.find(u'.') == std::u16string::npos) wanted += u".dll";
  for (auto& [key, m] : l.modules) {
    if (!m->dl) continue;  // data files are not found by name
    bool match = path ? lstrcmpiW(DeviceName(wanted).c_str(), m->devicePath.c_str()) == 0
                      : EndsWithIgnoringCase(m->devicePath, u"\\" + wanted);
    if (match) return Handle(key);
  }
  return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
}
