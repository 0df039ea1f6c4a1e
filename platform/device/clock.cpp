// The device clock. See selenodia/clock.h.
//
// The mode is read from the device setting "clock" when this process first
// asks the clock of a device, again after Use() switches devices, and
// whenever the setting's value in this process changes (device::SetSetting,
// --at). The setters change the mode of this process alone: like
// SELENODIA_CLOCK they last for the run (a script's clock, a held stylus),
// and the stored setting stays as it was. A process that is already running
// does not see another process's change: its settings were read when it
// started.
//
// The "Time" write is decided under the clock's lock (which minute was
// written last) and done outside it, so a registry notification that reads
// the clock cannot deadlock.

#include "selenodia/clock.h"

#include <winreg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "kernel/calendar.h"
#include "kernel/nls_settings.h"
#include "selenodia/device.h"

namespace selenodia::clock {
namespace {

enum class Mode { Real, Offset, Fixed };

struct State {
  std::mutex mutex;
  bool loaded = false;
  unsigned generation = 0;
  Mode mode = Mode::Real;
  long long fixed = 0;   // ticks, Mode::Fixed
  long long offset = 0;  // ticks, Mode::Offset
  std::string seen;      // the "clock" setting the mode was last read from or stored as
  device::SettingReader setting{"clock", "real"};
  bool written = false;  // "Time" written for this device by this process
  long long writtenMinute = 0;
};

State& state() {
  static State s;
  return s;
}

long long RealTicks() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return nls::kUnixEpochTicks + ns / 100;
}

bool ParseDigits(std::string_view& s, size_t n, int* out) {
  if (s.size() < n) return false;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  s.remove_prefix(n);
  *out = v;
  return true;
}

// "<seconds>" with an optional sign and a fraction of up to 7 digits.
bool ParseSeconds(std::string_view s, long long* ticks) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  long long whole = 0;
  size_t i = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (whole > 100000000000LL) return false;  // beyond any sensible offset
    whole = whole * 10 + (s[i] - '0');
  }
  if (i == 0) return false;
  long long frac = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    int digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
      if (digits >= 7) return false;
      frac = frac * 10 + (s[i] - '0');
    }
    if (digits == 0) return false;
    for (; digits < 7; ++digits) frac *= 10;
  }
  if (i != s.size()) return false;
  const long long t = whole * kTicksPerSecond + frac;
  *ticks = negative ? -t : t;
  return true;
}

std::string FormatSeconds(long long ticks) {
  const bool negative = ticks < 0;
  const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(ticks) : ticks;
  char buf[48];
  const unsigned long long frac = a % kTicksPerSecond;
  if (frac == 0) {
    snprintf(buf, sizeof buf, "%s%llu", negative ? "-" : "", a / kTicksPerSecond);
  } else {
    snprintf(buf, sizeof buf, "%s%llu.%07llu", negative ? "-" : "", a / kTicksPerSecond, frac);
    std::string s(buf);
    while (s.back() == '0') s.pop_back();
    return s;
  }
  return buf;
}

// An ISO 8601 instant (see ParseInstant); `zoned` tells whether it carried
// a zone designator. Without one, `ticks` is the local time read as UT.
bool ParseInstantText(std::string_view text, long long* ticks, bool* zoned);

// A "clock" value read into a mode; false for a value that is none. With
// `convert` a zoneless instant is local time in `zone` (the device's when
// null); without, it stays as read, which is enough to validate.
struct ModeValue {
  Mode mode = Mode::Real;
  long long ticks = 0;  // the fixed instant, or the offset
};
bool ParseMode(std::string_view text, const std::string* zone, bool convert, ModeValue* out) {
  if (text.empty() || text == "real" || text == "now") {
    *out = {};
    return true;
  }
  if (text.starts_with("offset:")) {
    out->mode = Mode::Offset;
    return ParseSeconds(text.substr(7), &out->ticks);
  }
  bool zoned = false;
  if (!ParseInstantText(text, &out->ticks, &zoned)) return false;
  out->mode = Mode::Fixed;
  if (!zoned && convert) out->ticks = std::max(0LL, nls::LocalToUniversal(out->ticks, zone));
  return true;
}

void LoadMode(State& s, const std::string& setting) {
  ModeValue value;
  if (!ParseMode(setting, nullptr, true, &value)) value = {};
  s.mode = value.mode;
  s.offset = value.mode == Mode::Offset ? value.ticks : 0;
  if (value.mode == Mode::Fixed) s.fixed = value.ticks;
}

