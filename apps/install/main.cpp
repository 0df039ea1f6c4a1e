// selenodia-install: installs the Selenodia package folder into a device,
// or removes it.
//
//   install PACKAGE_DIR   copies every file of the folder (Selenodia.dll
//                         must be one) into \Program Files\Selenodia\ and
//                         writes the Today item key (DLL, Enabled 1) and
//                         the list of installed files
//   remove                deletes those files, the folder when it is left
//                         empty, the Today item key and the list
//
// Either runs whole or not at all. Files are first copied beside their
// places under temporary names, then each earlier file is renamed aside,
// the new one renamed into place, and the registry written in one
// transaction; any failure renames everything back, so the device is left
// as it was. Files of an earlier install that the new package lacks are
// deleted at the end. Errors: one line on stderr, exit 2 for bad
// arguments, 1 for a failure.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "kernel/kernel.h"
#include "selenodia/device.h"
#include "selenodia/registry.h"
#include "selenodia/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

const char kHelp[] =
    "usage: selenodia-install [device options] install PACKAGE_DIR\n"
    "       selenodia-install [device options] remove\n"
    "\n"
    "install copies the files of PACKAGE_DIR (the build's package folder, build/package)\n"
    "into \\Program Files\\Selenodia\\ of the device and adds the Today item;\n"
    "installing over an installed copy replaces it. remove takes both away again.\n"
    "\n"
    "device options:\n";

const char16_t kInstallDir[] = u"\\Program Files\\Selenodia";
const char kItemKey[] = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Today\\Items\\Selenodia";
const char kAppKey[] = "HKEY_LOCAL_MACHINE\\Software\\Apps\\Selenodia";
const char16_t kAppKeyPath[] = u"Software\\Apps\\Selenodia";

struct Failure {
  int code;
  std::string message;
};

[[noreturn]] void Fail(int code, const std::string& message) { throw Failure{code, message}; }

/* The host folder of \Program Files\Selenodia. */
fs::path InstallFolder() {
  fs::path folder;
  if (!selenodia::kernel::HostPath(kInstallDir, &folder)) Fail(kFailure, "the device's file system cannot be used");
  return folder;
}

/* The file names of the earlier install, from its list in the registry. */
std::vector<std::string> InstalledFiles() {
  std::vector<std::string> files;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppKeyPath, 0, 0, &key) != ERROR_SUCCESS) return files;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, u"Files", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
    std::u16string data(size / 2, u'\0');
    RegQueryValueExW(key, u"Files", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    for (size_t at = 0; at < data.size();) {
      size_t end = data.find(u'\0', at);
      if (end == std::u16string::npos) end = data.size();
      if (end > at) files.push_back(selenodia::text::Utf8(data.substr(at, end - at)));
      at = end + 1;
    }
  }
  RegCloseKey(key);
  return files;
}

/* A .reg string value, quoted. */
std::string RegString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

/* A REG_MULTI_SZ value as .reg hex(7) bytes. */
std::string RegMultiString(const std::vector<std::string>& parts) {
  std::u16string data;
  for (const std::string& p : parts) data += selenodia::text::Utf16(p) + u'\0';
  data += u'\0';
  std::string out = "hex(7):";
  char buf[8];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s%02x,%02x", i ? "," : "", data[i] & 0xFF, data[i] >> 8);
    out += buf;
  }
  return out;
}

void ApplyRegistry(const std::string& text) {
  std::string error;
  if (!selenodia::registry::ImportRegFile(text, &error)) Fail(kFailure, "cannot write the registry: " + error);
}

/* Puts a list of files in place or back, undoing on failure. */
class FileSwap {
 public:
  explicit FileSwap(fs::path folder) : folder_(std::move(folder)) {}
  ~FileSwap() {
    if (!committed_) Undo();
  }

  /* Copies `source` to a temporary name beside `name`. */
  void Stage(const fs::path& source, const std::string& name) {
    fs::path temp = folder_ / ("." + name + ".new");
    std::error_code ec;
    fs::remove(temp, ec);
    staged_.push_back({name, temp, {}, false});
    if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec))
      Fail(kFailure, "cannot copy " + source.string() + ": " + ec.message());
  }

  /* Renames every earlier file aside and every staged one into place. */
  void Swap() {
    for (Entry& e : staged_) {
      fs::path target = folder_ / e.name;
      std::error_code ec;
      if (fs::is_directory(fs::symlink_status(target)))
        Fail(kFailure, "cannot replace " + target.string() + ": a folder is in the way");
      if (fs::exists(fs::symlink_status(target))) {
        e.backup = folder_ / ("." + e.name + ".old");
        fs::remove(e.backup, ec);
        fs::rename(target, e.backup, ec);
        if (ec) {
          e.backup.clear();
          Fail(kFailure, "cannot replace " + target.string() + ": " + ec.message());
        }
      }
      fs::rename(e.temp, target, ec);
      if (ec) Fail(kFailure, "cannot install " + target.string() + ": " + ec.message());
      e.placed = true;
    }
  }

  /* Keeps the new files and drops the earlier ones. */
  void Commit() {
    committed_ = true;
    std::error_code ec;
    for (Entry& e : staged_)
      if (!e.backup.empty()) fs::remove(e.backup, ec);
  }

 private:
  struct Entry {
    std::string name;
    fs::path temp;
    fs::path backup;
    bool placed = false;
  };

  void Undo() {
    std::error_code ec;
    for (auto it = staged_.rbegin(); it != staged_.rend(); ++it) {
      fs::path target = folder_ / it->name;
      if (it->placed) fs::remove(target, ec);
      if (!it->backup.empty()) fs::rename(it->backup, target, ec);
      fs::remove(it->temp, ec);
    }
  }

  fs::path folder_;
  std::vector<Entry> staged_;
  bool committed_ = false;
};

