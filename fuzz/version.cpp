// Version blocks: the input is the VS_VERSION_INFO block of a library file
// on the device, read with GetFileVersionInfoSizeW, GetFileVersionInfoW
// and VerQueryValueW ("\", "\VarFileInfo\Translation", and the string
// values under "\StringFileInfo\<lang-cp>\" for the usual names and for
// every table and name the block holds), and by the configuration
// library's VersionInfoReader, which shows the plug-in's version.
//
// Checked: the size query and the copy agree (and the copy is the
// block); every pointer and length VerQueryValueW hands out lies inside
// the copy; a string value is terminated inside it; "\" answers a
// VS_FIXEDFILEINFO only with its signature; VersionInfoReader's answers
// are terminated inside the caller's buffer.
#include <windows.h>
#include <winver.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config.h"
#include "fuzz_support.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;

namespace {

const WCHAR kPath[] = TEXT("\\Windows\\ver.dll");

// ---- Names the block holds ------------------------------------------------
// A lenient walk of the node tree (a malformed block just names less):
// what to ask VerQueryValueW for.

struct Names {
  std::vector<std::u16string> tables;                           // under StringFileInfo
  std::vector<std::pair<std::u16string, std::u16string>> values;  // table, name
};

void Collect(std::string_view b, size_t at, size_t end, int depth, const std::u16string& table, Names* out) {
  auto u16 = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8); };
  auto align = [](size_t i) { return (i + 3) & ~size_t(3); };
  while (at + 6 <= end && out->values.size() < 64) {
    const size_t length = u16(at), valueLength = u16(at + 2), text = u16(at + 4);
    if (length < 6 || length > end - at) return;
    const size_t nodeEnd = at + length;
    std::u16string key;
    size_t p = at + 6;
    for (; p + 2 <= nodeEnd && u16(p); p += 2) key += static_cast<char16_t>(u16(p));
    if (p + 2 > nodeEnd) return;
    const size_t children = std::min(nodeEnd, align(align(p + 2) + (text == 1 ? 2 * valueLength : valueLength)));
    if (depth == 0) {
      Collect(b, children, nodeEnd, 1, u"", out);
      return;
    }
    if (depth == 1 && key == u"StringFileInfo") Collect(b, children, nodeEnd, 2, u"", out);
    if (depth == 2) {
      out->tables.push_back(key);
      Collect(b, children, nodeEnd, 3, key, out);
    }
    if (depth == 3) out->values.emplace_back(table, key);
    at = align(nodeEnd);
  }
}

// ---- Queries ---------------------------------------------------------------

struct Copy {
  const uint8_t* begin;
  size_t size;
  bool Holds(const void* p, size_t bytes) const {
    const auto* q = static_cast<const uint8_t*>(p);
    return q >= begin && q <= begin + size && bytes <= size_t(begin + size - q);
  }
};

// VerQueryValueW of `path`, whose last name is `name` (empty for the
// root); checks that its answer lies inside the copy. Nodes start on DWORD boundaries and their
// value follows the key on the next one, so the node of a value answered
// starts a fixed distance before it: there its key and its type (1, text,
// counted in characters) are read.
bool Query(const Copy& copy, const std::u16string& path, const std::u16string& name, const void** value,
           UINT* length) {
  void* p = reinterpret_cast<void*>(1);
  UINT n = 12345;
  const BOOL ok = VerQueryValueW(copy.begin, path.c_str(), &p, &n);
  if (!ok) {
    FuzzCheck(p == nullptr && n == 0, "a failed query answers no value");
    return false;
  }
  FuzzCheck(p != nullptr && copy.Holds(p, 0), "a value answered lies inside the block");
  const size_t at = size_t(static_cast<const uint8_t*>(p) - copy.begin);
  const uint8_t* node = copy.begin;
  if (!name.empty()) {
    const size_t header = (8 + 2 * name.size() + 3) & ~size_t(3);
    FuzzCheck(at >= header, "a value answered follows its node's key");
    node += at - header;
    std::u16string key;
    for (size_t i = 0; i < name.size(); ++i) key += static_cast<char16_t>(node[6 + 2 * i] | node[7 + 2 * i] << 8);
    FuzzCheck(lstrcmpiW(key.c_str(), name.c_str()) == 0, "the value answered is the named node's");
  }
  const bool text = !name.empty() && (node[4] | node[5] << 8) == 1;  // the root: a VS_FIXEDFILEINFO
  FuzzCheck(copy.Holds(p, text ? size_t(n) * 2 : n), "a value answered lies inside the block, all its length");
  if (text && n > 0) {
    const auto* units = static_cast<const uint8_t*>(p);
    bool terminated = false;
    for (UINT i = 0; i < n && !terminated; ++i) terminated = units[2 * i] == 0 && units[2 * i + 1] == 0;
    FuzzCheck(terminated, "a string value is terminated inside its length");
  }
  *value = p;
  *length = n;
  return true;
}