// Brings the state to the device in use and to its "clock" setting when
// someone else in this process changed that (device::SetSetting); either
// counts as setting the clock, so "Time" is due again. The caller holds
// the lock.
void Ensure(State& s) {
  const unsigned generation = device::Generation();
  const std::string& setting = s.setting.Value();
  if (s.loaded && s.generation == generation && s.seen == setting) return;
  s.loaded = true;
  s.generation = generation;
  s.written = false;
  LoadMode(s, setting);
  s.seen = setting;
}

long long NowLocked(const State& s) {
  switch (s.mode) {
    case Mode::Fixed: return s.fixed;
    case Mode::Offset: return RealTicks() + s.offset;
    case Mode::Real: break;
  }
  return RealTicks();
}

// A mode as the setting stores it; "" for the real clock (no setting).
std::string ModeText(const ModeValue& v) {
  switch (v.mode) {
    case Mode::Fixed: return FormatInstant(v.ticks);
    case Mode::Offset: return "offset:" + FormatSeconds(v.ticks);
    case Mode::Real: break;
  }
  return {};
}

long long MinuteOf(long long ticks) {
  return ticks >= 0 ? ticks / kTicksPerMinute : (ticks - kTicksPerMinute + 1) / kTicksPerMinute;
}

// Writes HKLM\System\State\DateTime "Time" with the given instant. Unless
// `force`d, a value already in the same minute (written by another process
// of the device) is left alone, so that watchers see one change a minute.
void WriteTime(long long ticks, bool force) {
  const unsigned long long u = static_cast<unsigned long long>(ticks);
  const FILETIME ft{static_cast<DWORD>(u & 0xffffffffu), static_cast<DWORD>(u >> 32)};
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime", 0, nullptr, 0, 0, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return;
  FILETIME stored{};
  DWORD type = 0, size = sizeof stored;
  const bool same = !force &&
                    RegQueryValueExW(key, u"Time", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) ==
                        ERROR_SUCCESS &&
                    type == REG_BINARY && size == sizeof stored &&
                    MinuteOf(static_cast<long long>((static_cast<unsigned long long>(stored.dwHighDateTime) << 32) |
                                                    stored.dwLowDateTime)) == MinuteOf(ticks);
  if (!same) RegSetValueExW(key, u"Time", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&ft), sizeof ft);
  RegCloseKey(key);
}

// Decides under the lock whether "Time" is due (always when `force`), and
// records the minute as written. Answers the instant to write, or -1.
long long DueLocked(State& s, bool force) {
  const long long now = NowLocked(s);
  const long long minute = MinuteOf(now);
  if (!force && s.written && s.writtenMinute == minute) return -1;
  s.written = true;
  s.writtenMinute = minute;
  return now < 0 ? 0 : now;
}

// Applies a change of mode to this process's clock and writes "Time" when
// due.
template <typename Change>
void ChangeClock(bool force, Change change) {
  State& s = state();
  long long due = -1;
  {
    std::lock_guard lock(s.mutex);
    Ensure(s);
    change(s);
    due = DueLocked(s, force);
  }
  if (due >= 0) WriteTime(due, force);
}

}  // namespace

namespace {

bool ParseInstantText(std::string_view text, long long* ticks, bool* zoned) {
  std::string_view s = text;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  long long frac = 0;
  if (!ParseDigits(s, 4, &year) || s.empty() || s[0] != '-') return false;
  s.remove_prefix(1);
  if (!ParseDigits(s, 2, &month) || s.empty() || s[0] != '-') return false;
  s.remove_prefix(1);
  if (!ParseDigits(s, 2, &day)) return false;
  if (!s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == ' ')) {
    s.remove_prefix(1);
    if (!ParseDigits(s, 2, &hour) || s.empty() || s[0] != ':') return false;
    s.remove_prefix(1);
    if (!ParseDigits(s, 2, &minute)) return false;
    if (!s.empty() && s[0] == ':') {
      s.remove_prefix(1);
      if (!ParseDigits(s, 2, &second)) return false;
      if (!s.empty() && (s[0] == '.' || s[0] == ',')) {
        s.remove_prefix(1);
        int digits = 0;
        while (!s.empty() && s[0] >= '0' && s[0] <= '9') {
          if (++digits > 7) return false;
          frac = frac * 10 + (s[0] - '0');
          s.remove_prefix(1);
        }
        if (digits == 0) return false;
        for (; digits < 7; ++digits) frac *= 10;
      }
    }
  }
  int offsetMinutes = 0;
  *zoned = !s.empty();
  if (!s.empty()) {
    if (s == "Z" || s == "z") {
      s.remove_prefix(1);
    } else if (s[0] == '+' || s[0] == '-') {
      const int sign = s[0] == '-' ? -1 : 1;
      s.remove_prefix(1);
      int oh = 0, om = 0;
      if (!ParseDigits(s, 2, &oh)) return false;
      if (!s.empty() && s[0] == ':') s.remove_prefix(1);
      if (!s.empty() && !ParseDigits(s, 2, &om)) return false;
      if (oh > 18 || om > 59) return false;
      offsetMinutes = sign * (oh * 60 + om);
    } else {
      return false;
    }
  }
  if (!s.empty()) return false;
  // 24:00 is not accepted; a leap second is not either.
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  long long t = 0;
  if (!nls::SystemTimeToTicks(st, &t)) return false;
  t += frac - offsetMinutes * kTicksPerMinute;
  if (t < 0) return false;
  *ticks = t;
  return true;
}

}  // namespace

