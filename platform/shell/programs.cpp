/*
 * programs.cpp: the table of what stands in for the device's programs
 * (selenodia/programs.h): device paths, the user's registrations of host
 * programs, the built-in stand-ins, the associations of documents and
 * web addresses, the platform's command-line rules, starting a host
 * program without a shell, and how a program knows the device started it.
 */
#include "selenodia/programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kernel/kernel.h"
#include "selenodia/device.h"
#include "selenodia/text.h"
#include "shell/internal.h"

// posix_spawn wants a whole environment, not a list of changes, so SpawnHostProgram copies this
// array and replaces two entries in the copy.
extern char** environ;

namespace selenodia::programs {
namespace {

// A registration is a device setting: this prefix plus the normalized path is the key, the host
// path the value, as in program:\Windows\x.exe. With another prefix, registrations already stored
// would no longer be found.
constexpr std::string_view kPrefix = "program:";

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// Gives a path one spelling: a single backslash before each component and none at the end, so
// "Program Files/Probe Tool//./probe.exe" becomes "\Program Files\Probe Tool\probe.exe". Case is
// kept, so comparisons must ignore it. On false *normalized is left as it was.
bool NormalizeDevicePath(std::u16string_view path, std::u16string* normalized) {
  // A leading slash marks a host path, though slashes further on are taken as separators. The
  // colon test covers drive letters and "name:stream" alike.
  if ((!path.empty() && path[0] == u'/') || path.find(u':') != std::u16string_view::npos) return false;
  std::u16string out;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && (path[i] == u'\\' || path[i] == u'/')) ++i;
    size_t start = i;
    while (i < path.size() && path[i] != u'\\' && path[i] != u'/') ++i;
    std::u16string_view component = path.substr(start, i - start);
    if (component.empty() || component == u".") continue;
    // Refused rather than resolved, even where the path would stay inside the device, so a result
    // cannot climb above the root.
    if (component == u"..") return false;
    out += u'\\';
    out += component;
  }
  *normalized = out.empty() ? std::u16string(u"\\") : out;
  return true;
}

// All checks come before the first change, so a refused request leaves an earlier registration in
// place. Whether the host program exists is not checked here.
bool Register(std::u16string_view devicePath, const std::filesystem::path& hostProgram, std::string* error) {
  std::u16string normalized;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string shown = text::Utf8(devicePath);
  // The root, which "" and "\." also normalize to, names no program.
  if (!NormalizeDevicePath(devicePath, &normalized) || normalized == u"\\")
    return fail("not a device path: " + shown);
  std::string key = std::string(kPrefix) + text::Utf8(normalized);
  if (key.find('=') != std::string::npos || HasLineBreak(key))
    return fail("a device path for a program holds no '=' and no line break: " + shown);
  std::string host = hostProgram.string();
  if (!hostProgram.is_absolute() || HasLineBreak(host)) return fail("not an absolute host path: " + host);
  // The old key may differ in case from the new one and would then stay beside it, leaving two
  // registrations for one program.
  Unregister(normalized);
  device::SetSetting(key, host);
  return true;
}

// Walks all stored keys instead of building one, because the stored spelling may differ in case.
// An empty value marks an entry as gone: Registered skips it.
void Unregister(std::u16string_view devicePath) {
  std::u16string normalized;
  if (!NormalizeDevicePath(devicePath, &normalized)) return;
  for (const auto& [key, value] : device::StoredSettings(kPrefix))
    if (kernel::SameIgnoringCase(text::Utf16(std::string_view(key).substr(kPrefix.size())), normalized))
      device::SetSetting(key, "");
}

// Reads the settings afresh on each call, so there is no cache to keep in step. Entries whose path
// does not normalize are left out.
std::vector<Registration> Registered() {
  std::vector<Registration> out;
  for (const auto& [key, value] : device::StoredSettings(kPrefix)) {
    std::u16string normalized;
    if (value.empty() || !NormalizeDevicePath(text::Utf16(std::string_view(key).substr(kPrefix.size())), &normalized))
      continue;
    out.push_back(Registration{normalized, std::filesystem::path(value)});
  }
  return out;
}

// An empty variable counts as unset. SpawnHostProgram sets it in the child's environment.
bool StartedByDevice() {
  const char* program = std::getenv(shell::kProgramVariable);
  return program && *program;
}

// The same argument means a host path when a person starts the program and a device path when the
// device does. A host path is passed on unchecked.
bool ArgumentFile(std::string_view argument, std::filesystem::path* host, std::string* error) {
  if (!StartedByDevice()) {
    *host = std::filesystem::path(argument);
    return true;
  }
  if (!argument.empty() && kernel::HostPath(text::Utf16(argument).c_str(), host)) return true;
  if (error) *error = "not a device path: " + text::EscapeControls(std::string(argument));
  return false;
}

// Splits parameters only; the first word gets no special treatment as a program name. Quotes may
// open inside a word, so a"b c"d is the one argument ab cd, and an unclosed quote runs to the end
// of the line.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  const size_t n = line.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  for (;;) {
    while (i < n && blank(line[i])) ++i;
    // Tested after the blanks are skipped, so trailing blanks add no empty argument.
    if (i >= n) break;
    std::u16string arg;
    bool quoted = false;
    while (i < n && (quoted || !blank(line[i]))) {
      char16_t c = line[i];
      if (c == u'\\') {
        size_t run = 0;
        while (i + run < n && line[i + run] == u'\\') ++run;
        // Backslashes are special only in front of a quote. Two and a quote give one backslash and
        // a quote that opens or closes; three give one backslash and a literal quote; those in
        // \\server all stay.
        if (i + run < n && line[i + run] == u'"') {
          arg.append(run / 2, u'\\');
          if (run % 2) {
            arg += u'"';
            i += run + 1;
          } else {
            i += run;  // the quote itself is read next
          }
        } else {
          arg.append(run, u'\\');
          i += run;
        }
      } else if (c == u'"') {
        // A doubled quote inside quotes is one literal quote and the quoting goes on: "a""b" gives
        // a"b. Outside quotes the pair opens and closes, adding nothing.
        if (quoted && i + 1 < n && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    // Pushed even when empty, which is how "" becomes an empty argument.
    args.push_back(std::move(arg));
  }
  return args;
}

}  // namespace selenodia::programs

