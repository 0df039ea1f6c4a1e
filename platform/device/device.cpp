// The device folder and its settings. See selenodia/device.h.

#include "selenodia/device.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

namespace selenodia::device {
namespace fs = std::filesystem;

namespace {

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

void LoadSettings(State& s) {
  if (s.settingsLoaded) return;
  s.settingsLoaded = true;
  ++s.revision;
  s.settings.clear();
  std::ifstream in(s.folder / "device.conf");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    s.settings[line.substr(0, eq)] = line.substr(eq + 1);
  }
}

void SaveSettings(State& s) {
  fs::path target = s.folder / "device.conf";
  fs::path temp = target;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << "# Settings of this device; see selenodia/device.h\n";
    for (const auto& [k, v] : s.settings) out << k << '=' << v << '\n';
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
}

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
    fs::path abs = fs::absolute(s.folder, ec);
    if (!ec) s.folder = abs.lexically_normal();
    Prepare(s.folder);
    s.settingsLoaded = false;
    ++s.generation;
    ++s.revision;
    s.resolved = true;
  }
  return s.folder;
}

const char* OverrideVariable(std::string_view key) {
  if (key == "clock") return "SELENODIA_CLOCK";
  if (key == "tz") return "SELENODIA_TZ";
  if (key == "locale") return "SELENODIA_LOCALE";
  if (key == "ui-language") return "SELENODIA_UI_LANGUAGE";
  return nullptr;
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
    if (next == s.folder) return;
    s.folder = next;
    Prepare(s.folder);
    s.settingsLoaded = false;
    ++s.generation;
    ++s.revision;
    s.resolved = true;
    hooks = s.hooks;
  }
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
  for (auto it = s.settings.lower_bound(prefix); it != s.settings.end() && it->first.starts_with(prefix); ++it)
    out.emplace_back(it->first, it->second);
  return out;
}

std::string Setting(std::string_view key, std::string_view fallback) {
  if (const char* var = OverrideVariable(key)) {
    const char* value = std::getenv(var);
    if (value && *value) return value;
  }
  return StoredSetting(key, fallback);
}

void SetSetting(std::string_view key, std::string_view value) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Resolve(s);
  LoadSettings(s);
  if (value.empty()) {
    auto it = s.settings.find(key);
    if (it != s.settings.end()) s.settings.erase(it);
  } else {
    s.settings[std::string(key)] = std::string(value);
  }
  ++s.revision;
  SaveSettings(s);
}

SettingReader::SettingReader(std::string_view key, std::string_view fallback)
    : key_(key), fallback_(fallback), variable_(OverrideVariable(key)) {}

const std::string& SettingReader::Value() {
  const char* env = variable_ ? std::getenv(variable_) : nullptr;
  if (env && *env) {
    if (!read_ || !overridden_ || value_ != env) value_ = env;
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
  struct Pending {
    std::string key;
    std::string value;
  };
  std::vector<Pending> settings;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const char* key = nullptr;
    if (arg == "--device") key = "";
    else if (arg == "--at") key = "clock";
    else if (arg == "--tz") key = "tz";
    else if (arg == "--locale") key = "locale";
    else if (arg == "--ui-language") key = "ui-language";
    if (!key) {
      argv[out++] = argv[i];
      continue;
    }
    if (i + 1 >= argc) {
      if (error) *error = std::string(arg) + " needs a value";
      return false;
    }
    std::string value = argv[++i];
    if (*key == '\0') {
      State& s = state();
      std::lock_guard lock(s.mutex);
      s.commandLineFolder = value;
    } else {
      settings.push_back({key, value});
    }
  }
  argc = out;
  argv[argc] = nullptr;
  for (const auto& p : settings) SetSetting(p.key, p.value);
  return true;
}

const char* CommonOptionsHelp() {
  return "  --device DIR   the device folder (default: ~/.local/share/selenodia/device;\n"
         "                 SELENODIA_DEVICE overrides)\n"
         "  --at TIME      fix the device clock at an ISO 8601 instant (stored)\n"
         "  --tz ZONE      the device time zone: an IANA name or an offset (stored)\n"
         "  --locale L     the device user locale: an LCID or a tag such as ja-JP (stored)\n"
         "  --ui-language L\n"
         "                 the language of the device's texts, an LCID or a tag (stored;\n"
         "                 by default the locale's language)\n";
}

}  // namespace selenodia::device