bool ParseInstant(std::string_view text, long long* ticks) {
  bool zoned = false;
  return ParseInstantText(text, ticks, &zoned);
}

bool ParseDeviceInstant(std::string_view text, long long* ticks) {
  ModeValue value;
  if (!ParseMode(text, nullptr, true, &value) || value.mode != Mode::Fixed) return false;
  *ticks = value.ticks;
  return true;
}

bool ReadSetting(std::string_view text, std::string* stored, const std::string* zone) {
  ModeValue value;
  if (!ParseMode(text, zone, stored != nullptr, &value)) return false;
  if (!stored) return true;
  *stored = ModeText(value);
  return true;
}

std::string FormatInstant(long long ticks) {
  if (ticks < 0) ticks = 0;
  SYSTEMTIME st;
  nls::TicksToSystemTime(ticks, &st);
  char buf[48];
  snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
           st.wSecond);
  std::string out(buf);
  const long long frac = ticks % kTicksPerSecond;
  if (frac != 0) {
    snprintf(buf, sizeof buf, ".%07lld", frac);
    std::string f(buf);
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return out + "Z";
}

void SetFixed(long long ticks) {
  if (ticks < 0) ticks = 0;
  ChangeClock(true, [ticks](State& s) {
    s.mode = Mode::Fixed;
    s.fixed = ticks;
  });
}

bool SetFixed(const SYSTEMTIME& utc) {
  long long ticks = 0;
  if (!nls::SystemTimeToTicks(utc, &ticks)) return false;
  SetFixed(ticks);
  return true;
}

bool SetFixed(std::string_view iso8601) {
  long long ticks = 0;
  if (!ParseInstant(iso8601, &ticks)) return false;
  SetFixed(ticks);
  return true;
}

void Advance(long long milliseconds) {
  const long long delta = milliseconds * kTicksPerMillisecond;
  ChangeClock(false, [delta](State& s) {
    if (s.mode == Mode::Fixed) {
      s.fixed = s.fixed + delta < 0 ? 0 : s.fixed + delta;
    } else {
      s.mode = Mode::Offset;
      s.offset += delta;
    }
  });
}

void SetReal() {
  ChangeClock(true, [](State& s) {
    s.mode = Mode::Real;
    s.offset = 0;
  });
}

void SetOffsetMilliseconds(long long milliseconds) {
  ChangeClock(true, [milliseconds](State& s) {
    s.mode = Mode::Offset;
    s.offset = milliseconds * kTicksPerMillisecond;
  });
}

void SetOffset(long long seconds) { SetOffsetMilliseconds(seconds * 1000); }

long long Now() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Ensure(s);
  return NowLocked(s);
}

FILETIME NowFileTime() {
  const unsigned long long u = static_cast<unsigned long long>(Now());
  return FILETIME{static_cast<DWORD>(u & 0xffffffffu), static_cast<DWORD>(u >> 32)};
}

bool IsFixed() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Ensure(s);
  return s.mode == Mode::Fixed;
}

void Poll() {
  State& s = state();
  long long due = -1;
  {
    std::lock_guard lock(s.mutex);
    Ensure(s);
    due = DueLocked(s, false);
  }
  if (due >= 0) WriteTime(due, false);
}

long long MillisecondsToNextMinute() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  Ensure(s);
  const long long now = NowLocked(s);
  const long long minute = MinuteOf(now);
  if (!s.written || s.writtenMinute != minute) return 0;
  if (s.mode == Mode::Fixed) return kNever;
  const long long left = (minute + 1) * kTicksPerMinute - now;
  const long long ms = (left + kTicksPerMillisecond - 1) / kTicksPerMillisecond;
  return ms < 1 ? 1 : ms;
}

}  // namespace selenodia::clock
