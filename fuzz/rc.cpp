// The resource compiler: any bytes as a .rc file, with a resource header,
// a second script it may #include and the platform's headers for
// <windows.h> (all from memory, the headers read once at start, so that a
// run reads no file of the host). Compiled resources form a well-made
// block: every entry, name and datum inside it, each at a 4-byte boundary.
#include <filesystem>
#include <fstream>
#include <map>

#include "fuzz_support.h"
#include "rc_compiler.h"

using selenodia::fuzz::FuzzCheck;

namespace {

using Files = std::map<std::string, std::string>;

// The platform's headers (SELENODIA_PLATFORM_HEADERS), as /fuzz/sys/NAME.
const Files& PlatformHeaders() {
  static const Files headers = [] {
    Files out;
    for (const auto& entry : std::filesystem::directory_iterator(SELENODIA_PLATFORM_HEADERS)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      out["/fuzz/sys/" + entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
    }
    return out;
  }();
  return headers;
}

class MemoryFiles : public selenodia::rc::RcFiles {
 public:
  Files files;
  bool Exists(const std::filesystem::path& path) const override { return Find(path) != nullptr; }
  bool Read(const std::filesystem::path& path, std::string* bytes) const override {
    const std::string* text = Find(path);
    if (!text) return false;
    *bytes = *text;
    return true;
  }

 private:
  const std::string* Find(const std::filesystem::path& path) const {
    const std::string name = path.lexically_normal();
    for (const Files* in : {&files, &PlatformHeaders()}) {
      auto it = in->find(name);
      if (it != in->end()) return &it->second;
    }
    return nullptr;
  }
};

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void CheckBlock(const std::vector<uint8_t>& b) {
  FuzzCheck(b.size() >= 12 && b.size() % 4 == 0, "a block of whole 32-bit words");
  FuzzCheck(U32(b, 0) == 0x43535253 && U32(b, 4) == 1, "with its magic and version");
  const uint32_t count = U32(b, 8);
  FuzzCheck(count <= (b.size() - 12) / 28, "and room for its entries");
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = 12 + size_t(i) * 28;
    for (size_t field : {e + 4, e + 12}) {
      const uint32_t name = U32(b, field);
      if (name == 0) continue;
      FuzzCheck(name % 4 == 0 && name < b.size(), "names inside the block");
      size_t end = name;
      while (end + 1 < b.size() && (b[end] | b[end + 1]) != 0) end += 2;
      FuzzCheck(end + 1 < b.size(), "names terminated inside the block");
    }
    const uint32_t data = U32(b, e + 20), size = U32(b, e + 24);
    FuzzCheck(data % 4 == 0 && data <= b.size() && size <= b.size() - data, "data inside the block");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFiles files;
  files.files["/fuzz/main.rc"] = std::string(reinterpret_cast<const char*>(data), size);
  files.files["/fuzz/ids.h"] = "#define IDS_TITLE 100\n#define IDM_MENU 135\n#define IDD_OPTIONS 500\n";
  files.files["/fuzz/inc/extra.rc"] = "STRINGTABLE\nBEGIN\n  200 \"extra\"\nEND\n";
  selenodia::rc::RcOptions options;
  options.includes = {"/fuzz/inc", "/fuzz/sys"};
  options.defines = {{"FUZZ", "1"}};
  options.files = &files;
  selenodia::rc::RcOutput out;
  std::string error;
  if (!selenodia::rc::Compile("/fuzz/main.rc", options, &out, &error)) {
    FuzzCheck(!error.empty() && error.find('\n') == std::string::npos, "a refusal is one line");
    return 0;
  }
  CheckBlock(out.block);
  FuzzCheck(!out.source.empty(), "compiled resources have a source");
  return 0;
}
