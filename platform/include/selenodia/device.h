/*
 * selenodia/device.h: the device itself, as the programs and tests that host
 * the device libraries see it.
 *
 * A device is a folder on the host:
 *   files/        the device's file system; device path "\" maps here
 *   registry.db   the device's registry (SQLite)
 *   device.conf   the device's settings, one "key=value" a line
 *   device.conf.lock  held by each writer of device.conf
 *
 * The folder in use is, in this order: the one given to Use(); the
 * environment variable SELENODIA_DEVICE; the program's --device DIR; a
 * folder "selenodia/device" in the user's data directory. It is created with
 * its standard folders on first use.
 *
 * Settings are strings. The clock, time zone, locale and user interface
 * language settings can be pinned for one run by the environment variables
 * SELENODIA_CLOCK, SELENODIA_TZ, SELENODIA_LOCALE and SELENODIA_UI_LANGUAGE,
 * which take precedence over what is stored. Each of these four goes
 * through its reader's test (the one the device reads it with): a value it
 * refuses in the environment is one line on standard error and exit 2, as
 * it is for the options (ApplyCommonOptions).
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

/* Stores settings in device.conf, an empty value removing its key: under
 * the lock every writer of the device holds, the file is read again and
 * only these keys change, so no writer loses another's keys; the new file
 * is written whole and synced before it is renamed into place, so a reader
 * never sees half a file. On failure (a full disk, a read-only folder) the
 * file and this process's settings stay as they were, and `error` gets one
 * line. */
bool StoreSettings(const std::vector<std::pair<std::string, std::string>>& changes, std::string* error);

/* Stores one setting as StoreSettings does. A setting that cannot be
 * stored still holds for this run, and is said once (per key and process)
 * on standard error. */
void SetSetting(std::string_view key, std::string_view value);

/* The options every program takes, consumed from its arguments:
 *   --device DIR    the device folder (SELENODIA_DEVICE still wins)
 *   --at TIME       stores the clock setting: fixed at an ISO 8601 instant
 *                   (one without a zone is local time in the zone this
 *                   command line leaves, stored as the UT instant it
 *                   names), or "now" / "" for the real clock
 *   --tz ZONE       stores the time zone setting (IANA name, UTC±hh:mm,
 *                   ±hh:mm)
 *   --locale L      stores the user locale setting (LCID or tag)
 *   --ui-language L stores the user interface language setting (the same
 *                   forms; unset, the locale's language is used)
 * All are stored at once, after every value passed its reader's test. On
 * success, argv keeps the remaining arguments (argv[0] first) and argc
 * their count. Returns false with `error` set to a one-line message, and
 * device.conf unchanged, on a missing or refused value (also one in the
 * environment) or when the settings cannot be stored. */
bool ApplyCommonOptions(int& argc, char** argv, std::string* error);

/* The help text lines for the options above, for a program's --help. */
const char* CommonOptionsHelp();

}  // namespace selenodia::device

#endif /* SELENODIA_DEVICE_H */
