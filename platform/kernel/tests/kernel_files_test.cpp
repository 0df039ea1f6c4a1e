// The device file system: path mapping with case-insensitive components,
// escape attempts, and the file calls' results and errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <windows.h>

#include "kernel/kernel.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace fs = std::filesystem;
using selenodia::kernel::HostPath;
using WString = std::basic_string<WCHAR>;

namespace {

// Checks the file calls from two sides: the calls under test take device paths, while the same
// files are prepared or inspected through the host's file system, so a mapping mistake shows up as
// a difference. The fixture gives each test a device of its own and compares the number of open
// handles before and after, so a test has to close what it opens. Error codes are read right after
// the call that sets them, because a later call may replace them.
std::string ReadAll(HANDLE h) {
  std::string out;
  // Content longer than seven bytes takes several reads. "[Skin]\n" fills the buffer exactly, so
  // the loop ends on the next read, which succeeds with n = 0.
  char buf[7];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
  return out;
}

// Bypasses the device calls, and binary mode keeps the bytes as stored. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string HostText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class KernelFiles : public ::testing::Test {
 protected:
  selenodia::test::TempDevice device;
  // Declared after device, so the count is taken once the device exists; TearDown compares it
  // before the members are destroyed. Moving this line above device would change what the first
  // count covers.
  size_t handlesBefore = selenodia::kernel::OpenHandleCount();
  void TearDown() override { EXPECT_EQ(selenodia::kernel::OpenHandleCount(), handlesBefore) << "handle leaked"; }
};

}  // namespace

TEST_F(KernelFiles, EveryComponentMatchesIgnoringCase) {
  device.WriteFile("Program Files/Selenodia/Default.skn", "[Skin]\n");
  HANDLE h = CreateFileW(TEXT("\\PROGRAM FILES\\selenodia\\DEFAULT.SKN"), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(h, nullptr), 7u);
  EXPECT_EQ(ReadAll(h), "[Skin]\n");
  EXPECT_TRUE(CloseHandle(h));

  // A null host means that the path must be refused, while an empty one stands for the root of the
  // device's files.
  struct Case { const WCHAR* device; const char* host; };
  const Case cases[] = {
      {TEXT("\\program files\\SELENODIA"), "Program Files/Selenodia"},
      {TEXT("/Program Files/Selenodia/default.skn"), nullptr},  // a host absolute path is refused
      {TEXT("Program Files\\Selenodia"), "Program Files/Selenodia"},  // no leading separator: from the root
      {TEXT("\\\\Program Files\\.\\Selenodia\\\\"), "Program Files/Selenodia"},
      {TEXT("\\PROGRAM FILES\\New Folder\\Note.TXT"), "Program Files/New Folder/Note.TXT"},  // the missing rest as given
      {TEXT("\\"), ""},
  };
  for (const Case& c : cases) {
    fs::path host;
    bool ok = HostPath(c.device, &host);
    EXPECT_EQ(ok, c.host != nullptr) << selenodia::text::Utf8(c.device);
    if (ok && c.host) {
      // Appending an empty path would add a trailing separator and make the comparison fail, so
      // the root is compared without it.
      EXPECT_EQ(host, *c.host ? device.files() / c.host : device.files()) << selenodia::text::Utf8(c.device);
    }
  }
}

TEST_F(KernelFiles, DevicePathOfAHostPath) {
  using selenodia::kernel::DevicePath;
  // The file is not created here: the mapping works on the path alone and needs no existing
  // target.
  EXPECT_EQ(DevicePath(device.files() / "Program Files" / "Selenodia" / "Default.skn"),
            std::u16string(u"\\Program Files\\Selenodia\\Default.skn"));
  EXPECT_EQ(DevicePath(device.files()), std::u16string(u"\\"));
  // Unlike HostPath, this direction resolves "..": Windows/../Temp stays inside and becomes \Temp,
  // while the last case below climbs out of the files and gives an empty string, the answer for a
  // path with no device name.
  EXPECT_EQ(DevicePath(device.files() / "Windows" / ".." / "Temp"), std::u16string(u"\\Temp"));
  EXPECT_EQ(DevicePath(device.folder() / "registry.db"), std::u16string());
  EXPECT_EQ(DevicePath(device.files() / ".." / "device.conf"), std::u16string());
}

