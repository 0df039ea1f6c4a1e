// Running programs on a test's device and looking at what they left: the
// installer's tests.
#ifndef SELENODIA_INSTALL_TEST_SUPPORT_H
#define SELENODIA_INSTALL_TEST_SUPPORT_H

#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "selenodia/text.h"

namespace installtest {

namespace fs = std::filesystem;

struct Result : selenodia::test::Output {
  // The lines of stderr.
  int ErrLines() const { return static_cast<int>(std::count(err.begin(), err.end(), '\n')); }
};

/* Runs `program` with `args`, SELENODIA_DEVICE set to `device` and TMPDIR
 * to `temp` (when given), without a display; its status, stdout and
 * stderr. */
inline Result RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& device,
                         const fs::path& temp = {}) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  selenodia::test::SpawnOptions options{.device = device, .unset = {"TMPDIR", "DISPLAY"}};
  if (!temp.empty()) options.set.push_back("TMPDIR=" + temp.string());
  return {selenodia::test::RunProgram(all, options)};
}

/* Makes the device with these files trust the certificate the build signs
 * its packages with, as the devices of tools/run.sh do. */
inline void TrustBuildCertificate(const fs::path& files) {
  fs::create_directories(files / "Windows" / "Certificates");
  fs::copy_file(SELENODIA_SIGNING_CERT, files / "Windows" / "Certificates" / "selenodia-build.pem",
                fs::copy_options::overwrite_existing);
}

/* Signs the Cabinet `cab` in place with the build's certificate. */
inline bool SignWithBuildCertificate(const fs::path& cab) {
  fs::path signed_ = cab.string() + ".signed";
  int status = selenodia::test::RunProgram({"osslsigncode", "sign", "-certs", SELENODIA_SIGNING_CERT, "-key",
                                            SELENODIA_SIGNING_KEY, "-in", cab.string(), "-out", signed_.string()})
                   .status;
  std::error_code ec;
  fs::rename(signed_, cab, ec);
  return status == 0 && !ec;
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

/* Everything in a folder, recursively: each entry's relative path with its
 * bytes (files), its target (links) or "<folder>". */
inline std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string name = fs::relative(it->path(), folder, ec).string();
    fs::file_status s = it->symlink_status(ec);
    if (fs::is_symlink(s)) out[name] = "<link " + fs::read_symlink(it->path(), ec).string() + ">";
    else if (fs::is_directory(s)) out[name] = "<folder>";
    else if (fs::is_regular_file(s)) out[name] = ReadFile(it->path());
    else out[name] = "<other>";
  }
  return out;
}

/* A DWORD value, or -1 when missing or not a DWORD. */
inline long long RegDword(HKEY root, const std::u16string& path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return -1;
  DWORD type = 0, v = 0, size = 4;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long long>(v) : -1;
}

inline std::string RegString(HKEY root, const std::u16string& path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return "<no key>";
  WCHAR buffer[600] = {};
  DWORD type = 0, size = sizeof buffer - 2;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_SZ ? selenodia::text::Utf8(buffer) : "<none>";
}

inline bool KeyExists(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

inline void SetDword(HKEY root, const std::u16string& path, const char16_t* name, DWORD v) {
  HKEY key = nullptr;
  RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  RegCloseKey(key);
}

inline void SetString(HKEY root, const std::u16string& path, const char16_t* name, const std::u16string& v) {
  HKEY key = nullptr;
  RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                 static_cast<DWORD>((v.size() + 1) * 2));
  RegCloseKey(key);
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace installtest

#endif