namespace selenodia::shell {
namespace {

struct BuiltIn {
  const char16_t* devicePath;
  BuiltInProc start;
};

// Paths must be in normalized form, since FindBuiltIn compares them as they stand apart from case.
const BuiltIn kBuiltIns[] = {
    {u"\\Windows\\clock.exe", StartClock},
};

/* Associations the device has without any key of its own. */
struct DefaultAssociation {
  const char16_t* name;
  const char16_t* command;
};
const DefaultAssociation kDefaultAssociations[] = {
    {u"http", u"\"\\Windows\\iexplore.exe\" \"%1\""},
    {u"https", u"\"\\Windows\\iexplore.exe\" \"%1\""},
    {u".htm", u"\"\\Windows\\iexplore.exe\" \"%1\""},
    {u".html", u"\"\\Windows\\iexplore.exe\" \"%1\""},
};

/* The default value of HKEY_CLASSES_ROOT `path` when it is a non-empty
 * string. */
bool ReadClassDefault(const std::u16string& path, std::u16string* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, 0, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  bool ok = false;
  // The first query fetches just type and size in bytes. Less than one character leaves nothing to
  // read.
  if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
      size >= sizeof(WCHAR)) {
    std::u16string buffer(size / sizeof(WCHAR), u'\0');
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
        ERROR_SUCCESS) {
      // The stored size normally counts the terminator, which must not stay in the string; a value
      // stored without one still ends at the buffer's own.
      buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
      *value = buffer;
      ok = !buffer.empty();
    }
  }
  RegCloseKey(key);
  return ok;
}

bool ReadCommand(const std::u16string& classKey, std::u16string* command) {
  return ReadClassDefault(classKey + u"\\Shell\\Open\\Command", command);
}

}  // namespace

BuiltInProc FindBuiltIn(std::u16string_view devicePath, std::u16string* tablePath) {
  for (const BuiltIn& b : kBuiltIns) {
    if (kernel::SameIgnoringCase(b.devicePath, devicePath)) {
      if (tablePath) *tablePath = b.devicePath;
      return b.start;
    }
  }
  return nullptr;
}

bool RegisteredHostProgram(std::u16string_view devicePath, std::filesystem::path* hostProgram) {
  for (const programs::Registration& r : programs::Registered()) {
    if (kernel::SameIgnoringCase(r.devicePath, devicePath)) {
      *hostProgram = r.hostProgram;
      return true;
    }
  }
  return false;
}

// Looks for a command under the name itself, then under the class its default value names, then in
// the built-in table, so the registry overrides the table. With ".txt" set to "txtfile", the
// second step reads txtfile\Shell\Open\Command.
bool FindAssociation(std::u16string_view name, std::u16string* command) {
  // A separator would let the name reach into some deeper registry key.
  if (name.empty() || name.find_first_of(u"\\/") != std::u16string_view::npos) return false;
  std::u16string key(name);
  std::u16string className;
  if (ReadCommand(key, command)) return true;
  // The class name is followed for one step only, so classes naming each other cannot cause a
  // loop.
  if (ReadClassDefault(key, &className) && className.find(u'\\') == std::u16string::npos &&
      ReadCommand(className, command))
    return true;
  for (const DefaultAssociation& d : kDefaultAssociations) {
    if (kernel::SameIgnoringCase(d.name, name)) {
      *command = d.command;
      return true;
    }
  }
  return false;
}

// The child is left for the caller to wait for, by *pid.
bool SpawnHostProgram(const std::filesystem::path& program, std::u16string_view devicePath,
                      const std::vector<std::u16string>& arguments, pid_t* pid, int* error) {
  std::vector<std::string> args{program.string()};
  for (const std::u16string& a : arguments) args.push_back(text::Utf8(a));
  // The equals sign belongs to the prefix, so a longer name such as SELENODIA_DEVICE_X passes
  // through. Inherited values are dropped because a duplicate could hide the new one.
  const std::string deviceVariable = "SELENODIA_DEVICE=";
  const std::string programVariable = std::string(kProgramVariable) + "=";
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (!std::string_view(*e).starts_with(deviceVariable) && !std::string_view(*e).starts_with(programVariable))
      env.emplace_back(*e);
  env.push_back(deviceVariable + device::Folder().string());
  env.push_back(programVariable + text::Utf8(devicePath));
  // These pointers go into the strings of args and env, so both vectors must be complete by now:
  // growing one would leave them dangling.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The platform's own descriptors (the registry database, watches) stay here.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The path is used as given, without a PATH search. The error comes back as the result, not
  // through errno.
  int rc = posix_spawn(pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (error) *error = rc;
    return false;
  }
  return true;
}

}  // namespace selenodia::shell

namespace selenodia::programs {

// Stands after the table because it reads kBuiltIns, which is private to this source file.
std::vector<std::u16string> BuiltIns() {
  std::vector<std::u16string> out;
  for (const shell::BuiltIn& b : shell::kBuiltIns) out.emplace_back(b.devicePath);
  return out;
}

}  // namespace selenodia::programs
