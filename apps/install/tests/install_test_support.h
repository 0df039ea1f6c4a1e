// Running programs on a test's device and looking at what they left, the
// installer on a device with a fixed clock (InstallerDeviceTest) and the
// probe package there (PackageTest): the installer's tests.
#ifndef SELENODIA_INSTALL_TEST_SUPPORT_H
#define SELENODIA_INSTALL_TEST_SUPPORT_H

#include <gtest/gtest.h>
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
#include "selenodia/clock.h"
#include "selenodia/device.h"
#include "selenodia/text.h"
#include "temp_device.h"

namespace installtest {

namespace fs = std::filesystem;

inline constexpr char16_t kItemKey[] = u"Software\\Microsoft\\Today\\Items\\Selenodia";
inline constexpr char16_t kSettingsKey[] = u"Software\\Kestu\\Selenodia";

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
  // The error code keeps a missing folder from throwing; its snapshot is an empty map.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string name = fs::relative(it->path(), folder, ec).string();
    // symlink_status looks at the link itself and not at its target, so a link to a folder is
    // recorded as a link.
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
  // The size is the room in `v`; a value with more than four bytes makes the query fail and so
  // gives -1.
  DWORD type = 0, v = 0, size = 4;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
  RegCloseKey(key);
  // The wider type keeps -1 apart from every DWORD, 4294967295 included.
  return rc == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long long>(v) : -1;
}

inline std::string RegString(HKEY root, const std::u16string& path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return "<no key>";
  WCHAR buffer[600] = {};
  // The last character of the zeroed buffer is held back, so text stored without its terminator
  // still ends.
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

// Makes the key, with its parents, when it is not there yet.
inline void SetDword(HKEY root, const std::u16string& path, const char16_t* name, DWORD v) {
  HKEY key = nullptr;
  RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  RegCloseKey(key);
}

inline void SetString(HKEY root, const std::u16string& path, const char16_t* name, const std::u16string& v) {
  HKEY key = nullptr;
  RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr);
  // The size is in bytes and counts the terminator: "Install_Init" has 12 characters and is stored
  // as (12 + 1) * 2 = 26 bytes.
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

#ifdef SELENODIA_INSTALL
/* A test's device with a fixed clock (the hooks' waits cost nothing), and
 * a scratch folder beside it holding the installer's TMPDIR. */
class InstallerDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    selenodia::device::SetSetting("clock", "2010-01-01T12:00:00Z");
    selenodia::clock::SetFixed(std::string_view("2010-01-01T12:00:00Z"));
    scratch = device.folder().parent_path() / (device.folder().filename().string() + "-scratch");
    temp = scratch / "tmp";
    fs::create_directories(temp);
    TrustBuildCertificate(device.files());  // as the devices run.sh makes do
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }

  /* Runs selenodia-install with `args` on the device. */
  Result Install(const std::vector<std::string>& args) { return RunProgram(SELENODIA_INSTALL, args, device.folder(), temp); }

  selenodia::test::TempDevice device;
  fs::path scratch, temp;
};
#endif

#ifdef PROBE_SETUP_LIBRARY
/* Writes a Cabinet of `names` in `folder` with the gcab tool. */
inline bool MakeCab(const fs::path& folder, const std::vector<std::string>& names, const fs::path& out,
             bool plainNames = true) {
  std::vector<std::string> args{"-c"};
  if (plainNames) args.push_back("-n");
  args.push_back(out.string());
  for (const std::string& n : names) args.push_back(n);
  // gcab takes the names as given, relative to where it runs: run it there.
  std::string script = "cd '" + folder.string() + "' && exec " GCAB_TOOL;
  for (const std::string& a : args) script += " '" + a + "'";
  return RunProgram("/bin/sh", {"-c", script}, folder).status == 0;
}

class PackageTest : public InstallerDeviceTest {
 protected:
  /* The probe package: two files into \Program Files\Probe, a key with two
   * values, the probe setup library; its _setup.xml is data/probe_setup.xml. */
  fs::path ProbeFolder(const std::string& name = "probe") const {
    fs::path folder = scratch / name;
    fs::create_directories(folder);
    fs::copy_file(PROBE_SETUP_LIBRARY, folder / "ProbeSetup.dll", fs::copy_options::overwrite_existing);
    WriteFile(folder / "probe1.txt", "probe v1\n");
    WriteFile(folder / "notes.txt", "notes\n");
    fs::copy_file(fs::path(SELENODIA_INSTALL_TEST_DATA) / "probe_setup.xml", folder / "_setup.xml",
                  fs::copy_options::overwrite_existing);
    return folder;
  }
  /* Its Cabinet, signed by the build as a trusted publisher's. */
  fs::path ProbeCab(const fs::path& folder) const {
    fs::path cab = UnsignedProbeCab(folder);
    EXPECT_TRUE(SignWithBuildCertificate(cab));
    return cab;
  }
  /* Its Cabinet as nobody signed it. */
  fs::path UnsignedProbeCab(const fs::path& folder) const {
    fs::path cab = folder.parent_path() / (folder.filename().string() + ".cab");
    EXPECT_TRUE(MakeCab(folder, {"_setup.xml", "probe1.txt", "notes.txt", "ProbeSetup.dll"}, cab));
    return cab;
  }
  /* The device byte for byte, registry included; not the registry's
   * shared-memory index, which any process that reads the registry marks
   * (a question runs the message loop, which looks at the clock's value). */
  std::map<std::string, std::string> DeviceContents() const {
    std::map<std::string, std::string> all = Snapshot(device.folder());
    all.erase("registry.db-shm");
    return all;
  }
  std::vector<std::string> Hooks() const { return Lines(ReadFile(device.files() / "Temp" / "hooks.log")); }

  /* Replaces the first `from` of a package folder's _setup.xml by `to`. */
  static void EditSetup(const fs::path& folder, const std::string& from, const std::string& to) {
    std::string xml = ReadFile(folder / "_setup.xml");
    const size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    WriteFile(folder / "_setup.xml", xml.replace(at, from.size(), to));
  }
};
#endif

}  // namespace installtest

#endif
