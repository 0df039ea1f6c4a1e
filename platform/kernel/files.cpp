/*
 * The device file system: device paths mapped into the device's files/
 * folder (HostPath), and the file calls on top of it.
 *
 * Every call goes through HostPath, which is the one place that decides
 * whether a path stays inside the device: no call opens, lists, creates or
 * deletes anything on the host that HostPath did not answer. Open files
 * and searches are kernel objects in the handle table.
 */
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "selenodia/device.h"
#include "selenodia/text.h"

namespace fs = std::filesystem;

namespace selenodia::kernel {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Purely lexical, so both paths must already be canonical. With root /d/files, /d/files/a gives
// "a" and is inside, while /d/other gives "../other" and is not; the root itself gives "." and
// counts as inside.
bool Inside(const fs::path& path, const fs::path& root) {
  fs::path rel = path.lexically_relative(root);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

// Compares one UTF-16 unit at a time, so a case mapping that changes the length, such as ß to SS,
// does not match.
bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (towupper(a[i]) != towupper(b[i])) return false;
  return true;
}

fs::path CanonicalFilesRoot() {
  std::error_code ec;
  fs::path root = device::FilesRoot();
  fs::path canonical = fs::canonical(root, ec);
  // canonical fails when the folder does not exist; the unresolved root is then the best answer
  // there is.
  return ec ? root : canonical;
}

namespace {

// The entry of `folder` whose name matches `name` ignoring case: an exact
// match first, else the first match in byte order. Empty when none.
std::string FindEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  // symlink_status does not follow links, so a link with a missing target still counts as an entry
  // and reaches HostPath's link check.
  if (fs::symlink_status(folder / name, ec).type() != fs::file_type::not_found && !ec) return name;
  std::u16string wanted = text::Utf16(name);
  std::string best;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    // The host lists a folder in no fixed order, so keeping the smallest name makes the choice
    // repeatable: for "readme", "README" wins over "Readme" because 'E' sorts before 'e'.
    if (SameIgnoringCase(text::Utf16(candidate), wanted) && (best.empty() || candidate < best)) best = candidate;
  }
  return best;
}

}  // namespace

// Walks the path one component at a time, replacing each name with the spelling found on the host.
// True means the path is allowed, not that it exists; on false *hostPath is left untouched. A
// null, empty or separator-only path differs: null is refused, the other two give the root, unless
// the path starts with '/'.
bool HostPath(const char16_t* devicePath, fs::path* hostPath) {
  if (!devicePath || !hostPath) return false;
  std::u16string_view path(devicePath);
  if ((!path.empty() && path[0] == u'/') || path.find(u':') != std::u16string_view::npos) return false;
  fs::path root = device::FilesRoot();
  fs::path rootCanonical = CanonicalFilesRoot();
  fs::path current = root;
  bool exists = true;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    size_t start = i;
    while (i < path.size() && !IsSeparator(path[i])) ++i;
    std::u16string_view component = path.substr(start, i - start);
    if (component.empty() || component == u".") continue;
    // Refused outright, not folded, so even "\a\..\b" fails although it would end up inside the
    // root.
    if (component == u"..") return false;
    std::string name = text::Utf8(component);
    // Below a missing folder nothing can match, so the remaining names are appended as given. This
    // lets callers name something they are about to create.
    if (!exists) {
      current /= name;
      continue;
    }
    std::string found = FindEntry(current, name);
    if (found.empty()) {
      exists = false;
      current /= name;
      continue;
    }
    current /= found;
    std::error_code ec;
    // Checked at each existing component, since a link in the middle of the path would redirect
    // everything after it. canonical also fails on a dangling or looping link, which is refused
    // too. current keeps the link's own path, so DeleteFileW and MoveFileW act on the link and not
    // on its target.
    if (fs::is_symlink(fs::symlink_status(current, ec))) {
      fs::path target = fs::canonical(current, ec);
      if (ec || !Inside(target, rootCanonical)) return false;
    }
  }
  *hostPath = current;
  return true;
}

// The reverse of HostPath: a.txt in the folder Temp under the root gives "\Temp\a.txt" and the
// root gives "\". A path outside the root gives an empty string.
std::u16string DevicePath(const fs::path& hostPath) {
  fs::path rel = hostPath.lexically_normal().lexically_relative(device::FilesRoot().lexically_normal());
  if (rel.empty() || *rel.begin() == "..") return {};
  std::u16string out;
  for (const fs::path& part : rel) {
    if (part == ".") continue;
    out += u'\\';
    out += text::Utf16(part.string());
  }
  return out.empty() ? std::u16string(u"\\") : out;
}

}  // namespace selenodia::kernel

