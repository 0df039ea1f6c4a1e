// The installer's Cabinet reader (ReadCabinet): the input is a package
// Cabinet, a file of the device (\Temp\package.cab) extracted into an
// empty folder the way selenodia-install opens a package. Whatever the
// file holds, nothing is written outside that folder (nor below it in
// folders), every name handed back is one plain component and names a
// file of the folder whose size is the one the Cabinet's file entry gives,
// and a refused Cabinet leaves the folder empty and says why in one line.
// A Cabinet that is read writes back (WriteCabinet) to one that reads
// again to the same files.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "cab.h"
#include "fuzz_support.h"

using selenodia::fuzz::FuzzCheck;
using selenodia::fuzz::FuzzDevice;
namespace fs = std::filesystem;
namespace install = selenodia::install;

namespace {

fs::path base, folder, again;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file sizes the Cabinet's file entries give by name, read leniently
// (a damaged header just lists less) where the reader takes them: after
// the header, its reserve and cabinet names, and the folder entries.
std::map<std::string, uint32_t> ListedSizes(std::string_view cab) {
  std::map<std::string, uint32_t> out;
  auto u8 = [&](size_t at) { return at < cab.size() ? uint32_t(uint8_t(cab[at])) : 0u; };
  auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (cab.substr(0, 4) != "MSCF") return out;
  const uint32_t folders = u16(26), files = u16(28), flags = u16(30);
  size_t at = 36, folderReserve = 0;
  if (flags & 4) {
    folderReserve = u8(38);
    at = 40 + u16(36);
  }
  auto skipName = [&] {
    const size_t end = cab.find('\0', at);
    at = end == std::string_view::npos ? cab.size() : end + 1;
  };
  if (flags & 1) skipName(), skipName();
  if (flags & 2) skipName(), skipName();
  at += folders * (8 + folderReserve);
  for (uint32_t i = 0; i < files && at + 16 < cab.size(); ++i) {
    const uint32_t size = u32(at);
    const size_t name = at + 16, end = cab.find('\0', name);
    if (end == std::string_view::npos) break;
    out.emplace(std::string(cab.substr(name, end - name)), size);
    at = end + 1;
  }
  return out;
}

// Every file below `base` other than those of the folder, and whether a
// folder is found below the extraction folder.
std::set<fs::path> Written() {
  std::set<fs::path> out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(base))
    if (e.path() != folder && e.path() != again) out.insert(e.path());
  return out;
}

void Empty(const fs::path& f) {
  fs::remove_all(f);
  fs::create_directories(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  base = FuzzDevice().folder() / "extract";
  folder = base / "package";
  again = base / "again";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  FuzzDevice().WriteFile("Temp/package.cab", std::string(input));
  const fs::path cab = FuzzDevice().files() / "Temp" / "package.cab";
  Empty(folder);
  fs::remove_all(again);
  std::map<std::string, fs::path> contents;
  std::string error;
  const bool read = install::ReadCabinet(cab, folder, &contents, &error);

  std::set<fs::path> written = Written();
  if (!read) {
    FuzzCheck(!error.empty() && error.find('\n') == std::string::npos, "a refused Cabinet says why in one line");
    FuzzCheck(contents.empty(), "a refused Cabinet hands back no files");
    FuzzCheck(written.empty(), "a refused Cabinet leaves nothing written");
    return 0;
  }
  const std::map<std::string, uint32_t> listed = ListedSizes(input);
  std::set<fs::path> extracted;
  for (const auto& [name, file] : contents) {
    FuzzCheck(!name.empty() && name != "." && name != ".." &&
                  name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos,
              "every name is one plain component");
    FuzzCheck(file.parent_path() == folder, "every file is in the extraction folder");
    FuzzCheck(fs::is_regular_file(fs::symlink_status(file)), "every file handed back is there");
    auto it = listed.find(name);
    FuzzCheck(it != listed.end() && fs::file_size(file) == it->second, "every file has the size its entry gives");
    extracted.insert(file);
  }
  FuzzCheck(written == extracted, "nothing is written but the files handed back");

  std::vector<std::pair<std::string, fs::path>> files(contents.begin(), contents.end());
  const fs::path copy = base / "copy.cab";
  FuzzCheck(install::WriteCabinet(copy, files, &error), "what was read writes back");
  Empty(again);
  std::map<std::string, fs::path> reread;
  FuzzCheck(install::ReadCabinet(copy, again, &reread, &error), "what was written reads again");
  FuzzCheck(reread.size() == contents.size(), "the same number of files");
  for (const auto& [name, file] : contents)
    FuzzCheck(reread.count(name) && Read(reread[name]) == Read(file), "the same files again");
  fs::remove(copy);
  return 0;
}
