// The loader: device libraries by device path, exports by name and
// ordinal, reference counts, entry points, module file names; and the
// .def step that makes the export table.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <windows.h>

#include "selenodia/text.h"
#include "temp_device.h"

namespace fs = std::filesystem;
using WString = std::basic_string<WCHAR>;

namespace {

class KernelModules : public ::testing::Test {
 protected:
  selenodia::test::TempDevice device;
  void Install(const char* built, const std::string& relative) {
    fs::create_directories((device.files() / relative).parent_path());
    fs::copy_file(built, device.files() / relative, fs::copy_options::overwrite_existing);
  }
  void SetUp() override {
    Install(KERNEL_TEST_ATTACH, "Program Files/Test/Attach.dll");
    Install(KERNEL_TEST_REFUSE, "Program Files/Test/Refuse.dll");
    Install(KERNEL_TEST_PLAIN, "Windows/Plain.dll");
    Install(KERNEL_TEST_ARCHIVED, "Windows/Archived.dll");
  }
};

template <typename F>
F Proc(HMODULE m, LPCWSTR name) {
  // Through void (*)(), the generic function type, as device code does.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddressW(m, name)));
}

std::string ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/* A library with only a System V hash table, damaged: it claims every
 * symbol index there is, and each bucket starts a chain that loops on
 * symbol 1. The table lies in the first segment, where offsets are
 * addresses. */
std::string LoopingSysvChains(std::string lib) {
  Elf64_Ehdr h;
  std::memcpy(&h, lib.data(), sizeof h);
  for (uint16_t i = 0; i < h.e_phnum; ++i) {
    Elf64_Phdr p;
    std::memcpy(&p, lib.data() + h.e_phoff + i * sizeof p, sizeof p);
    if (p.p_type != PT_DYNAMIC) continue;
    for (uint64_t at = p.p_offset; at + sizeof(Elf64_Dyn) <= p.p_offset + p.p_filesz; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn d;
      std::memcpy(&d, lib.data() + at, sizeof d);
      if (d.d_tag != DT_HASH) continue;
      uint32_t buckets;
      std::memcpy(&buckets, lib.data() + d.d_un.d_ptr, 4);
      auto put = [&](uint64_t word, uint32_t v) { std::memcpy(lib.data() + d.d_un.d_ptr + word * 4, &v, 4); };
      put(1, UINT32_MAX);
      for (uint32_t b = 0; b < buckets; ++b) put(2 + b, 1);
      put(2 + buckets + 1, 1);
      return lib;
    }
  }
  ADD_FAILURE() << "no DT_HASH";
  return lib;
}

WString FileName(HMODULE m) {
  WCHAR buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(m, buf, MAX_PATH);
  return WString(buf, n);
}

}  // namespace

