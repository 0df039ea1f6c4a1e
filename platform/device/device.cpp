// The device folder and its settings. See selenodia/device.h.
//
// device.conf is read once per device into memory. A change is a
// read-modify-write of the keys changed, under an exclusive lock of
// device.conf.lock that every writer of the device takes: the file is read
// again, the keys changed, and the new file written whole to a temporary,
// checked and synced, then renamed into place. So another process's keys,
// stored since this one read the file, are kept, and a full disk or a
// read-only folder leaves the file as it was. Values from the environment
// and the options go through the reader of each setting (CheckSetting).

#include "selenodia/device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "kernel/nls_settings.h"
#include "selenodia/clock.h"

namespace selenodia::device {
namespace fs = std::filesystem;

namespace {

// Settles which folder holds the device and keeps the settings from its device.conf in memory. The
// functions that read or change stored settings take the mutex, then call Resolve and
// LoadSettings, in that order, before they use the map. A new folder moves both counters, while a
// load or a changed setting moves the revision alone; SettingReader compares the revision to reuse
// its copy without the lock. For three keys an environment variable, when set, wins over the
// stored value.
struct State {
  std::recursive_mutex mutex;
  fs::path folder;           // empty until resolved
  fs::path commandLineFolder;
  // Changed under the lock, read without it by Generation() and
  // SettingReader once the folder is resolved.
  std::atomic<bool> resolved{false};
  std::atomic<unsigned> generation{0};
  std::atomic<unsigned> revision{0};  // moves whenever the stored settings may differ
  std::vector<std::function<void()>> hooks;
  // False means that the map does not yet belong to the current folder; LoadSettings then reads it
  // afresh.
  bool settingsLoaded = false;
  std::map<std::string, std::string, std::less<>> settings;
};

State& state() {
  static State s;
  return s;
}

fs::path DefaultFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (data && *data) {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / ".local" / "share";
  }
  return base / "selenodia" / "device";
}

// Creates the folder layout of a new device; harmless on an existing one.
void Prepare(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder / "files" / "Windows", ec);
  fs::create_directories(folder / "files" / "Program Files", ec);
  fs::create_directories(folder / "files" / "My Documents", ec);
  fs::create_directories(folder / "files" / "Temp", ec);
}

using SettingMap = std::map<std::string, std::string, std::less<>>;

