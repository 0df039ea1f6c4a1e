// Version blocks: the size and bytes of a library's VERSIONINFO read from
// its file, and VerQueryValueW's paths, lengths and failures, on the
// loader test library (tests/modules/attach.rc) and one without a block.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_device.h"

namespace fs = std::filesystem;

namespace {

class KernelVersion : public ::testing::Test {
 protected:
  selenodia::test::TempDevice device;
  void SetUp() override {
    fs::create_directories(device.files() / "Program Files" / "Test");
    fs::copy_file(KERNEL_TEST_ATTACH, device.files() / "Program Files" / "Test" / "Attach.dll");
    fs::copy_file(KERNEL_TEST_PLAIN, device.files() / "Program Files" / "Test" / "Plain.dll");
  }
  std::vector<uint8_t> Block(const char16_t* path) {
    DWORD handle = 99;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size);
    if (size) {
      EXPECT_TRUE(GetFileVersionInfoW(path, handle, size, block.data()));
    }
    return block;
  }
};

std::u16string StringAt(const std::vector<uint8_t>& block, const char16_t* path, UINT* length = nullptr) {
  void* p = nullptr;
  UINT n = 0;
  if (!VerQueryValueW(block.data(), path, &p, &n)) return u"<missing>";
  if (length) *length = n;
  return n ? std::u16string(static_cast<const char16_t*>(p)) : std::u16string();
}

TEST_F(KernelVersion, TheFixedInfoTranslationAndStringsOfALibrary) {
  std::vector<uint8_t> block = Block(u"\\Program Files\\Test\\Attach.dll");
  ASSERT_GT(block.size(), sizeof(VS_FIXEDFILEINFO));
  void* p = nullptr;
  UINT n = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &p, &n));
  ASSERT_EQ(n, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, p, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010002u) << "FILEVERSION 1,2,3,4";
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00010002u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);
  EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS_WINCE));
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DLL));

  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &n));
  ASSERT_EQ(n, 4u) << "bytes: one language and code page pair";
  WORD pair[2];
  std::memcpy(pair, p, sizeof pair);
  EXPECT_EQ(pair[0], 0x0411);
  EXPECT_EQ(pair[1], 1200);

  struct Case {
    const char16_t* path;
    const char16_t* want;
    UINT length;  // characters with the terminator
  } cases[] = {
      {u"\\StringFileInfo\\041104b0\\FileVersion", u"1.2.3.4", 8},
      {u"\\StringFileInfo\\041104b0\\FileDescription", u"テスト", 4},
      {u"\\stringfileinfo\\041104B0\\fileversion", u"1.2.3.4", 8},  // names ignore case
      {u"StringFileInfo\\041104b0\\FileVersion", u"1.2.3.4", 8},     // the leading backslash may go
      {u"\\StringFileInfo\\041104b0\\ProductName", u"<missing>", 0},
      {u"\\StringFileInfo\\040904b0\\FileVersion", u"<missing>", 0},
      {u"\\NoSuchBlock", u"<missing>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
    UINT length = 0;
    EXPECT_EQ(StringAt(block, c.path, &length), c.want);
    EXPECT_EQ(length, c.length);
  }
  EXPECT_FALSE(VerQueryValueW(nullptr, u"\\", &p, &n));
  EXPECT_EQ(n, 0u);
}

