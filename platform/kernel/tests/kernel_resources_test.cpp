// Resources: the compiler's binary layouts (string blocks, menu template,
// DLGTEMPLATE / DLGTEMPLATEEX, VS_VERSIONINFO), LoadStringW's truncation
// and return rules, the choice among language blocks, and the compiler's
// errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <functional>
#include <map>
#include <vector>
#include <windows.h>

#include "kernel/kernel.h"
#include "selenodia/device.h"
#include "temp_device.h"

namespace fs = std::filesystem;
using WString = std::basic_string<WCHAR>;

namespace {

// Reads a resource as the platform's parsers do: little-endian fields,
// strings terminated, DWORD alignment from the start of the resource.
struct Reader {
  // Borrowed, not owned: a Reader frees nothing and is of use only while the bytes it points to
  // stay valid.
  const uint8_t* base;
  size_t size;
  // Byte offset from base. The tests also set it directly, to skip fields they do not compare or
  // to jump to a node.
  size_t at = 0;
  // Low byte first: the bytes 34 12 give 0x1234. Every other read goes through here, so this
  // bounds check covers them too.
  uint16_t Word() {
    EXPECT_LE(at + 2, size);
    uint16_t v = static_cast<uint16_t>(base[at] | (base[at + 1] << 8));
    at += 2;
    return v;
  }
  // The low half is read in a statement of its own because C++ does not fix the order of two calls
  // inside one expression, and each call moves the position.
  uint32_t Dword() {
    uint32_t lo = Word();
    return lo | (static_cast<uint32_t>(Word()) << 16);
  }
  // Consumes the terminator without storing it, so an empty string still moves the position by two
  // bytes. The size test ends the loop on data that has no terminator.
  WString Text() {
    WString s;
    for (WCHAR c; (c = Word()) != 0 && at < size;) s += c;
    return s;
  }
  // Rounds the offset, not the address, up to a multiple of four: 5 becomes 8, and 8 stays 8.
  void Align() { at = (at + 3) & ~size_t(3); }
};

// Gives each test a device of its own with Attach.dll loaded and Plain.dll only copied beside it.
// TearDown runs before the members are destroyed, so the library is freed while the device object
// still exists.
class KernelResources : public ::testing::Test {
 protected:
  selenodia::test::TempDevice device;
  HMODULE module = nullptr;
  void SetUp() override {
    // copy_file does not create missing folders, so this comes before the copies.
    fs::create_directories(device.files() / "Windows");
    fs::copy_file(KERNEL_TEST_ATTACH, device.files() / "Windows" / "Attach.dll");
    fs::copy_file(KERNEL_TEST_PLAIN, device.files() / "Windows" / "Plain.dll");
    module = LoadLibraryW(TEXT("Attach.dll"));
    // A fatal failure here makes googletest skip the test body, so the tests can use the module
    // without checking it again.
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override { FreeLibrary(module); }
  // Uses EXPECT because the ASSERT macros work only in functions that return void. The Reader
  // looks at the resource in place, so it must not outlive the module.
  Reader Resource(LPCWSTR type, LPCWSTR name) {
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_TRUE(selenodia::kernel::FindResourceData(module, type, name, &data, &size));
    return Reader{static_cast<const uint8_t*>(data), size};
  }
};

}  // namespace

// The result counts the characters copied, without the terminator, and is at most size - 1.
// "short" has five characters: size 6 takes it whole, while size 5 leaves "shor" and returns 4.
TEST_F(KernelResources, LoadStringCopiesAndTruncates) {
  const WString question = TEXT("\u300C%s\u300D\u3092\u5B9F\u884C\u3057\u307E\u3059\u304B?");
  struct Case { UINT id; int size; WString expect; int result; };
  const Case cases[] = {
      {137, 256, question, static_cast<int>(question.size())},
      {137, 4, question.substr(0, 3), 3},  // size - 1 characters and the terminator
      {137, 1, WString(), 0},
      {101, 6, TEXT("short"), 5},          // exactly fits
      {101, 5, TEXT("shor"), 4},
      {17, 64, TEXT("second \"block\""), 14},
      {138, 64, TEXT("tab\there"), 8},
      {0, 64, TEXT("zero"), 4},
  };
  for (const Case& c : cases) {
    // Larger than the largest size in the table (256), so that buf[c.size] is still inside the
    // array.
    WCHAR buf[300];
    for (WCHAR& w : buf) w = u'#';
    EXPECT_EQ(LoadStringW(module, c.id, buf, c.size), c.result) << c.id << " " << c.size;
    EXPECT_EQ(WString(buf), c.expect) << c.id << " " << c.size;
    // A size of 5 allows indexes 0 to 4, so index 5 must still hold the mark set before the call.
    EXPECT_EQ(buf[c.size], u'#') << "wrote past the buffer";
  }
}

// An empty string and a missing one get the same answer: 0, a terminated empty buffer and the same
// error. A caller cannot tell them apart.
TEST_F(KernelResources, LoadStringMissingEmptyAndPointerForm) {
  WCHAR buf[16] = {u'#'};
  // With sixteen ids to a block, 139 and 5 fall in blocks 9 and 1, which exist because of 137 and
  // 0, while 999 would need block 63. 70000 does not fit in the 16 bits of a resource id.
  for (UINT id : {140u, 139u, 5u, 999u, 70000u}) {  // empty, unset in a block, no block, out of range
    // Marked again in each round, so that a zero afterwards proves that this call wrote the
    // terminator.
    buf[0] = u'#';
    SetLastError(0);
    EXPECT_EQ(LoadStringW(module, id, buf, 16), 0) << id;
    EXPECT_EQ(buf[0], 0) << id;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << id;
  }
  // Size 0: a read-only pointer to the string in the module, unterminated.
  const WCHAR* text = nullptr;
  // In this form the buffer argument is really the address of a pointer, which the call fills in.
  // The returned length is the only way to know where the string ends.
  EXPECT_EQ(LoadStringW(module, 101, reinterpret_cast<LPWSTR>(&text), 0), 5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(WString(text, 5), WString(TEXT("short")));
  EXPECT_EQ(LoadStringW(module, 101, reinterpret_cast<LPWSTR>(&text), 0),
            LoadStringW(module, 101, buf, 16));
  // No buffer: the string itself, terminated, as the int device code casts
  // to LPCWSTR; the same string each time. A missing one is 0.
  const int answered = LoadStringW(module, 101, nullptr, 0);
  // The int is widened with its sign to pointer size, so the pointer comes back whole only if the
  // string's address fits in a signed 32-bit value. Storage for these strings has to keep to that
  // range.
  const auto* itself = reinterpret_cast<LPCWSTR>(static_cast<intptr_t>(answered));
  ASSERT_NE(itself, nullptr);
  EXPECT_EQ(WString(itself), WString(TEXT("short")));
  EXPECT_EQ(LoadStringW(module, 101, nullptr, 0), answered);
  const int other = LoadStringW(module, 17, nullptr, 0);
  EXPECT_NE(other, answered);
  EXPECT_EQ(WString(reinterpret_cast<LPCWSTR>(static_cast<intptr_t>(other))), WString(TEXT("second \"block\"")));
  SetLastError(0);
  EXPECT_EQ(LoadStringW(module, 4000, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  SetLastError(0);
  // A null buffer is accepted only together with size 0; with any other size it is an error and
  // not a request for the pointer.
  EXPECT_EQ(LoadStringW(module, 101, nullptr, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  HMODULE plain = LoadLibraryW(TEXT("Plain.dll"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(LoadStringW(plain, 137, buf, 16), 0);  // a library without resources
  FreeLibrary(plain);
  EXPECT_EQ(LoadStringW(nullptr, 137, buf, 16), 0);  // the program has none
}

// A string's block is id / 16 + 1 and its place there id % 16, so 137 is at place 9 of block 9.
// The strings carry a count and no terminator, which is why Text() is not used here.
TEST_F(KernelResources, StringBlockLayout) {
  // Block 9 holds 128..143: sixteen counted strings.
  Reader r = Resource(RT_STRING, MAKEINTRESOURCE(137 / 16 + 1));
  std::vector<WString> strings;
  while (r.at < r.size) {
    uint16_t n = r.Word();
    WString s;
    for (uint16_t i = 0; i < n; ++i) s += r.Word();
    strings.push_back(s);
  }
  // Unused ids still take a zero count. Without these, the place of a string would no longer tell
  // its id.
  ASSERT_EQ(strings.size(), 16u);
  EXPECT_EQ(strings[137 - 128].size(), 12u);
  EXPECT_EQ(strings[138 - 128], WString(TEXT("tab\there")));
  // These are ids 128, 136, 140 and 143. In the block, a string declared empty looks just like one
  // never declared.
  for (int i : {0, 8, 12, 15}) EXPECT_TRUE(strings[i].empty()) << i;
  // The handle calls must lead to the same bytes as FindResourceData: equal size and equal
  // address, so no copy is made.
  HRSRC info = FindResourceW(module, MAKEINTRESOURCE(9), RT_STRING);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(SizeofResource(module, info), r.size);
  EXPECT_EQ(LockResource(LoadResource(module, info)), static_cast<const void*>(r.base));
}

// The fields are read strictly in order, so one field too many or too few shifts all that follow.
// MF_END marks the last item of each level, and no count is stored.
TEST_F(KernelResources, MenuTemplate) {
  Reader r = Resource(RT_MENU, MAKEINTRESOURCE(135));
  EXPECT_EQ(r.Word(), 0);  // version
  EXPECT_EQ(r.Word(), 0);  // header size
  // A popup has no id word: its text follows the flags at once, whereas an ordinary item has its
  // id in between.
  EXPECT_EQ(r.Word(), 0x0010 | 0x0080);  // MF_POPUP | MF_END: the only top item
  EXPECT_EQ(r.Text(), WString(TEXT("\u30E1\u30CB\u30E5\u30FC")));
  EXPECT_EQ(r.Word(), 0x0008);  // MF_CHECKED
  EXPECT_EQ(r.Word(), 40001);
  EXPECT_EQ(r.Text(), WString(TEXT("\u5207\u308A\u66FF\u3048(&S)")));
  EXPECT_EQ(r.Word(), 0);  // separator
  EXPECT_EQ(r.Word(), 0);
  EXPECT_EQ(r.Text(), WString());
  EXPECT_EQ(r.Word(), 0x0001 | 0x0080);  // MF_GRAYED | MF_END
  EXPECT_EQ(r.Word(), 40002);
  EXPECT_EQ(r.Text(), WString(TEXT("Options\tCtrl+O")));
  // The template ends with the last text, without padding.
  EXPECT_EQ(r.at, r.size);
}

// Covers both template forms. They differ in field order, in the width of the control id and in
// what is stored about the font.
TEST_F(KernelResources, DialogTemplate) {
  const uint32_t childVisible = 0x40000000 | 0x10000000, tabStop = 0x00010000;
  Reader r = Resource(RT_DIALOG, MAKEINTRESOURCE(500));
  EXPECT_EQ(r.Dword(), 0x80000000u | 0x00C00000u | 0x80u | 0x40u);  // WS_POPUP|WS_CAPTION|DS_MODALFRAME|DS_SETFONT
  EXPECT_EQ(r.Dword(), 0u);
  EXPECT_EQ(r.Word(), 6);  // items
  for (int v : {0, 0, 160, 100}) EXPECT_EQ(r.Word(), v);
  EXPECT_EQ(r.Word(), 0);  // no menu
  EXPECT_EQ(r.Word(), 0);  // default class
  EXPECT_EQ(r.Text(), WString(TEXT("\u8A2D\u5B9A")));
  // Point size and face name are present only because the style has DS_SETFONT; otherwise the
  // items would follow the title.
  EXPECT_EQ(r.Word(), 9);
  EXPECT_EQ(r.Text(), WString(TEXT("MS UI Gothic")));

  // A control's class is either an atom or a name. Where className is set, atom is unused and
  // stays 0. The id 0xFFFF is -1 cut to 16 bits.
  struct Item { uint32_t style; uint16_t id; uint16_t atom; const char16_t* className; WString text; };
  const Item items[] = {
      {childVisible | 0x00020000, 0xFFFF, 0x82, nullptr, TEXT("\u7DEF\u5EA6:")},  // LTEXT: SS_LEFT | WS_GROUP
      {childVisible | tabStop | 0x80, 1001, 0x81, nullptr, TEXT("")},          // NOT WS_BORDER took it away
      {childVisible | tabStop | 0x3, 1002, 0x80, nullptr, TEXT("\u8868\u793A")},
      {childVisible | tabStop | 0x3 | 0x00200000, 1003, 0x85, nullptr, TEXT("")},
      {childVisible | tabStop | 0x1, 1004, 0, u"msctls_trackbar32", TEXT("")},
      {childVisible | tabStop | 0x1, 1, 0x80, nullptr, TEXT("OK")},
  };
  for (const Item& item : items) {
    // Each item starts on a DWORD boundary, and the texts before it have varying lengths, so the
    // padding differs from item to item.
    r.Align();
    EXPECT_EQ(r.Dword(), item.style) << item.id;
    EXPECT_EQ(r.Dword(), 0u);
    r.at += 8;  // x, y, cx, cy
    EXPECT_EQ(r.Word(), item.id);
    if (item.className) {
      EXPECT_EQ(r.Text(), WString(item.className));
    } else {
      // This word announces that an atom follows in place of a class name.
      EXPECT_EQ(r.Word(), 0xFFFF);
      EXPECT_EQ(r.Word(), item.atom);
    }
    EXPECT_EQ(r.Text(), item.text);
    EXPECT_EQ(r.Word(), 0);  // creation data
  }
  // No alignment after the last item: the resource's size does not include padding there.
  EXPECT_EQ(r.at, r.size);

  Reader ex = Resource(RT_DIALOG, MAKEINTRESOURCE(201));
  // The extended form opens with a version and 0xFFFF where the older form has its style, which is
  // how a parser tells the two apart. Help id and extended style then come before the style.
  EXPECT_EQ(ex.Word(), 1);
  EXPECT_EQ(ex.Word(), 0xFFFF);
  EXPECT_EQ(ex.Dword(), 0u);  // help id
  EXPECT_EQ(ex.Dword(), 0u);  // extended style
  EXPECT_EQ(ex.Dword(), 0x80000000u | 0x00800000u | 0x00080000u | 0x00C00000u | 0x40u);
  EXPECT_EQ(ex.Word(), 1);
  for (int v : {1, 2, 100, 50}) EXPECT_EQ(ex.Word(), v);
  EXPECT_EQ(ex.Word(), 0);
  EXPECT_EQ(ex.Word(), 0);
  EXPECT_EQ(ex.Text(), WString(TEXT("Ex")));
  EXPECT_EQ(ex.Word(), 8);
  EXPECT_EQ(ex.Word(), 400);
  EXPECT_EQ(ex.Word(), 0x8000);  // italic 0, charset 0x80
  EXPECT_EQ(ex.Text(), WString(TEXT("Tahoma")));
  ex.Align();
  EXPECT_EQ(ex.Dword(), 0u);
  EXPECT_EQ(ex.Dword(), 0u);
  // Items keep the header's order: help id, extended style, then style, so two zero DWORDs precede
  // this one.
  EXPECT_EQ(ex.Dword(), childVisible | 0x00020000 | 0x2);  // RTEXT
  for (int v : {1, 2, 3, 4}) EXPECT_EQ(ex.Word(), v);
  EXPECT_EQ(ex.Dword(), 5u);  // DWORD id in the extended form
}

TEST_F(KernelResources, VersionInfo) {
  Reader r = Resource(RT_VERSION, MAKEINTRESOURCE(1));
  // Walks the tree, checking each node's length, and collects the values.
  std::map<WString, WString> strings;
  std::vector<uint16_t> translation;
  // A std::function, because the lambda calls itself. Each call handles the siblings between start
  // and end; an empty path means the root.
  std::function<void(size_t, size_t, WString)> walk = [&](size_t start, size_t end, WString path) {
    while (start < end) {
      // The Reader is shared with the recursive calls, which leave its position elsewhere, so each
      // node sets it anew.
      r.at = start;
      // The declarators are evaluated from left to right, so the three words are read in their
      // stored order.
      uint16_t length = r.Word(), valueLength = r.Word(), type = r.Word();
      // The length includes these three words, so it is at least 6. A zero length would leave
      // start where it is and the loop would never end; a failed ASSERT leaves this call of walk.
      ASSERT_GE(length, 6);
      ASSERT_LE(start + length, end);
      WString key = r.Text();
      r.Align();
      if (path.empty()) {
        EXPECT_EQ(key, WString(TEXT("VS_VERSION_INFO")));
        EXPECT_EQ(valueLength, 52);
        EXPECT_EQ(r.Dword(), 0xFEEF04BDu);
        r.Dword();
        // Two 16-bit parts to a DWORD: 1.2 gives 0x00010002 and 3.4 gives 0x00030004, the same
        // version as the FileVersion string.
        EXPECT_EQ(r.Dword(), 0x00010002u);
        EXPECT_EQ(r.Dword(), 0x00030004u);
        EXPECT_EQ(r.Dword(), 0x00010002u);
        EXPECT_EQ(r.Dword(), 0x00000000u);
        // Six DWORDs, 24 bytes, have been read of the 52-byte value; this skips the other 28.
        r.at += 52 - 24;
      } else if (type == 1 && valueLength) {
        WString value = r.Text();
        EXPECT_EQ(value.size() + 1, valueLength);
        strings[key] = value;
      } else if (type == 0) {
        // For binary values the length is in bytes, so the four bytes of the translation give two
        // words.
        for (int i = 0; i < valueLength / 2; ++i) translation.push_back(r.Word());
      }
      r.Align();
      // Whatever is left within the node's length after its value is its children.
      if (r.at < start + length) walk(r.at, start + length, path + TEXT("\\") + key);
      // The length leaves out the padding before the next sibling: a node of 30 bytes at offset 0
      // is followed by one at 32.
      start = (start + length + 3) & ~size_t(3);
    }
  };
  walk(0, r.size, WString());
  EXPECT_EQ(strings[TEXT("FileVersion")], WString(TEXT("1.2.3.4")));
  EXPECT_EQ(strings[TEXT("FileDescription")], WString(TEXT("\u30C6\u30B9\u30C8")));
  EXPECT_EQ(translation, (std::vector<uint16_t>{0x411, 1200}));
}

TEST_F(KernelResources, DataFileLoadRunsNoCode) {
  HMODULE data = LoadLibraryExW(TEXT("\\windows\\ATTACH.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_NE(data, module);  // a module of its own
  WCHAR buf[16];
  EXPECT_EQ(LoadStringW(data, 101, buf, 16), 5);
  EXPECT_EQ(WString(buf), WString(TEXT("short")));
  const void* bytes = nullptr;
  size_t size = 0;
  ASSERT_TRUE(selenodia::kernel::FindResourceData(data, RT_VERSION, MAKEINTRESOURCE(1), &bytes, &size));
  Reader loaded = Resource(RT_VERSION, MAKEINTRESOURCE(1));
  ASSERT_EQ(size, loaded.size);
  EXPECT_EQ(std::memcmp(bytes, loaded.base, size), 0);  // the same block as in the loaded library
  SetLastError(0);
  // The library exports this name, yet a module opened as data offers no procedures.
  EXPECT_EQ(GetProcAddressW(data, TEXT("Answer")), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  WCHAR name[MAX_PATH];
  GetModuleFileNameW(data, name, MAX_PATH);
  EXPECT_EQ(WString(name), WString(TEXT("\\windows\\ATTACH.dll")));
  EXPECT_TRUE(FreeLibrary(data));

  // Plain.dll was never loaded: reading it as data must not map it.
  fs::path plainHost = device.files() / "Windows" / "Plain.dll";
  data = LoadLibraryExW(TEXT("Plain.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  // RTLD_NOLOAD returns a handle only for a library that is already mapped and never maps one
  // itself, so null shows that the data load left it unmapped. Attach.dll would not do here, since
  // SetUp has loaded it.
  EXPECT_EQ(dlopen(plainHost.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(LoadStringW(data, 1, buf, 16), 0);
  FreeLibrary(data);

  EXPECT_EQ(LoadLibraryExW(TEXT("Plain.dll"), nullptr, DONT_RESOLVE_DLL_REFERENCES), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(KernelResources, DataFileWithDamagedResourcesIsRefused) {
  std::ifstream in(KERNEL_TEST_ATTACH, std::ios::binary);
  std::string elf((std::istreambuf_iterator<char>(in)), {});
  size_t magic = elf.find("SRSC");
  ASSERT_NE(magic, std::string::npos);
  // Each case overwrites one 32-bit field, placed relative to the marker: version at 4, count at
  // 8, and the first entry from 12 on.
  struct Case { const char* what; size_t at; uint32_t value; };
  const Case cases[] = {
      {"count", magic + 8, 0x00FFFFFF},
      {"data offset", magic + 12 + 20, 0x7FFFFFF0},
      {"size", magic + 12 + 24, 0x7FFFFFF0},
      {"name offset", magic + 12 + 4, 3},
      {"version", magic + 4, 2},
  };
  for (const Case& c : cases) {
    // Starts from the intact bytes each time, so only one field is wrong and the refusal can be
    // put down to it.
    std::string damaged = elf;
    std::memcpy(&damaged[c.at], &c.value, 4);
    device.WriteFile("Windows/Damaged.dll", damaged);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(TEXT("Damaged.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr) << c.what;
    // A data load reports ERROR_BAD_FORMAT, where LoadLibraryW answers ERROR_BAD_EXE_FORMAT for a
    // file it cannot accept.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT)) << c.what;
  }
  // A datum off its 4-byte boundary (string blocks are read as 16-bit
  // units, templates as 32-bit fields) is refused as well.
  for (uint32_t shift : {1u, 2u}) {
    std::string damaged = elf;
    uint32_t data;
    std::memcpy(&data, &damaged[magic + 12 + 20], 4);
    data -= shift;  // still inside the block
    std::memcpy(&damaged[magic + 12 + 20], &data, 4);
    device.WriteFile("Windows/Damaged.dll", damaged);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(TEXT("Damaged.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr) << shift;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT)) << shift;
  }
  // Forty bytes are less than a 64-bit ELF header, which takes 64.
  device.WriteFile("Windows/Short.dll", elf.substr(0, 40));
  EXPECT_EQ(LoadLibraryExW(TEXT("Short.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
}

// The language block every lookup takes for the device's user interface
// language: exact, same primary language, neutral, US English, first.
TEST_F(KernelResources, LanguageBlocksFollowTheUiLanguage) {
  fs::copy_file(KERNEL_TEST_LANGUAGES, device.files() / "Windows" / "Languages.dll");
  HMODULE languages = LoadLibraryW(TEXT("Languages.dll"));
  ASSERT_NE(languages, nullptr);
  // The block of menu `id` that FindResourceW takes: its popup's text.
  auto menuBlock = [&](int id) {
    HRSRC info = FindResourceW(languages, MAKEINTRESOURCE(id), RT_MENU);
    if (!info) return WString(TEXT("<none>"));
    // The handle must pass through LoadResource before LockResource gives the address.
    Reader r{static_cast<const uint8_t*>(LockResource(LoadResource(languages, info))), SizeofResource(languages, info)};
    r.at = 6;  // version, header size, the popup's flags
    return r.Text();
  };
  auto stringBlock = [&] {
    WCHAR text[16];
    return LoadStringW(languages, 1, text, 16) ? WString(text) : WString(TEXT("<none>"));
  };
  // Menu 1: ja-JP, en-GB, en-US, de-DE, neutral; menu 2: ja-JP, en-GB,
  // de-DE, en-US; menu 3: ja-JP, de-DE. String 1: ja-JP, en-US, neutral.
  struct Case {
    const char* locale;
    const char* uiLanguage;  // "" for unset
    const char16_t *menu1, *menu2, *menu3, *string1;
  } cases[] = {
      {"ja-JP", "", u"ja-JP", u"ja-JP", u"ja-JP", u"ja-JP"},           // exact
      {"en-GB", "", u"en-GB", u"en-GB", u"ja-JP", u"en-US"},           // the locale's language
      {"ja-JP", "en-US", u"en-US", u"en-US", u"ja-JP", u"en-US"},      // the setting wins
      {"ja-JP", "0x0c09", u"en-GB", u"en-GB", u"ja-JP", u"en-US"},     // en-AU: the first English
      {"ja-JP", "ja", u"ja-JP", u"ja-JP", u"ja-JP", u"ja-JP"},         // the language alone
      {"ja-JP", "de-AT", u"de-DE", u"de-DE", u"de-DE", u"neutral"},    // same primary, else neutral
      {"ja-JP", "fr-FR", u"neutral", u"en-US", u"ja-JP", u"neutral"},  // neutral, English, first
  };
  // The library stays loaded through all rows, so they pass only if the language is worked out at
  // each lookup and not once at load. For de-AT the menus give de-DE, but string 1 has no German
  // and falls to neutral, which comes before US English.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " / " + c.uiLanguage);
    selenodia::device::SetSetting("locale", c.locale);
    // Both settings are written in every row, so nothing carries over from the row before. An
    // empty value here lets the locale decide.
    selenodia::device::SetSetting("ui-language", c.uiLanguage);
    EXPECT_EQ(menuBlock(1), WString(c.menu1));
    EXPECT_EQ(menuBlock(2), WString(c.menu2));
    EXPECT_EQ(menuBlock(3), WString(c.menu3));
    EXPECT_EQ(stringBlock(), WString(c.string1));
  }
  // The fallback chooses among the blocks of one id; an id with no block at all is still not
  // found.
  EXPECT_EQ(menuBlock(4), WString(TEXT("<none>")));
  FreeLibrary(languages);
}

TEST(KernelResourceCompiler, RejectsBadSources) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("rc-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case { const char* source; const char* message; };
  const Case cases[] = {
      {"STRINGTABLE BEGIN 1 \"a\" 1 \"b\" END\n", "defined twice"},
      {"1 MENU BEGIN MENUITEM \"a\", 1\n", "END expected"},
      {"1 CURSOR \"x.cur\"\n", "unsupported resource type"},
      {"1 DIALOG 0, 0, 10, 10 BEGIN FROB 1, 2 END\n", "unsupported control"},
      {"STRINGTABLE BEGIN UNKNOWN_ID \"a\" END\n", "unknown name"},
      {"STRINGTABLE BEGIN 1 \"\xFF\" END\n", "not UTF-8"},
      {"#include \"missing.h\"\n", "cannot find include"},
      {"#if 1\n", "without #endif"},
      {"STRINGTABLE BEGIN 1 \"open\nEND\n", "unterminated string"},
  };
  for (const Case& c : cases) {
    // The temporary stream is closed at the end of this statement, so the source is completely
    // written before the compiler starts.
    std::ofstream(dir / "bad.rc", std::ios::binary) << c.source;
    // The redirection empties err.txt on every run, so the message read below belongs to this case
    // alone.
    std::string cmd = std::string(KERNEL_TEST_RC) + " -o " + (dir / "x.cpp").string() + " " +
                      (dir / "bad.rc").string() + " 2>" + (dir / "err.txt").string();
    EXPECT_NE(std::system(cmd.c_str()), 0) << c.source;
    std::ifstream err(dir / "err.txt");
    std::string message((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(message.find(c.message), std::string::npos) << c.source << " gave: " << message;
    // Besides the reason, the message must name the source file, followed by a colon.
    EXPECT_NE(message.find("bad.rc:"), std::string::npos) << message;
  }
  fs::remove_all(dir);
}