std::u16string Hex4(uint32_t v) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  std::u16string s;
  for (int shift = 12; shift >= 0; shift -= 4) s += kDigits[(v >> shift) & 15];
  return s;
}

const char16_t* const kUsualNames[] = {u"FileVersion",   u"ProductVersion",   u"ProductName",
                                       u"FileDescription", u"CompanyName",    u"LegalCopyright",
                                       u"InternalName",  u"OriginalFilename", u"Comments"};

void ReadWithTheReader() {
  VersionInfoReader reader;
  if (!reader.Open(kPath)) return;
  for (const char16_t* name : kUsualNames) {
    for (DWORD bytes : {2u, 8u, 200u}) {
      WCHAR buffer[101];
      std::fill(buffer, buffer + 101, 0xFFFF);
      if (!reader.Query(name, buffer, bytes)) continue;
      bool terminated = false;
      for (DWORD i = 0; i < bytes / 2 && !terminated; ++i) terminated = buffer[i] == 0;
      FuzzCheck(terminated, "the reader's value is terminated inside the buffer");
      FuzzCheck(buffer[bytes / 2] == 0xFFFF, "the reader writes only inside the buffer");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  FuzzDevice().WriteFile("Windows/ver.dll",
                         selenodia::fuzz::ResourceLibrary(selenodia::fuzz::OneResourceBlock(16, 1, 0x411, block)));
  DWORD handle = 77;
  const DWORD bytes = GetFileVersionInfoSizeW(kPath, &handle);
  FuzzCheck(handle == 0, "the handle is zero");
  std::vector<uint8_t> big(size + 64, 0xA5);
  const BOOL copied = GetFileVersionInfoW(kPath, 0, DWORD(big.size()), big.data());
  FuzzCheck((bytes != 0) == (copied != FALSE), "the size query and the copy agree whether there is a block");
  if (bytes == 0) {
    ReadWithTheReader();
    return 0;
  }
  FuzzCheck(bytes == size && std::memcmp(big.data(), data, size) == 0, "the copy is the block");
  for (size_t i = size; i < big.size(); ++i) FuzzCheck(big[i] == 0xA5, "the copy ends with the block");

  // The queries, on a copy of exactly the size asked for.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes]);
  FuzzCheck(GetFileVersionInfoW(kPath, 0, bytes, exact.get()), "the size asked for takes the block");
  const Copy copy{exact.get(), bytes};
  const void* value;
  UINT length;
  if (Query(copy, u"\\", u"", &value, &length)) {
    VS_FIXEDFILEINFO fixed;
    FuzzCheck(length == sizeof fixed, "\"\\\" answers a VS_FIXEDFILEINFO");
    std::memcpy(&fixed, value, sizeof fixed);
    FuzzCheck(fixed.dwSignature == VS_FFI_SIGNATURE, "a VS_FIXEDFILEINFO has its signature");
  }
  Names names;
  Collect(block, 0, size, 0, u"", &names);
  if (Query(copy, u"\\VarFileInfo\\Translation", u"Translation", &value, &length)) {
    const auto* pairs = static_cast<const uint8_t*>(value);
    for (UINT i = 0; i + 4 <= length && i < 16; i += 4)
      names.tables.push_back(Hex4(pairs[i] | pairs[i + 1] << 8) + Hex4(pairs[i + 2] | pairs[i + 3] << 8));
  }
  for (const std::u16string& table : names.tables) {
    for (const char16_t* name : kUsualNames)
      Query(copy, u"\\StringFileInfo\\" + table + u"\\" + name, name, &value, &length);
  }
  for (const auto& [table, name] : names.values) {
    if (table.find(u'\\') != std::u16string::npos || name.find(u'\\') != std::u16string::npos) continue;
    Query(copy, u"\\StringFileInfo\\" + table + u"\\" + name, name, &value, &length);
  }
  ReadWithTheReader();
  return 0;
}