TEST_F(KernelVersion, FilesWithoutABlockOrMissingAnswerNothing) {
  SetLastError(0);
  DWORD handle = 5;
  EXPECT_EQ(GetFileVersionInfoSizeW(u"\\Program Files\\Test\\Plain.dll", &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(handle, 0u);
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeW(u"\\Program Files\\Test\\Missing.dll", &handle), 0u);
  EXPECT_NE(GetLastError(), 0u);
  uint8_t buffer[16];
  EXPECT_FALSE(GetFileVersionInfoW(u"\\Program Files\\Test\\Plain.dll", 0, sizeof buffer, buffer));
  // A shorter buffer takes the block's start.
  std::vector<uint8_t> whole = Block(u"\\Program Files\\Test\\Attach.dll");
  ASSERT_TRUE(GetFileVersionInfoW(u"\\Program Files\\Test\\Attach.dll", 0, sizeof buffer, buffer));
  EXPECT_EQ(std::memcmp(buffer, whole.data(), sizeof buffer), 0);
  EXPECT_FALSE(GetFileVersionInfoW(u"\\Program Files\\Test\\Attach.dll", 0, 0, buffer));
  // A damaged block (a child longer than its parent) finds nothing in it.
  std::vector<uint8_t> damaged = whole;
  damaged[0] = 8;  // the root claims 8 bytes
  damaged[1] = 0;
  void* p;
  UINT n;
  EXPECT_FALSE(VerQueryValueW(damaged.data(), u"\\StringFileInfo\\041104b0\\FileVersion", &p, &n));
}

// Attach.dll with its version block changed in place: `change` gets the
// file and the offset of the block in it.
template <typename Change>
std::vector<uint8_t> DamagedBlock(selenodia::test::TempDevice& device, Change change) {
  std::ifstream in(KERNEL_TEST_ATTACH, std::ios::binary);
  std::string elf((std::istreambuf_iterator<char>(in)), {});
  const std::string key("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0\0", 32);
  size_t at = elf.find(key);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return {};
  change(elf, at - 6);
  device.WriteFile("Program Files/Test/Damaged.dll", elf);
  DWORD handle;
  std::vector<uint8_t> block(GetFileVersionInfoSizeW(u"\\Program Files\\Test\\Damaged.dll", &handle));
  if (!block.empty()) {
    EXPECT_TRUE(GetFileVersionInfoW(u"\\Program Files\\Test\\Damaged.dll", 0, DWORD(block.size()), block.data()));
  }
  return block;
}

// The node of `name` in the version block at `block` of `file`.
size_t NodeOf(const std::string& file, size_t block, const char16_t* name) {
  std::string key;
  for (const char16_t* p = name; *p; ++p) key += {static_cast<char>(*p), static_cast<char>(*p >> 8)};
  key.append(2, '\0');
  size_t at = file.find(key, block);
  EXPECT_NE(at, std::string::npos);
  return at - 6;
}

void SetWord(std::string& file, size_t at, uint16_t v) {
  file[at] = static_cast<char>(v & 0xFF);
  file[at + 1] = static_cast<char>(v >> 8);
}

TEST_F(KernelVersion, ValuesAnsweredStayInsideTheirNodes) {
  const char16_t* kFileVersion = u"\\StringFileInfo\\041104b0\\FileVersion";
  void* p;
  UINT n;
  // A string whose stored length runs past its node is answered as far
  // as the node holds it ("1.2.3.4" and its terminator fill the node).
  std::vector<uint8_t> block = DamagedBlock(device, [](std::string& f, size_t b) {
    SetWord(f, NodeOf(f, b, u"FileVersion") + 2, 200);
  });
  ASSERT_FALSE(block.empty());
  ASSERT_TRUE(VerQueryValueW(block.data(), kFileVersion, &p, &n));
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(p)), u"1.2.3.4");
  // One whose length stops short of its terminator is not a string.
  block = DamagedBlock(device, [](std::string& f, size_t b) { SetWord(f, NodeOf(f, b, u"FileVersion") + 2, 7); });
  SetLastError(0);
  EXPECT_FALSE(VerQueryValueW(block.data(), kFileVersion, &p, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  // A binary value's length is cut to its node too.
  block = DamagedBlock(device, [](std::string& f, size_t b) { SetWord(f, NodeOf(f, b, u"Translation") + 2, 400); });
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &n));
  EXPECT_EQ(n, 4u);
}

TEST_F(KernelVersion, TheRootAnswersOnlyAFixedInfoWithItsSignature) {
  void* p;
  UINT n;
  std::vector<uint8_t> block = DamagedBlock(device, [](std::string& f, size_t b) { f[b + 40] ^= 1; });
  ASSERT_FALSE(block.empty());
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\", &p, &n)) << "a signature off by one bit";
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041104b0\\FileVersion", &p, &n));
  // A root value shorter than a VS_FIXEDFILEINFO is none.
  block = DamagedBlock(device, [](std::string& f, size_t b) { SetWord(f, b + 2, 20); });
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\", &p, &n));
}

TEST_F(KernelVersion, ARootLongerThanItsBlockIsNoBlock) {
  // VerQueryValueW bounds its walk by the root's length alone.
  std::vector<uint8_t> block = DamagedBlock(device, [](std::string& f, size_t b) {
    SetWord(f, b, static_cast<uint16_t>((static_cast<uint8_t>(f[b]) | static_cast<uint8_t>(f[b + 1]) << 8) + 4));
  });
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  uint8_t buffer[64];
  EXPECT_FALSE(GetFileVersionInfoW(u"\\Program Files\\Test\\Damaged.dll", 0, sizeof buffer, buffer));
}

}  // namespace