// Reads a settings file; a missing file has no settings. False (with
// `error`) when the file is there but cannot be read.
bool ReadSettingsFile(const fs::path& file, SettingMap* out, std::string* error) {
  out->clear();
  std::ifstream in(file);
  if (!in) {
    std::error_code ec;
    if (!fs::exists(file, ec) && !ec) return true;
    if (error) *error = "cannot read " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    (*out)[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return true;
}

void LoadSettings(State& s) {
  if (s.settingsLoaded) return;
  s.settingsLoaded = true;
  ++s.revision;
  ReadSettingsFile(s.folder / "device.conf", &s.settings, nullptr);
}

std::string SystemError(const std::string& what, const fs::path& file) {
  return "cannot " + what + " " + file.string() + ": " + std::strerror(errno);
}

// Writes all of `data` to `fd`; false (errno set) on any short or failed
// write.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces `file` by a file holding `settings`: written whole, synced and
// renamed into place, or (false, with `error`) nothing changed.
bool WriteSettingsFile(const fs::path& file, const SettingMap& settings, std::string* error) {
  std::string text = "# Settings of this device; see selenodia/device.h\n";
  for (const auto& [k, v] : settings) text += k + '=' + v + '\n';
  fs::path temp = file;
  temp += ".new";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = SystemError("write", temp);
    return false;
  }
  bool ok = WriteAll(fd, text) && fsync(fd) == 0;
  if (!ok) *error = SystemError("write", temp);
  if (close(fd) != 0 && ok) {
    ok = false;
    *error = SystemError("write", temp);
  }
  if (ok && rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    *error = SystemError("replace", file);
  }
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself is made durable by syncing the folder.
  const int dir = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// The lock every writer of a device's settings holds for its
// read-modify-write (flock: between processes, and between threads since
// each holds its own descriptor). A folder where the lock cannot be made
// (read-only) cannot take the new file either; the write reports that.
class WriterLock {
 public:
  explicit WriterLock(const fs::path& folder) {
    const fs::path file = folder / "device.conf.lock";
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~WriterLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

 private:
  int fd_ = -1;
};

using Changes = std::vector<std::pair<std::string, std::string>>;

// Stores `changes` (an empty value removes its key) as a read-modify-write
// of device.conf; on success the settings in memory take them too. The
// caller holds the state's lock.
// Takes `changes` into `map`, an empty value removing its key.
void Apply(SettingMap& map, const Changes& changes) {
  for (const auto& [key, value] : changes) {
    if (value.empty()) map.erase(key);
    else map[key] = value;
  }
}

bool StoreLocked(State& s, const Changes& changes, std::string* error) {
  const fs::path file = s.folder / "device.conf";
  WriterLock lock(s.folder);
  SettingMap current;
  if (!ReadSettingsFile(file, &current, error)) return false;
  SettingMap next = current;
  Apply(next, changes);
  if (next != current) {
    std::string why;
    if (!WriteSettingsFile(file, next, &why)) {
      if (error) *error = why;
      return false;
    }
  }
  Apply(s.settings, changes);
  ++s.revision;
  return true;
}

// Picks the folder once: the environment first, then --device, then the default. The caller holds
// the lock.
const fs::path& Resolve(State& s) {
  if (s.folder.empty()) {
    const char* env = std::getenv("SELENODIA_DEVICE");
    if (env && *env) {
      s.folder = env;
    } else if (!s.commandLineFolder.empty()) {
      s.folder = s.commandLineFolder;
    } else {
      s.folder = DefaultFolder();
    }
    std::error_code ec;
    // An absolute path keeps the device in place when the working directory changes later.
    fs::path abs = fs::absolute(s.folder, ec);
    if (!ec) s.folder = abs.lexically_normal();
    Prepare(s.folder);
    s.settingsLoaded = false;
    ++s.generation;
    ++s.revision;
    // Set last, because readers that see it go on to read the counters without the lock.
    s.resolved = true;
  }
  return s.folder;
}

// The settings that options and the environment give, each with its
// reader's test of a value and what that value has to be.
struct Checked {
  const char* key;
  const char* option;
  const char* variable;
  bool (*valid)(const std::string& value);
  const char* what;      // "a time zone"
  const char* expected;  // the forms accepted
};

bool ValidClock(const std::string& v) { return clock::ReadSetting(v, nullptr); }

constexpr Checked kChecked[] = {
    {"clock", "--at", "SELENODIA_CLOCK", ValidClock, "an instant",
     "ISO 8601 such as 2010-01-01T12:00:00Z, or now"},
    {"tz", "--tz", "SELENODIA_TZ", nls::IsZoneSetting, "a time zone",
     "an IANA name such as Asia/Tokyo, UTC+09:00 or +09:00"},
    {"locale", "--locale", "SELENODIA_LOCALE", nls::IsLocaleSetting, "a locale",
     "an LCID such as 1041 or 0x0411, or a tag such as ja-JP"},
    {"ui-language", "--ui-language", "SELENODIA_UI_LANGUAGE", nls::IsLocaleSetting, "a language",
     "an LCID such as 1041 or 0x0411, or a tag such as ja-JP"},
};

const Checked* FindChecked(std::string_view key) {
  for (const auto& c : kChecked)
    if (key == c.key) return &c;
  return nullptr;
}

// "--tz 'Mars/Olympus': not a time zone (...)", for an option or, as
// "SELENODIA_TZ='Mars/Olympus'", a variable.
std::string Refusal(const Checked& c, const char* name, std::string_view value) {
  const char* joint = name[0] == '-' ? " '" : "='";
  return std::string(name) + joint + std::string(value) + "': not " + c.what + " (" + c.expected + ")";
}

// The environment's override of `c`, or null. A value its reader refuses
// ends the program: one line on standard error, exit 2 (ApplyCommonOptions
// says it first, cleanly, in the programs that call it).
const char* Override(const Checked& c) {
  const char* value = std::getenv(c.variable);
  if (!value || !*value) return nullptr;
  static std::mutex mutex;
  static std::set<std::string> accepted;  // "NAME=value" already checked
  const std::string entry = std::string(c.variable) + '=' + value;
  {
    std::lock_guard lock(mutex);
    if (accepted.count(entry)) return value;
  }
  if (!c.valid(value)) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, Refusal(c, c.variable, value).c_str());
    std::_Exit(2);
  }
  std::lock_guard lock(mutex);
  accepted.insert(entry);
  return value;
}

// Says once per key that a setting could not be stored.
void SayNotStored(std::string_view key, const std::string& error) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> said;
  std::lock_guard lock(mutex);
  if (!said.emplace(key).second) return;
  std::fprintf(stderr, "%s: setting %.*s not stored: %s\n", program_invocation_short_name, static_cast<int>(key.size()),
               key.data(), error.c_str());
}

}  // namespace

fs::path Folder() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return Resolve(s);
}

fs::path FilesRoot() { return Folder() / "files"; }

void Use(const fs::path& folder) {
  State& s = state();
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    fs::path abs = fs::absolute(folder, ec);
    fs::path next = ec ? folder : abs.lexically_normal();
    // Choosing the folder already in use moves no counter and runs no hook.
    if (next == s.folder) return;
    s.folder = next;
    Prepare(s.folder);
    s.settingsLoaded = false;
    ++s.generation;
    ++s.revision;
    s.resolved = true;
    hooks = s.hooks;
  }
  // Run from a copy and outside the lock, so a hook may register another or wait for a thread that
  // needs the settings.
  for (auto& hook : hooks) hook();
}

unsigned Generation() {
  State& s = state();
  if (s.resolved) return s.generation;
  std::lock_guard lock(s.mutex);
  Resolve(s);
  return s.generation;
}

void OnDeviceChange(std::function<void()> hook) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.hooks.push_back(std::move(hook));
}

