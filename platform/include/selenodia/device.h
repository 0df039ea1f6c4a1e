/*
 * selenodia/device.h: the device itself, as the programs and tests that host
 * the device libraries see it.
 *
 * A device is a folder on the host:
 *   files/        the device's file system; device path "\" maps here
 *   registry.db   the device's registry (SQLite)
 *   device.conf   the device's settings, one "key=value" a line
 *
 * The folder in use is, in this order: the one given to Use(); the
 * environment variable SELENODIA_DEVICE; the program's --device DIR; a
 * folder "selenodia/device" in the user's data directory. It is created with
 * its standard folders on first use.
 *
 * Settings are strings. The clock, time zone, locale and user interface
 * language settings can be pinned for one run by the environment variables
 * SELENODIA_CLOCK, SELENODIA_TZ, SELENODIA_LOCALE and SELENODIA_UI_LANGUAGE,
 * which take precedence over what is stored.
 */
#ifndef SELENODIA_DEVICE_H
#define SELENODIA_DEVICE_H

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selenodia::device {

/* The device folder in use, resolved and created on first call. */
std::filesystem::path Folder();

/* Folder()/"files": what device path "\" names. */
std::filesystem::path FilesRoot();

/* Switches this process to the device in `folder` (created when missing).
 * Every subsystem drops what it holds of the previous device (open
 * registry, windows' screen, ...) through the change hooks. */
void Use(const std::filesystem::path& folder);

/* Counts the devices used by this process; a subsystem that caches device
 * state compares it to know when to reopen. */
unsigned Generation();

/* Runs `hook` after every Use() that changes the device. Hooks run in the
 * order they were added, on the thread that called Use(). */
void OnDeviceChange(std::function<void()> hook);

/* A setting of the device: the environment's override for "clock", "tz",
 * "locale" and "ui-language", else the stored value, else `fallback`. */
std::string Setting(std::string_view key, std::string_view fallback = {});

/* One setting read often (the clock and the time zone at every call): the
 * same answer as Setting(key, fallback), looked up again only when it can
 * have changed, that is when this process stored or reloaded settings or
 * switched devices since, or when the environment's override differs. A
 * reader is not locked: its owner keeps it under its own lock. */
class SettingReader {
 public:
  SettingReader(std::string_view key, std::string_view fallback);
  const std::string& Value();

 private:
  std::string key_, fallback_;
  const char* variable_;   // the environment's override, or null
  bool read_ = false;
  unsigned revision_ = 0;  // of the stored settings when last read
  bool overridden_ = false;
  std::string value_;
};

/* The stored value alone, ignoring environment overrides. */
std::string StoredSetting(std::string_view key, std::string_view fallback = {});

/* Every stored setting whose key starts with `prefix`, as (key, value)
 * pairs in key order. */
std::vector<std::pair<std::string, std::string>> StoredSettings(std::string_view prefix);

/* Stores a setting in device.conf (written whole and renamed into place, so
 * a reader never sees half a file). An empty value removes the key. */
void SetSetting(std::string_view key, std::string_view value);

/* The options every program takes, consumed from its arguments:
 *   --device DIR    the device folder (SELENODIA_DEVICE still wins)
 *   --at ISO8601    stores the clock setting (fixed at that instant)
 *   --tz ZONE       stores the time zone setting (IANA name or offset)
 *   --locale L      stores the user locale setting (LCID or tag)
 *   --ui-language L stores the user interface language setting (the same
 *                   forms; unset, the locale's language is used)
 * On success, argv keeps the remaining arguments (argv[0] first) and argc
 * their count. On a missing option value, returns false with `error` set to
 * a one-line message. */
bool ApplyCommonOptions(int& argc, char** argv, std::string* error);

/* The help text lines for the options above, for a program's --help. */
const char* CommonOptionsHelp();

}  // namespace selenodia::device

#endif /* SELENODIA_DEVICE_H */