int Install(const std::vector<std::string>& args) {
  if (args.size() != 1) Fail(kUsage, "install needs PACKAGE_DIR");
  fs::path package = args[0];
  std::error_code ec;
  if (!fs::is_directory(package, ec)) Fail(kUsage, "not a package folder: " + package.string());
  std::vector<fs::path> sources;
  for (const fs::directory_entry& e : fs::directory_iterator(package, ec))
    if (!e.is_directory(ec) && e.path().filename().string()[0] != '.') sources.push_back(e.path());
  if (ec) Fail(kFailure, "cannot read " + package.string() + ": " + ec.message());
  std::sort(sources.begin(), sources.end());
  std::vector<std::string> names;
  for (const fs::path& s : sources) names.push_back(s.filename().string());
  if (std::find(names.begin(), names.end(), "Selenodia.dll") == names.end())
    Fail(kUsage, "not a package folder (no Selenodia.dll): " + package.string());

  fs::path folder = InstallFolder();
  bool madeFolder = !fs::exists(folder, ec);
  fs::create_directories(folder, ec);
  if (ec) Fail(kFailure, "cannot make " + folder.string() + ": " + ec.message());
  std::vector<std::string> earlier = InstalledFiles();
  try {
    FileSwap swap(folder);
    for (size_t i = 0; i < sources.size(); ++i) swap.Stage(sources[i], names[i]);
    swap.Swap();
    ApplyRegistry(std::string("Windows Registry Editor Version 5.00\n\n[") + kItemKey +
                  "]\n\"DLL\"=" + RegString("\\Program Files\\Selenodia\\Selenodia.dll") +
                  "\n\"Enabled\"=dword:00000001\n\"Type\"=dword:00000004\n\"Options\"=dword:00000001\n\n[-" +
                  kAppKey + "]\n\n[" + kAppKey + "]\n\"InstallDir\"=" + RegString("\\Program Files\\Selenodia") +
                  "\n\"Files\"=" + RegMultiString(names) + "\n");
    swap.Commit();
  } catch (const Failure&) {
    if (madeFolder) fs::remove(folder, ec);
    throw;
  }
  // What the earlier install had and this one has not.
  for (const std::string& old : earlier)
    if (std::find(names.begin(), names.end(), old) == names.end() && old.find('/') == std::string::npos &&
        old.find('\\') == std::string::npos && old != "." && old != "..")
      fs::remove(folder / old, ec);
  std::printf("installed %zu files into \\Program Files\\Selenodia\n", names.size());
  return 0;
}

int Remove(const std::vector<std::string>& args) {
  if (!args.empty()) Fail(kUsage, "remove takes no arguments");
  HKEY key = nullptr;
  bool listed = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppKeyPath, 0, 0, &key) == ERROR_SUCCESS;
  if (key) RegCloseKey(key);
  if (!listed) Fail(kFailure, "Selenodia is not installed on this device");
  fs::path folder = InstallFolder();
  std::vector<std::string> files = InstalledFiles();
  // The files go aside first, so that a registry failure can put them back.
  std::vector<std::pair<fs::path, fs::path>> moved;
  std::error_code ec;
  auto restore = [&] {
    for (auto& [from, to] : moved) fs::rename(to, from, ec);
  };
  for (const std::string& name : files) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..")
      continue;
    fs::path file = folder / name;
    if (!fs::exists(fs::symlink_status(file, ec))) continue;
    fs::path aside = folder / ("." + name + ".old");
    fs::remove(aside, ec);
    fs::rename(file, aside, ec);
    if (ec) {
      std::string why = ec.message();
      restore();
      Fail(kFailure, "cannot remove " + file.string() + ": " + why);
    }
    moved.emplace_back(file, aside);
  }
  try {
    ApplyRegistry(std::string("Windows Registry Editor Version 5.00\n\n[-") + kItemKey + "]\n\n[-" + kAppKey + "]\n");
  } catch (const Failure&) {
    restore();
    throw;
  }
  for (auto& [from, to] : moved) fs::remove(to, ec);
  if (fs::is_empty(folder, ec)) fs::remove(folder, ec);
  std::printf("removed Selenodia\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!selenodia::device::ApplyCommonOptions(argc, argv, &error)) {
    std::fprintf(stderr, "selenodia-install: %s\n", error.c_str());
    return kUsage;
  }
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::printf("%s%s", kHelp, selenodia::device::CommonOptionsHelp());
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "selenodia-install: no command given (see --help)\n");
    return kUsage;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (!std::strcmp(argv[1], "install")) return Install(args);
    if (!std::strcmp(argv[1], "remove")) return Remove(args);
    Fail(kUsage, std::string("unknown command '") + argv[1] + "' (see --help)");
  } catch (const Failure& f) {
    std::fprintf(stderr, "selenodia-install: %s\n", f.message.c_str());
    return f.code;
  }
}
