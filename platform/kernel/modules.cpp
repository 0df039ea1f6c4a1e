/*
 * Modules: device libraries loaded by device path, their exports by name
 * and ordinal, their file names, and their entry points.
 *
 * A device library is a shared object with one exported record,
 * `selenodia_module_info` (selenodia/module.h). It is opened with
 * RTLD_LOCAL, so libraries never see each other's symbols, and each file
 * is loaded once per process with a reference count. An HMODULE is the
 * address of the loader's record for the library; the program itself has
 * a record of its own (its resources are found when the program exports
 * `selenodia_module_info` too).
 */
#include <windows.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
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

namespace {

struct Module {
  unsigned long serial = 0;  // tells a module from a later one at the same address
  fs::path host;             // canonical host file
  std::u16string devicePath;  // as loaded
  void* dl = nullptr;
  const SelenodiaModuleInfo* info = nullptr;
  int references = 0;
};

struct Loader {
  std::recursive_mutex mutex;  // DllMain may load other libraries
  std::map<Module*, std::unique_ptr<Module>> modules;
  std::vector<std::pair<Module*, unsigned long>> attachOrder;  // for the exit handlers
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

Module& Program(Loader& l) {
  if (!l.programReady) {
    l.programReady = true;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    std::u16string name = selenodia::text::Utf16(ec ? std::string("program") : exe.filename().string());
    if (name.size() < 4 || (towlower(name[name.size() - 1]) != u'e' || towlower(name[name.size() - 2]) != u'x' ||
                            towlower(name[name.size() - 3]) != u'e' || name[name.size() - 4] != u'.'))
      name += u".exe";
    l.program.devicePath = u"\\Windows\\" + name;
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
// static objects are destroyed: one handler is registered after each
// attach, so handlers run in the reverse order of the attaches, each
// before the destructors of the library it follows.
void DetachAtExit() {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  if (l.attachOrder.empty()) return;
  auto [m, serial] = l.attachOrder.back();
  l.attachOrder.pop_back();
  auto it = l.modules.find(m);
  if (it == l.modules.end() || it->second->serial != serial) return;
  if (m->info->dllMain) m->info->dllMain(m, DLL_PROCESS_DETACH, reinterpret_cast<void*>(1));
  l.modules.erase(it);  // the file stays mapped: its destructors are still to run
}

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

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view tail) {
  if (tail.size() > text.size()) return false;
  return lstrcmpiW(std::u16string(text.substr(text.size() - tail.size())).c_str(),
                   std::u16string(tail).c_str()) == 0;
}

}  // namespace

namespace selenodia::kernel {

const SelenodiaModuleInfo* ModuleInfo(HMODULE module) {
  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  Module* m = Find(l, module);
  return m ? m->info : nullptr;
}

}  // namespace selenodia::kernel

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) return Fail(ERROR_INVALID_PARAMETER, HMODULE(nullptr));
  std::u16string devicePath = DeviceName(lpLibFileName);
  fs::path host;
  if (!selenodia::kernel::HostPath(devicePath.c_str(), &host)) return Fail(ERROR_ACCESS_DENIED, HMODULE(nullptr));
  std::error_code ec;
  if (!fs::is_regular_file(host, ec)) return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
  fs::path canonical = fs::canonical(host, ec);
  if (ec) return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));

  Loader& l = loader();
  std::lock_guard lock(l.mutex);
  for (auto& [key, m] : l.modules) {
    if (m->host == canonical) {
      ++m->references;
      return Handle(key);
    }
  }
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
  m->serial = ++l.serial;
  l.modules.emplace(m, std::move(module));
  if (info->dllMain && !info->dllMain(m, DLL_PROCESS_ATTACH, nullptr)) {
    l.modules.erase(m);
    dlclose(dl);
    return Fail(ERROR_DLL_INIT_FAILED, HMODULE(nullptr));
  }
  l.attachOrder.emplace_back(m, m->serial);
  std::atexit(DetachAtExit);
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
  void* dl = m->dl;
  l.modules.erase(m);
  dlclose(dl);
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
    bool match = path ? lstrcmpiW(DeviceName(wanted).c_str(), m->devicePath.c_str()) == 0
                      : EndsWithIgnoringCase(m->devicePath, u"\\" + wanted);
    if (match) return Handle(key);
  }
  return Fail(ERROR_MOD_NOT_FOUND, HMODULE(nullptr));
}