namespace {
using selenodia::kernel::HostPath;
using selenodia::kernel::KernelObject;

struct FileObject : KernelObject {
  int fd = -1;
  bool canRead = false;
  bool canWrite = false;
  // Runs when the last shared_ptr goes, so a descriptor is not closed under a call that still
  // holds the object from File().
  ~FileObject() override {
    if (fd >= 0) close(fd);
  }
};

struct FindObject : KernelObject {
  // A snapshot taken by FindFirstFileW; FindNextFileW only moves next through it and does not look
  // at the folder again.
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

// Sets the last error and answers `result`.
template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// The error for a path that does not exist: its folder missing or not.
DWORD MissingError(const fs::path& host) {
  std::error_code ec;
  return fs::is_directory(host.parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Callers pass errno straight from the failed call, before anything else can overwrite it. ENOENT
// becomes ERROR_FILE_NOT_FOUND even if a parent folder is what is missing, which is why the
// creating calls check the parent first.
DWORD ErrnoError(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC: return ERROR_WRITE_FAULT;
    default: return ERROR_ACCESS_DENIED;
  }
}

// Maps a device path; on refusal sets ERROR_ACCESS_DENIED (or
// ERROR_INVALID_PARAMETER for a null path).
bool Map(LPCWSTR path, fs::path* host) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER, false);
  if (!HostPath(path, host)) return Fail(ERROR_ACCESS_DENIED, false);
  return true;
}

// Shifts the seconds from the 1970 epoch to 1601 and drops what is left below 100 ns. For 1 s and
// 250 ns the sum is 116444736010000000 + 2, which is then split into low and high halves.
FILETIME ToFileTime(const struct timespec& t) {
  // 100-ns intervals since 1601-01-01.
  unsigned long long ticks = (static_cast<unsigned long long>(t.tv_sec) + 11644473600ull) * 10000000ull +
                             static_cast<unsigned long long>(t.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD Attributes(const struct stat& st, const fs::path& host) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD a = FILE_ATTRIBUTE_NORMAL;
  // Asks the host whether this process may write the file, which the mode bits in st alone do not
  // tell.
  if (access(host.c_str(), W_OK) != 0) a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

std::shared_ptr<FileObject> File(HANDLE h) {
  auto file = selenodia::kernel::Lookup<FileObject>(h);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// '*' and '?' matching of one name, case-insensitive.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
  // "*.*" has to be caught here because the loop below would demand a dot and so miss a name like
  // "README".
  if (pattern == u"*.*" || pattern == u"*") return true;
  size_t p = 0, n = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || towupper(pattern[p]) == towupper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      // On a mismatch, go back to the latest '*' and let it swallow one more character. For
      // "*.txt" and "a.b.txt" the first dot matches but 'b' is not 't', so the star grows until it
      // covers "a.b" and the rest fits. Earlier stars need no retry.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// A link whose target is outside the device is not listed.
bool LeadsOut(const fs::path& entry) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(entry, ec))) return false;
  fs::path target = fs::canonical(entry, ec);
  fs::path rel = target.lexically_relative(selenodia::kernel::CanonicalFilesRoot());
  // A link that cannot be resolved counts as leading out, the same rule HostPath applies, so a
  // search does not list a link that HostPath would refuse.
  return ec || rel.empty() || *rel.begin() == "..";
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE) {
  fs::path host;
  if (!Map(lpFileName, &host)) return INVALID_HANDLE_VALUE;
  bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
  // With neither access bit the file is opened read-only, but canRead stays false and ReadFile
  // refuses the handle. O_CLOEXEC keeps the descriptor out of programs started with exec.
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  struct stat st;
  bool exists = stat(host.c_str(), &st) == 0;
  // Needed because a plain read-only open() of a folder succeeds on the host.
  if (exists && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
  switch (disposition) {
    case CREATE_NEW:
      if (exists) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
      // O_EXCL covers a file that appears between stat and open: open then fails with EEXIST,
      // which maps to the same ERROR_FILE_EXISTS.
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING:
      if (!exists) return Fail(MissingError(host), INVALID_HANDLE_VALUE);
      break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!exists) return Fail(MissingError(host), INVALID_HANDLE_VALUE);
      if (!write) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
      flags |= O_TRUNC;
      break;
    default: return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  // open() would report a missing folder as ENOENT, which ErrnoError turns into
  // ERROR_FILE_NOT_FOUND; checking here gives ERROR_PATH_NOT_FOUND.
  if ((flags & O_CREAT) && !exists) {
    std::error_code ec;
    if (!fs::is_directory(host.parent_path(), ec)) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  }
  int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) return Fail(ErrnoError(errno), INVALID_HANDLE_VALUE);
  auto file = std::make_shared<FileObject>();
  file->fd = fd;
  file->canRead = read;
  file->canWrite = write;
  // These two dispositions succeed either way, so the last error is how the caller learns that the
  // file was already there.
  bool reported = exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  HANDLE h = selenodia::kernel::AddHandle(std::move(file));
  SetLastError(reported ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL ReadFile(HANDLE hFile, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
  if (done) *done = 0;
  auto file = File(hFile);
  if (!file) return FALSE;
  if (overlapped || (!buffer && count)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!file->canRead) return Fail(ERROR_ACCESS_DENIED, FALSE);
  DWORD total = 0;
  // Reads until count bytes have arrived or the file ends. With 4 bytes left and count 8, read
  // gives 4, then 0, and the call succeeds with *done = 4; at the end of the file it succeeds with
  // 0.
  while (total < count) {
    ssize_t n = read(file->fd, static_cast<char*>(buffer) + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(ERROR_READ_FAULT, FALSE);
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped) {
  if (done) *done = 0;
  auto file = File(hFile);
  if (!file) return FALSE;
  if (overlapped || (!buffer && count)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
  DWORD total = 0;
  while (total < count) {
    ssize_t n = write(file->fd, static_cast<const char*>(buffer) + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    // Zero is a failure here, as retrying without progress could loop forever. A short write is
    // normal: after 3 of 5 bytes the next round sends the remaining 2.
    if (n <= 0) return Fail(ERROR_WRITE_FAULT, FALSE);
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD high) {
  auto file = File(hFile);
  if (!file) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
  unsigned long long size = static_cast<unsigned long long>(st.st_size);
  if (high) *high = static_cast<DWORD>(size >> 32);
  // A low half of 0xFFFFFFFF equals INVALID_FILE_SIZE, so the caller needs a cleared last error to
  // tell a real size from a failure. A size of 0x100000005 gives high 1 and low 5.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

DWORD SetFilePointer(HANDLE hFile, LONG distance, PLONG distanceHigh, DWORD method) {
  auto file = File(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  // With a high half, the two form one signed 64-bit distance; the DWORD casts stop a negative low
  // half from spilling into the high one. -1 and -1 give -1. Without it, distance alone is
  // sign-extended.
  long long offset = distanceHigh
                         ? static_cast<long long>((static_cast<unsigned long long>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                  static_cast<DWORD>(distance))
                         : distance;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  // The start is turned into an absolute offset so that a target before byte 0 can be refused:
  // FILE_END with -30 in a 100-byte file gives 70. A target past the end is accepted.
  off_t base = whence == SEEK_SET ? 0 : lseek(file->fd, 0, whence);
  if (base < 0 || base + offset < 0) return Fail(ERROR_NEGATIVE_SEEK, INVALID_SET_FILE_POINTER);
  off_t pos = lseek(file->fd, static_cast<off_t>(base + offset), SEEK_SET);
  if (pos < 0) return Fail(ERROR_INVALID_PARAMETER, INVALID_SET_FILE_POINTER);
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<unsigned long long>(pos) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(pos);
}

BOOL SetEndOfFile(HANDLE hFile) {
  auto file = File(hFile);
  if (!file) return FALSE;
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
  // The new size is the current file position, so callers place it with SetFilePointer first. The
  // file is cut there, or extended with zero bytes if the position lies past the end.
  off_t pos = lseek(file->fd, 0, SEEK_CUR);
  if (pos < 0 || ftruncate(file->fd, pos) != 0) return Fail(ERROR_WRITE_FAULT, FALSE);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  auto file = File(hFile);
  if (!file) return FALSE;
  if (fsync(file->fd) != 0) return Fail(ERROR_WRITE_FAULT, FALSE);
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  fs::path host;
  if (!Map(lpFileName, &host)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(MissingError(host), INVALID_FILE_ATTRIBUTES);
  return Attributes(st, host);
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  fs::path host;
  if (!Map(lpPathName, &host)) return FALSE;
  std::error_code ec;
  // HostPath has already matched names ignoring case, so creating "\TEMP" beside an existing
  // "Temp" is caught here.
  if (fs::exists(fs::symlink_status(host, ec))) return Fail(ERROR_ALREADY_EXISTS, FALSE);
  if (!fs::is_directory(host.parent_path(), ec)) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  if (mkdir(host.c_str(), 0777) != 0) return Fail(ErrnoError(errno), FALSE);
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  fs::path host;
  if (!Map(lpPathName, &host)) return FALSE;
  // "\", "." and an empty path all map to the files folder itself, which must not be removed even
  // when it is empty.
  if (host.lexically_normal() == selenodia::device::FilesRoot().lexically_normal())
    return Fail(ERROR_ACCESS_DENIED, FALSE);
  struct stat st;
  // lstat sees a link as a link, so a link to a folder is answered with ERROR_DIRECTORY here;
  // DeleteFileW is the call that removes it.
  if (lstat(host.c_str(), &st) != 0) return Fail(MissingError(host), FALSE);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
  if (rmdir(host.c_str()) != 0) return Fail(ErrnoError(errno), FALSE);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  fs::path host;
  if (!Map(lpFileName, &host)) return FALSE;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return Fail(MissingError(host), FALSE);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (unlink(host.c_str()) != 0) return Fail(ErrnoError(errno), FALSE);
  return TRUE;
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
  fs::path from, to;
  if (!Map(existing, &from) || !Map(target, &to)) return FALSE;
  struct stat st;
  if (stat(from.c_str(), &st) != 0) return Fail(MissingError(from), FALSE);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  std::error_code ec;
  if (fs::is_directory(to, ec)) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (fs::exists(to, ec) && failIfExists) return Fail(ERROR_FILE_EXISTS, FALSE);
  if (!fs::is_directory(to.parent_path(), ec)) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  // Two device paths can reach one file, through different case or a link. This must come before
  // the overwriting copy, which would have the same file as source and target.
  if (fs::equivalent(from, to, ec)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return Fail(ErrnoError(ec.value()), FALSE);
  return TRUE;
}

BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) {
  fs::path from, to;
  if (!Map(existing, &from) || !Map(target, &to)) return FALSE;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(from, ec))) return Fail(MissingError(from), FALSE);
  // rename() would silently replace an existing file, so the target has to be ruled out first.
  if (fs::exists(fs::symlink_status(to, ec))) return Fail(ERROR_ALREADY_EXISTS, FALSE);
  if (!fs::is_directory(to.parent_path(), ec)) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
  if (rename(from.c_str(), to.c_str()) != 0) return Fail(ErrnoError(errno), FALSE);
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW data) {
  if (!lpFileName || !data) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::u16string path(lpFileName);
  size_t cut = path.find_last_of(u"\\/");
  // The separator stays with the folder: "\Temp\*.txt" splits into "\Temp\" and "*.txt", and a
  // bare "*.txt" searches the root. Only the folder goes through Map, so wildcards are not taken
  // for names on the host.
  std::u16string folder = cut == std::u16string::npos ? std::u16string(u"\\") : path.substr(0, cut + 1);
  std::u16string pattern = cut == std::u16string::npos ? path : path.substr(cut + 1);
  fs::path host;
  if (!Map(folder.c_str(), &host)) return INVALID_HANDLE_VALUE;
  std::error_code ec;
  if (!fs::is_directory(host, ec)) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  if (pattern.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);

  std::vector<std::string> names;
  for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (Matches(pattern, selenodia::text::Utf16(name))) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  auto search = std::make_shared<FindObject>();
  for (const std::string& name : names) {
    fs::path entry = host / name;
    std::u16string wide = selenodia::text::Utf16(name);
    struct stat st;
    // Skips entries that are gone or cannot be resolved, and names that would leave no room for
    // the terminating zero in cFileName.
    if (stat(entry.c_str(), &st) != 0 || wide.size() >= MAX_PATH || LeadsOut(entry)) continue;
    // Zeroing the record supplies the terminator that std::copy does not write, and leaves a
    // folder's size at 0.
    WIN32_FIND_DATAW d{};
    d.dwFileAttributes = Attributes(st, entry);
    d.ftCreationTime = ToFileTime(st.st_ctim);
    d.ftLastAccessTime = ToFileTime(st.st_atim);
    d.ftLastWriteTime = ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
      d.nFileSizeHigh = static_cast<DWORD>(static_cast<unsigned long long>(st.st_size) >> 32);
      d.nFileSizeLow = static_cast<DWORD>(st.st_size);
    }
    d.dwOID = static_cast<DWORD>(st.st_ino);
    std::copy(wide.begin(), wide.end(), d.cFileName);
    search->entries.push_back(d);
  }
  if (search->entries.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  *data = search->entries[0];
  // Entry 0 has just been handed out, so FindNextFileW continues at 1.
  search->next = 1;
  HANDLE h = selenodia::kernel::AddHandle(std::move(search));
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW data) {
  auto search = selenodia::kernel::Lookup<FindObject>(hFindFile);
  if (!search) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!data) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (search->next >= search->entries.size()) return Fail(ERROR_NO_MORE_FILES, FALSE);
  *data = search->entries[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  // The typed lookup comes first so that a handle which is not a search is refused and not removed
  // from the table.
  if (!selenodia::kernel::Lookup<FindObject>(hFindFile) || !selenodia::kernel::RemoveHandle(hFindFile))
    return Fail(ERROR_INVALID_HANDLE, FALSE);
  return TRUE;
}