TEST_F(KernelFiles, ExactCaseWinsAmongSeveralMatches) {
  // These two names are separate files only on a case-sensitive host file system.
  device.WriteFile("Temp/a.txt", "lower");
  device.WriteFile("Temp/A.txt", "upper");
  device.WriteFile("Temp/B.TXT", "b");
  fs::path host;
  ASSERT_TRUE(HostPath(TEXT("\\temp\\A.txt"), &host));
  EXPECT_EQ(host.filename(), "A.txt");
  // a.TXT equals neither name exactly. 'A' is 0x41 and 'a' is 0x61, so A.txt comes first.
  ASSERT_TRUE(HostPath(TEXT("\\temp\\a.TXT"), &host));
  EXPECT_EQ(host.filename(), "A.txt");  // no exact match: first in byte order
  ASSERT_TRUE(HostPath(TEXT("\\temp\\b.txt"), &host));
  EXPECT_EQ(host.filename(), "B.TXT");
}

TEST_F(KernelFiles, NoPathLeavesTheDevice) {
  // Lies in the device's own folder but not under its files, so it must not be reachable by ".."
  // or through a link.
  fs::path outside = device.folder() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret") << "host";
  fs::create_directory_symlink(outside, device.files() / "Windows" / "out");
  fs::create_symlink(device.folder() / "missing", device.files() / "Temp" / "dangling");
  fs::create_directory_symlink(device.files() / "My Documents", device.files() / "Temp" / "docs");
  device.WriteFile("My Documents/mine.txt", "mine");

  const WCHAR* refused[] = {
      TEXT("\\..\\..\\etc\\passwd"),
      TEXT("\\Windows\\..\\..\\outside\\secret"),
      TEXT(".."),
      TEXT("\\Temp\\..\\Windows"),  // no ".." at all, even one that stays inside
      TEXT("/etc/passwd"),
      TEXT("C:\\Windows"),
      TEXT("\\Windows\\x:stream"),
      TEXT("\\Windows\\out\\secret"),  // a link pointing out
      TEXT("\\WINDOWS\\OUT"),
      TEXT("\\Temp\\dangling"),        // a link to nowhere could be created through
  };
  for (const WCHAR* path : refused) {
    fs::path host;
    EXPECT_FALSE(HostPath(path, &host)) << selenodia::text::Utf8(path);
    SetLastError(0);
    // OPEN_ALWAYS with write access would create a missing target if a path got through. For the
    // dangling link that would be the file "missing", which is looked for after the loop.
    HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << selenodia::text::Utf8(path);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_EQ(HostText(outside / "secret"), "host");
  EXPECT_FALSE(fs::exists(device.folder() / "missing"));

  // A link that stays inside the device works.
  HANDLE h = CreateFileW(TEXT("\\temp\\DOCS\\Mine.txt"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(h), "mine");
  CloseHandle(h);

  // Searches list neither the link out nor the dangling one.
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW(TEXT("\\Temp\\*"), &fd);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  std::set<WString> names{fd.cFileName};
  while (FindNextFileW(find, &fd)) names.insert(fd.cFileName);
  FindClose(find);
  EXPECT_EQ(names, (std::set<WString>{TEXT("docs")}));
  // The link out is the sole entry in this folder, so leaving it out makes the search fail as one
  // without a match.
  EXPECT_EQ(FindFirstFileW(TEXT("\\Windows\\*"), &fd), INVALID_HANDLE_VALUE);
}

TEST_F(KernelFiles, Dispositions) {
  device.WriteFile("Temp/old.txt", "old");
  // The error is checked for calls that succeed as well: 0 for a plain open or a new file,
  // ERROR_ALREADY_EXISTS when OPEN_ALWAYS or CREATE_ALWAYS finds the file. On such a file
  // OPEN_ALWAYS keeps "old", while CREATE_ALWAYS empties it.
  struct Case { const WCHAR* path; DWORD disposition; bool opens; DWORD error; const char* contentAfter; };
  const Case cases[] = {
      {TEXT("\\Temp\\old.txt"), OPEN_EXISTING, true, 0, "old"},
      {TEXT("\\Temp\\none.txt"), OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TEXT("\\NoSuch\\none.txt"), OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND, nullptr},
      {TEXT("\\NoSuch\\none.txt"), CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
      {TEXT("\\Temp\\OLD.txt"), CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
      {TEXT("\\Temp\\old.txt"), OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {TEXT("\\Temp\\old.txt"), CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {TEXT("\\Temp\\new1.txt"), CREATE_NEW, true, 0, ""},
      {TEXT("\\Temp\\new2.txt"), OPEN_ALWAYS, true, 0, ""},
      {TEXT("\\Temp\\new3.txt"), TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TEXT("\\Temp"), OPEN_EXISTING, false, ERROR_ACCESS_DENIED, nullptr},
      {TEXT("\\Temp\\x.txt"), 9, false, ERROR_INVALID_PARAMETER, nullptr},
  };
  for (const Case& c : cases) {
    // Restores the content, so that a row does not depend on what the one before it did to the
    // file.
    device.WriteFile("Temp/old.txt", "old");
    // With a nonzero value in place, the rows that expect 0 pass only if CreateFileW clears the
    // last error itself.
    SetLastError(12345);
    HANDLE h = CreateFileW(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << selenodia::text::Utf8(c.path) << " " << c.disposition;
    EXPECT_EQ(GetLastError(), c.error) << selenodia::text::Utf8(c.path) << " " << c.disposition;
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_EQ(ReadAll(h), c.contentAfter);
      CloseHandle(h);
    }
  }
}

TEST_F(KernelFiles, ReadWriteSeekAndAccess) {
  HANDLE h = CreateFileW(TEXT("\\Temp\\data.bin"), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  char buf[4];
  SetLastError(0);
  EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));  // opened for writing only
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  // Cuts the file at the current position: ten bytes were written and the pointer is at 4, so
  // "0123" remains.
  EXPECT_TRUE(SetEndOfFile(h));
  CloseHandle(h);
  EXPECT_EQ(HostText(device.files() / "Temp" / "data.bin"), "0123");

  h = CreateFileW(TEXT("\\temp\\DATA.bin"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The file has 4 bytes, so one before the end is position 3. The read of 4 bytes that follows
  // gets just the '3' and still succeeds.
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 3u);
  EXPECT_TRUE(ReadFile(h, buf, 4, &n, nullptr));
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(buf[0], '3');
  EXPECT_TRUE(ReadFile(h, buf, 4, &n, nullptr));  // the end: success, nothing read
  EXPECT_EQ(n, 0u);
  SetLastError(0);
  // The reads left the pointer at 4, so moving by -5 would land at -1.
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  LONG high = 0;
  EXPECT_EQ(SetFilePointer(h, 1, &high, FILE_BEGIN), 1u);
  EXPECT_EQ(high, 0);
  // Starts nonzero, so the 0 expected below must have been written by the call.
  DWORD sizeHigh = 7;
  EXPECT_EQ(GetFileSize(h, &sizeHigh), 4u);
  EXPECT_EQ(sizeHigh, 0u);
  SetLastError(0);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(CloseHandle(h));

  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
}

TEST_F(KernelFiles, FoldersAttributesDeleteCopyMove) {
  EXPECT_EQ(GetFileAttributesW(TEXT("\\windows")), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW(TEXT("\\Windows\\none.dll")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The error tells which part is missing: the last component gives ERROR_FILE_NOT_FOUND, a folder
  // on the way to it ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetFileAttributesW(TEXT("\\None\\none.dll")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  EXPECT_TRUE(CreateDirectoryW(TEXT("\\program files\\Selenodia"), nullptr));
  EXPECT_TRUE(fs::is_directory(device.files() / "Program Files" / "Selenodia"));
  EXPECT_FALSE(CreateDirectoryW(TEXT("\\PROGRAM FILES\\SELENODIA"), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // One call makes one level: \a does not exist, so it is not created along with b.
  EXPECT_FALSE(CreateDirectoryW(TEXT("\\a\\b"), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  device.WriteFile("Program Files/Selenodia/Default.skn", "skin");
  EXPECT_EQ(GetFileAttributesW(TEXT("\\PROGRAM FILES\\SELENODIA\\DEFAULT.SKN")),
            static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  // The last argument TRUE forbids replacing an existing target, and a target that differs just in
  // case counts as existing.
  EXPECT_TRUE(CopyFileW(TEXT("\\Program Files\\Selenodia\\default.skn"), TEXT("\\Temp\\Copy.skn"), TRUE));
  EXPECT_EQ(HostText(device.files() / "Temp" / "Copy.skn"), "skin");
  EXPECT_FALSE(CopyFileW(TEXT("\\Program Files\\Selenodia\\default.skn"), TEXT("\\temp\\copy.SKN"), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // Different content makes the replacement visible; otherwise "skin" would be found even if the
  // next copy did nothing.
  device.WriteFile("Temp/Copy.skn", "changed");
  EXPECT_TRUE(CopyFileW(TEXT("\\Program Files\\Selenodia\\default.skn"), TEXT("\\temp\\copy.SKN"), FALSE));
  // Reading back under the first spelling shows that the copy to copy.SKN replaced Copy.skn
  // instead of adding a second file beside it.
  EXPECT_EQ(HostText(device.files() / "Temp" / "Copy.skn"), "skin");
  EXPECT_FALSE(CopyFileW(TEXT("\\Temp\\none"), TEXT("\\Temp\\x"), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_TRUE(MoveFileW(TEXT("\\temp\\copy.skn"), TEXT("\\Temp\\Moved.skn")));
  EXPECT_TRUE(fs::exists(device.files() / "Temp" / "Moved.skn"));

  EXPECT_FALSE(DeleteFileW(TEXT("\\Temp")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(DeleteFileW(TEXT("\\TEMP\\MOVED.SKN")));
  EXPECT_FALSE(DeleteFileW(TEXT("\\Temp\\Moved.skn")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // The folder still holds Default.skn from above, and removal does not delete contents.
  EXPECT_FALSE(RemoveDirectoryW(TEXT("\\Program Files\\Selenodia")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_TRUE(CreateDirectoryW(TEXT("\\Temp\\Empty"), nullptr));
  EXPECT_TRUE(RemoveDirectoryW(TEXT("\\temp\\empty")));
  EXPECT_FALSE(RemoveDirectoryW(TEXT("\\")));
}

TEST_F(KernelFiles, FindMatchesPatternsIgnoringCase) {
  device.WriteFile("Skins/Night.SKN", "n");
  device.WriteFile("Skins/day.skn", "dd");
  device.WriteFile("Skins/readme", "r");
  device.WriteFile("Skins/Sub/x.skn", "x");
  // The names are compared in order, which is byte order: capitals come before small letters, so
  // Night.SKN and Sub precede day.skn. "*.*" also takes names without a dot, such as readme.
  // "*n*t*" needs a t somewhere after an n, which Night.SKN has and day.skn has not. Sub/x.skn is
  // missing from the first row because a search does not enter subfolders.
  struct Case { const WCHAR* pattern; std::vector<WString> names; };
  const Case cases[] = {
      {TEXT("\\skins\\*.skn"), {TEXT("Night.SKN"), TEXT("day.skn")}},
      {TEXT("\\SKINS\\*.*"), {TEXT("Night.SKN"), TEXT("Sub"), TEXT("day.skn"), TEXT("readme")}},
      {TEXT("\\Skins\\?ay.*"), {TEXT("day.skn")}},
      {TEXT("\\Skins\\README"), {TEXT("readme")}},
      {TEXT("\\Skins\\*n*t*"), {TEXT("Night.SKN")}},
  };
  for (const Case& c : cases) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(c.pattern, &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << selenodia::text::Utf8(c.pattern);
    std::vector<WString> names{fd.cFileName};
    if (names.back() == TEXT("day.skn")) {
      EXPECT_EQ(fd.nFileSizeLow, 2u);
    }
    if (names.back() == TEXT("Sub")) {
      EXPECT_EQ(fd.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    }
    while (FindNextFileW(h, &fd)) names.push_back(fd.cFileName);
    // FindNextFileW returns FALSE for the end and for a failure alike; this code marks the normal
    // end.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(names, c.names) << selenodia::text::Utf8(c.pattern);
    EXPECT_TRUE(FindClose(h));
  }
  WIN32_FIND_DATAW fd;
  SetLastError(0);
  // A search without a match yields no handle at all, so there is nothing to close; the error
  // tells an existing folder without matches from a missing folder.
  EXPECT_EQ(FindFirstFileW(TEXT("\\Skins\\*.bmp"), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileW(TEXT("\\NoSkins\\*.skn"), &fd), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}
