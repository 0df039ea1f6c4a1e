// Running programs on a test's device and looking at what they left: the
// installer's tests.
#ifndef SELENODIA_INSTALL_TEST_SUPPORT_H
#define SELENODIA_INSTALL_TEST_SUPPORT_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "selenodia/text.h"

// Runs a program to its end on a given device and reads or sets the files and registry values that
// tests check. RunProgram hands the device over in the environment, while the registry helpers act
// in the test's own process, so both must be on the same device for a check to see what the
// program did. The readers answer a missing file, key or value with an empty string or a marker
// instead of failing, and leave the verdict to the test.
extern char** environ;

namespace installtest {

namespace fs = std::filesystem;

struct Result {
  // Stays -1 when the program did not start or was ended by a signal; an exit status lies between
  // 0 and 255.
  int status = -1;
  std::string out, err;
  // The lines of stderr.
  int ErrLines() const { return static_cast<int>(std::count(err.begin(), err.end(), '\n')); }
};

/* Runs `program` with `args`, SELENODIA_DEVICE set to `device` and TMPDIR
 * to `temp` (when given); its status, stdout and stderr. */
inline Result RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& device,
                      const fs::path& temp = {}) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  // Inherited settings are left out rather than followed by new ones, since a lookup could find
  // the old one first. The lengths include the "=", so a longer name with the same beginning is
  // kept. Without DISPLAY the program does not inherit the X display of whoever runs the tests.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SELENODIA_DEVICE=", 17) && std::strncmp(*e, "TMPDIR=", 7) && std::strncmp(*e, "DISPLAY=", 8))
      env.push_back(*e);
  env.push_back("SELENODIA_DEVICE=" + device.string());
  // Without `temp` the variable stays unset, even when the test itself has one.
  if (!temp.empty()) env.push_back("TMPDIR=" + temp.string());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Output goes to files, not pipes: the program can write as much as it likes without blocking,
  // and one wait is enough. mkstemp writes the final names into these arrays, so they must be
  // writable.
  char outName[] = "/tmp/selenodia-test-out-XXXXXX", errName[] = "/tmp/selenodia-test-err-XXXXXX";
  int out = mkstemp(outName), err = mkstemp(errName);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  // A program that tries to ask something reads the end of the input at once instead of waiting
  // for a person.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  Result r;
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  auto slurp = [](int fd) {
    std::string s;
    // The program wrote through a duplicate of this descriptor and the two share one position,
    // which now stands at the end. Without the seek nothing would be read.
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    close(fd);
    return s;
  };
  r.out = slurp(out);
  r.err = slurp(err);
  unlink(outName);
  unlink(errName);
  return r;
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

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give "a" and "b". An empty line in
// the middle is kept.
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
