/*
 * kernel/kernel.h: the kernel's interface for the other platform folders.
 *
 * The calls themselves are declared in winbase.h; this header adds what
 * platform code needs beyond them: mapping device paths to host paths,
 * telling a device library's file from others, the resources of a module,
 * and the handle table that every kernel object kind (files, events, and
 * kinds other folders add) lives in.
 */
#ifndef SELENODIA_KERNEL_KERNEL_H
#define SELENODIA_KERNEL_KERNEL_H

#include <windows.h>

#include "selenodia/module.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selenodia::kernel {

/* ---- Device paths ----------------------------------------------------- */

/* Maps a device path ("\Program Files\Selenodia\Default.skn"; '\' or '/'
 * separate components, a path without a leading separator starts at the
 * root too) to the host path inside the device's files/ folder. Each
 * component that exists matches case-insensitively (an exact match wins;
 * among several others the first in byte order); the rest are kept as
 * given, so a path to a file about to be created maps too. False, with
 * *hostPath untouched, for a path that could leave the root: a ".."
 * component, a drive or stream colon, a host absolute path (leading '/'),
 * a symbolic link whose target lies outside the root or does not exist. */
bool HostPath(const char16_t* devicePath, std::filesystem::path* hostPath);

/* Two names (path components, whole device paths) are the same ignoring
 * case, unit by unit with towupper, as the device's file system compares
 * them. */
bool SameIgnoringCase(std::u16string_view a, std::u16string_view b);

/* The device's files/ folder with links resolved. */
std::filesystem::path CanonicalFilesRoot();

/* The device path of a host path inside the device's files/ folder
 * ("\Windows\Selenodia.dll"); empty when it lies outside. */
std::u16string DevicePath(const std::filesystem::path& hostPath);

/* ---- Waiting ---------------------------------------------------------- */

/* How Sleep passes the time. The window manager sets it, so that Sleep
 * follows the device clock as every waiting loop does; without one, Sleep
 * waits in real time. */
void SetSleepFunction(void (*sleep)(DWORD milliseconds));

/* ---- Modules ---------------------------------------------------------- */

/* True while some process of the device has the library in the host file
 * `host` loaded (LoadLibraryW): the file is in use and is not to be
 * replaced or deleted. */
bool LibraryInUse(const std::filesystem::path& host);

/* A process of the device that holds a file locked (flock): for a
 * library, one that has it loaded. Its process id and its program's device
 * path ("\Windows\selenodia-today.exe", as that process's
 * GetModuleFileNameW(NULL) answers). */
struct FileHolder {
  int process = 0;
  std::u16string program;
};

/* The processes that hold a lock on the host file `host` (a loaded
 * library's shared lock, a lock file's), in process id order; empty when
 * none does (or the host does not tell). */
std::vector<FileHolder> FileHolders(const std::filesystem::path& host);

/* Whether `file`, the bytes of a library file, is a device library of
 * this platform: a shared object of this host's ELF class, byte order and
 * machine whose dynamic symbols, looked up as the host's dynamic linker
 * looks them up, define the module record `selenodia_module_info` (a
 * global object of a SelenodiaModuleInfo's size). Only reads the bytes:
 * LoadLibraryW asks before the dynamic linker runs anything of a file. */
bool IsDeviceLibrary(std::span<const uint8_t> file);

/* The loader's record of a loaded module (or of the program, for NULL);
 * null for an unknown handle. */
const SelenodiaModuleInfo* ModuleInfo(HMODULE module);

/* ---- Resources -------------------------------------------------------- */

/* The bytes of one resource of a module (NULL: the program). `type` and
 * `name` are MAKEINTRESOURCE values or strings (matched ignoring case).
 * When several languages hold it, the block of the device's user interface
 * language is taken (see resources.cpp). False when there is no such
 * resource. */
bool FindResourceData(HMODULE module, const char16_t* type, const char16_t* name, const void** data,
                      size_t* size);

/* ---- Handle table ----------------------------------------------------- */

/* A kernel object kind derives from this; its destructor releases what
 * the object holds and runs when the last handle to it is closed (and no
 * call is still using it). */
class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

/* A kernel object that WaitForSingleObject can wait on. Wait answers
 * WAIT_OBJECT_0 or WAIT_TIMEOUT; milliseconds may be INFINITE. */
class Waitable : public KernelObject {
 public:
  virtual DWORD Wait(DWORD milliseconds) = 0;
};

/* Adds an object to the process's handle table; answers its new handle
 * (never NULL or INVALID_HANDLE_VALUE; values are not reused). */
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

/* The object behind a handle, or null when the handle is not open or
 * holds an object of another kind. */
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <typename Kind>
std::shared_ptr<Kind> Lookup(HANDLE handle) {
  return std::dynamic_pointer_cast<Kind>(LookupHandle(handle));
}

/* Removes a handle from the table (CloseHandle does this for every kind);
 * false when it was not open. */
bool RemoveHandle(HANDLE handle);

/* The number of open handles, for tests that check nothing leaks. */
size_t OpenHandleCount();

}  // namespace selenodia::kernel

#endif