TEST_F(KernelModules, ExportsByNameAndOrdinal) {
  HMODULE m = LoadLibraryW(TEXT("\\PROGRAM FILES\\test\\attach.DLL"));
  ASSERT_NE(m, nullptr) << GetLastError();
  EXPECT_EQ(Proc<int (*)()>(m, TEXT("Answer"))(), 42);
  EXPECT_EQ(Proc<int (*)()>(m, MAKEINTRESOURCE(240))(), 240);  // ordinal without a name
  EXPECT_EQ(Proc<int (*)()>(m, MAKEINTRESOURCE(7))(), 7);
  EXPECT_EQ(Proc<int (*)()>(m, TEXT("Both"))(), 7);
  EXPECT_EQ(Proc<int (*)()>(m, TEXT("Renamed"))(), 9);
  EXPECT_EQ(GetProcAddress(m, MAKEINTRESOURCE(9)), GetProcAddressW(m, TEXT("Renamed")));

  const WCHAR* missing[] = {TEXT("Unnamed"), TEXT("InternalName"), TEXT("NotExported"), TEXT("answer"),
                            TEXT("DllMain"), MAKEINTRESOURCE(241), MAKEINTRESOURCE(1)};
  for (const WCHAR* name : missing) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddressW(m, name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
  EXPECT_EQ(FileName(m), WString(TEXT("\\PROGRAM FILES\\test\\attach.DLL")));
  EXPECT_TRUE(FreeLibrary(m));
}

TEST_F(KernelModules, OnlyTheModuleRecordIsExported) {
  // Seen from the host's dynamic linker, a device library shows nothing
  // but its module record: not its exports, not its helpers.
  void* dl = dlopen(KERNEL_TEST_ATTACH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(dl, nullptr);
  EXPECT_NE(dlsym(dl, "selenodia_module_info"), nullptr);
  for (const char* hidden : {"Answer", "Unnamed", "NotExported", "DllMain", "InternalName"})
    EXPECT_EQ(dlsym(dl, hidden), nullptr) << hidden;
  dlclose(dl);
}

TEST_F(KernelModules, ReferenceCountsAndEntryPoint) {
  HMODULE a = LoadLibraryW(TEXT("\\Program Files\\Test\\Attach.dll"));
  ASSERT_NE(a, nullptr);
  auto attachCount = Proc<int (*)()>(a, TEXT("AttachCount"));
  EXPECT_EQ(attachCount(), 1);
  EXPECT_EQ(Proc<HANDLE (*)()>(a, TEXT("StoredModule"))(), static_cast<HANDLE>(a));  // DllMain saw the HMODULE

  HMODULE b = LoadLibraryW(TEXT("/program files/TEST/ATTACH.DLL"));  // the same file, spelled differently
  EXPECT_EQ(a, b);
  EXPECT_EQ(attachCount(), 1);
  EXPECT_EQ(FileName(b), WString(TEXT("\\Program Files\\Test\\Attach.dll")));  // the first spelling
  EXPECT_EQ(GetModuleHandleW(TEXT("attach.dll")), a);
  EXPECT_EQ(GetModuleHandleW(TEXT("ATTACH")), a);
  EXPECT_EQ(GetModuleHandleW(TEXT("\\program files\\test\\attach.dll")), a);

  int detaches = 0;
  Proc<void (*)(int*)>(a, TEXT("WatchDetach"))(&detaches);
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(detaches, 0);  // one reference left
  EXPECT_EQ(attachCount(), 1);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(detaches, 1);
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(a));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetModuleHandleW(TEXT("attach.dll")), nullptr);
  EXPECT_EQ(GetModuleFileNameW(a, nullptr, 0), 0u);

  // Loaded again after the last free: a fresh attach.
  HMODULE c = LoadLibraryW(TEXT("\\Program Files\\Test\\Attach.dll"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Proc<int (*)()>(c, TEXT("AttachCount"))(), 1);
  FreeLibrary(c);
}

TEST_F(KernelModules, EntryPointThatRefusesAndLibraryWithout) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(TEXT("\\Program Files\\Test\\Refuse.dll")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(GetModuleHandleW(TEXT("Refuse.dll")), nullptr);

  HMODULE p = LoadLibraryW(TEXT("\\Windows\\Plain.dll"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Proc<int (*)()>(p, TEXT("Plain"))(), 3);
  FreeLibrary(p);
}

TEST_F(KernelModules, DetachAtProcessExitBeforeStaticObjectsGo) {
  EXPECT_EXIT(
      {
        LoadLibraryW(TEXT("\\Program Files\\Test\\Attach.dll"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream note(device.files() / "Temp" / "detach.txt");
  std::string text;
  note >> text;
  EXPECT_EQ(text, "alive");
}

// A Today screen loads and frees its items again at every reload: what the
// loader keeps for a library (its part in the exit's detach order) goes
// with the library, however often it comes back.
TEST_F(KernelModules, LoadingAgainAndAgainKeepsNothingBehind) {
  auto cycle = [] {
    HMODULE m = LoadLibraryW(TEXT("\\Program Files\\Test\\Attach.dll"));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(FreeLibrary(m));
  };
  for (int i = 0; i < 20; ++i) cycle();  // what dlopen keeps for good
  const struct mallinfo2 before = mallinfo2();
  for (int i = 0; i < 1000; ++i) cycle();
  const struct mallinfo2 after = mallinfo2();
  // 1000 loads kept one exit handler and one record each (over 40 KB).
  EXPECT_LT(static_cast<long>(after.uordblks + after.hblkhd) - static_cast<long>(before.uordblks + before.hblkhd),
            2048);
}

// Freed and loaded again before the process ends: detached once at the
// exit, still before its static objects go.
TEST_F(KernelModules, DetachAtExitAfterTheLibraryCameBack) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < 3; ++i) FreeLibrary(LoadLibraryW(TEXT("\\Program Files\\Test\\Attach.dll")));
        LoadLibraryW(TEXT("\\Program Files\\Test\\Attach.dll"));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  std::ifstream note(device.files() / "Temp" / "detach.txt");
  std::string text;
  note >> text;
  EXPECT_EQ(text, "alive");
}

TEST_F(KernelModules, EntryPointFromAStaticLibrary) {
  // DllMain sits in an archive member that nothing references; the build
  // links the library's static libraries whole, so it is still called.
  HMODULE m = LoadLibraryW(TEXT("Archived.dll"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Proc<int (*)()>(m, MAKEINTRESOURCE(1))(), 1);
  FreeLibrary(m);
}

TEST_F(KernelModules, BareNamesAreLookedUpInWindowsOnly) {
  HMODULE p = LoadLibraryW(TEXT("plain.dll"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(FileName(p), WString(TEXT("\\Windows\\plain.dll")));
  EXPECT_EQ(LoadLibraryW(TEXT("PLAIN")), p);  // ".dll" added
  FreeLibrary(p);
  FreeLibrary(p);

  struct Case { const WCHAR* name; DWORD error; };
  const Case cases[] = {
      {TEXT("Attach.dll"), ERROR_MOD_NOT_FOUND},  // exists, but not in \Windows
      {TEXT("\\Windows\\None.dll"), ERROR_MOD_NOT_FOUND},
      {TEXT("\\Windows"), ERROR_MOD_NOT_FOUND},
      {TEXT("\\..\\..\\lib\\libc.so.6"), ERROR_ACCESS_DENIED},
      {TEXT(""), ERROR_INVALID_PARAMETER},
  };
  fs::current_path(device.files() / "Program Files" / "Test");  // never the current folder
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(c.name), nullptr) << selenodia::text::Utf8(c.name);
    EXPECT_EQ(GetLastError(), c.error) << selenodia::text::Utf8(c.name);
  }
  device.WriteFile("Windows/Text.dll", "not a library");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(TEXT("Text.dll")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST_F(KernelModules, NothingButADeviceLibraryOfThisPlatformRuns) {
  // The host object's constructor leaves the marker when anything runs it.
  const fs::path marker = device.folder() / "marker";
  setenv("KERNEL_TEST_MARKER", marker.c_str(), 1);
  const std::string attach = ReadBytes(KERNEL_TEST_ATTACH);
  auto patched = [&](size_t at, std::string_view bytes) { return std::string(attach).replace(at, bytes.size(), bytes); };
  std::string unnamed = attach;  // the record's name changed wherever it stands
  for (size_t at; (at = unnamed.find("selenodia_module_info")) != std::string::npos;) unnamed[at + 20] = '0';
  struct Case { const char* what; std::string bytes; };
  const Case cases[] = {
      {"a host shared object with a constructor", ReadBytes(KERNEL_TEST_HOST)},
      {"text", "not a library"},
      {"an ELF header alone", attach.substr(0, 64)},
      {"a device library cut after its first page", attach.substr(0, 4096)},
      {"32-bit", patched(4, "\x01")},
      {"big-endian", patched(5, "\x02")},
      {"an executable", patched(16, std::string("\x02\x00", 2))},
      {"another machine", patched(18, std::string("\x03\x00", 2))},
      {"a library without the module record", unnamed},
      {"a symbol hash table larger than the file, its chains looping", LoopingSysvChains(ReadBytes(KERNEL_TEST_PLAIN_SYSV))},
  };
  for (const Case& c : cases) {
    device.WriteFile("Windows/Foreign.dll", c.bytes);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(TEXT("\\Windows\\Foreign.dll")), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << c.what;
    EXPECT_FALSE(fs::exists(marker)) << c.what;
  }
  void* dl = dlopen(KERNEL_TEST_HOST, RTLD_NOW | RTLD_LOCAL);  // the marker would have shown it
  ASSERT_NE(dl, nullptr);
  EXPECT_TRUE(fs::exists(marker));
  dlclose(dl);
  unsetenv("KERNEL_TEST_MARKER");

  // The record is found through either of the dynamic linker's hash tables.
  Install(KERNEL_TEST_PLAIN_SYSV, "Windows/PlainSysv.dll");
  HMODULE p = LoadLibraryW(TEXT("PlainSysv.dll"));
  ASSERT_NE(p, nullptr) << GetLastError();
  EXPECT_EQ(Proc<int (*)()>(p, TEXT("Plain"))(), 3);
  FreeLibrary(p);
}

TEST_F(KernelModules, FileNamesAndTheProgram) {
  HMODULE self = GetModuleHandleW(nullptr);
  EXPECT_NE(self, nullptr);
  WString name = FileName(nullptr);
  EXPECT_EQ(name, FileName(self));
  EXPECT_EQ(name, WString(TEXT("\\Windows\\kernel_tests.exe")));

  HMODULE m = LoadLibraryW(TEXT("\\Program Files\\Test\\Attach.dll"));
  ASSERT_NE(m, nullptr);
  WCHAR buf[64];
  for (WCHAR& w : buf) w = u'#';
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(m, buf, 10), 10u);  // cut and terminated
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(WString(buf), WString(TEXT("\\Program ")));
  EXPECT_EQ(buf[10], u'#');
  const WString full = TEXT("\\Program Files\\Test\\Attach.dll");
  EXPECT_EQ(GetModuleFileNameW(m, buf, static_cast<DWORD>(full.size())), full.size());  // no room for the terminator
  EXPECT_EQ(GetModuleFileNameW(m, buf, static_cast<DWORD>(full.size() + 1)), full.size());
  EXPECT_EQ(WString(buf), full);
  FreeLibrary(m);
}

TEST(KernelDefTool, RejectsBadDefinitions) {
  fs::path dir = fs::temp_directory_path() / ("deftool-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const char* bad[] = {
      "EXPORTS\n  A @1\n  B @1\n",        // duplicate ordinal
      "EXPORTS\n  A\n  A @2\n",           // duplicate name
      "EXPORTS\n  A @0\n",                // ordinal out of range
      "EXPORTS\n  A @70000\n",
      "EXPORTS\n  A NONAME\n",            // NONAME needs an ordinal
      "EXPORTS\n  A @1 SOMETIMES\n",      // unknown attribute
      "EXPORTS\n  1A\n",                  // not a symbol name
      "FROBNICATE\n",                     // unknown statement
  };
  for (const char* text : bad) {
    std::ofstream(dir / "bad.def") << text;
    std::string cmd = std::string(KERNEL_TEST_DEFTOOL) + " " + (dir / "bad.def").string() + " " +
                      (dir / "x.cpp").string() + " " + (dir / "x.map").string() + " 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0) << text;
  }
  std::ofstream(dir / "good.def") << "LIBRARY Good ; comment\nEXPORTS\n  A @ 1 NONAME\n  B=C @2 PRIVATE\n  D DATA\n";
  std::string cmd = std::string(KERNEL_TEST_DEFTOOL) + " " + (dir / "good.def").string() + " " +
                    (dir / "x.cpp").string() + " " + (dir / "x.map").string();
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  fs::remove_all(dir);
}