std::string StoredSetting(std::string_view key, std::string_view fallback) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Resolve(s);
  LoadSettings(s);
  auto it = s.settings.find(key);
  return it == s.settings.end() ? std::string(fallback) : it->second;
}

std::vector<std::pair<std::string, std::string>> StoredSettings(std::string_view prefix) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Resolve(s);
  LoadSettings(s);
  std::vector<std::pair<std::string, std::string>> out;
  // The map is sorted, so the matching keys lie together: for "a." the walk begins at "a.x" and
  // stops at "b".
  for (auto it = s.settings.lower_bound(prefix); it != s.settings.end() && it->first.starts_with(prefix); ++it)
    out.emplace_back(it->first, it->second);
  return out;
}

std::string Setting(std::string_view key, std::string_view fallback) {
  if (const Checked* c = FindChecked(key))
    if (const char* value = Override(*c)) return value;
  return StoredSetting(key, fallback);
}

bool StoreSettings(const std::vector<std::pair<std::string, std::string>>& changes, std::string* error) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Resolve(s);
  LoadSettings(s);
  return StoreLocked(s, changes, error);
}

void SetSetting(std::string_view key, std::string_view value) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Resolve(s);
  LoadSettings(s);
  std::string error;
  const Changes one{{std::string(key), std::string(value)}};
  if (StoreLocked(s, one, &error)) return;
  // Not stored: it still holds for this run.
  SayNotStored(key, error);
  Apply(s.settings, one);
  ++s.revision;
}

SettingReader::SettingReader(std::string_view key, std::string_view fallback)
    : key_(key), fallback_(fallback), variable_(FindChecked(key) ? FindChecked(key)->variable : nullptr) {}

const std::string& SettingReader::Value() {
  const char* env = variable_ ? std::getenv(variable_) : nullptr;
  if (env && *env) {
    if (!read_ || !overridden_ || value_ != env) value_ = Override(*FindChecked(key_));
    read_ = overridden_ = true;
    return value_;
  }
  State& s = state();
  if (read_ && !overridden_ && s.resolved && revision_ == s.revision) return value_;
  std::lock_guard lock(s.mutex);
  Resolve(s);
  if (read_ && !overridden_ && revision_ == s.revision && s.settingsLoaded) return value_;
  LoadSettings(s);
  auto it = s.settings.find(key_);
  value_ = it == s.settings.end() ? fallback_ : it->second;
  revision_ = s.revision;
  read_ = true;
  overridden_ = false;
  return value_;
}

bool ApplyCommonOptions(int& argc, char** argv, std::string* error) {
  auto fail = [error](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  for (const auto& c : kChecked) {
    const char* value = std::getenv(c.variable);
    if (value && *value && !c.valid(value)) return fail(Refusal(c, c.variable, value));
  }
  std::map<std::string, std::string> pending;  // key -> value, the last one given
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const Checked* c = nullptr;
    for (const auto& k : kChecked)
      if (arg == k.option) c = &k;
    if (!c && arg != "--device") {
      argv[out++] = argv[i];
      continue;
    }
    if (i + 1 >= argc) return fail(std::string(arg) + " needs a value");
    std::string value = argv[++i];
    if (!c) {
      State& s = state();
      std::lock_guard lock(s.mutex);
      s.commandLineFolder = value;
    } else if (!value.empty() && !c->valid(value)) {
      return fail(Refusal(*c, c->option, value));
    } else {
      pending[c->key] = value;
    }
  }
  argc = out;
  argv[argc] = nullptr;
  if (pending.empty()) return true;
  // An instant without a zone is local time in the zone this command line
  // leaves the device in, stored as the UT instant it names.
  if (auto clockValue = pending.find("clock"); clockValue != pending.end()) {
    const char* tzOverride = std::getenv("SELENODIA_TZ");
    auto tz = pending.find("tz");
    std::optional<std::string> zone;
    if (tzOverride && *tzOverride) zone = tzOverride;
    else if (tz != pending.end()) zone = tz->second;
    std::string stored;
    clock::ReadSetting(clockValue->second, &stored, zone ? &*zone : nullptr);
    clockValue->second = stored;
  }
  std::string why;
  if (!StoreSettings({pending.begin(), pending.end()}, &why))
    return fail("cannot store the device's settings: " + why);
  return true;
}

const char* CommonOptionsHelp() {
  return "  --device DIR   the device folder (default: ~/.local/share/selenodia/device;\n"
         "                 SELENODIA_DEVICE overrides)\n"
         "  --at TIME      fix the device clock at an ISO 8601 instant, local time\n"
         "                 without a zone; now for the real clock (stored)\n"
         "  --tz ZONE      the device time zone: an IANA name, UTC+hh:mm or +hh:mm (stored)\n"
         "  --locale L     the device user locale: an LCID or a tag such as ja-JP (stored)\n"
         "  --ui-language L\n"
         "                 the language of the device's texts, an LCID or a tag (stored;\n"
         "                 by default the locale's language)\n";
}

}  // namespace selenodia::device
