// The installer's Cabinet reader (ReadCabinet): the input is a package
// Cabinet, a file of the device (\Temp\package.cab) extracted into an
// empty folder the way selenodia-install opens a package. Whatever the
// file holds, nothing is written outside that folder (nor below it in
// folders), every name handed back is one plain component and names a
// file of the folder whose size is the one the Cabinet's file entry gives
// (as the Cabinet library lists it on its own), and a refused Cabinet
// leaves the folder empty and says why in one line. A Cabinet that is
// read writes back (WriteCabinet) to one that reads again to the same
// files.
#include <libgcab.h>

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

// The names and sizes of the Cabinet's file entries, as the Cabinet
// library reads them on its own.
std::map<std::string, uint32_t> ListedSizes(const fs::path& cab) {
  std::map<std::string, uint32_t> out;
  GFile* file = g_file_new_for_path(cab.c_str());
  GFileInputStream* stream = g_file_read(file, nullptr, nullptr);
  GCabCabinet* cabinet = gcab_cabinet_new();
  if (stream && gcab_cabinet_load(cabinet, G_INPUT_STREAM(stream), nullptr, nullptr)) {
    GPtrArray* folders = gcab_cabinet_get_folders(cabinet);
    for (guint i = 0; i < folders->len; ++i) {
      GSList* files = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, i)));
      for (GSList* f = files; f; f = f->next)
        out.emplace(gcab_file_get_name(GCAB_FILE(f->data)), gcab_file_get_size(GCAB_FILE(f->data)));
      g_slist_free(files);
    }
  }
  g_object_unref(cabinet);
  if (stream) g_object_unref(stream);
  g_object_unref(file);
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
  const std::map<std::string, uint32_t> listed = ListedSizes(cab);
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
