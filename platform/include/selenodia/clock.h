/*
 * selenodia/clock.h: the device clock, for programs, automation and tests.
 *
 * The clock answers GetSystemTime and everything built on it. It runs in
 * one of three modes, kept in the device setting "clock" so that every
 * process of the device sees the same time:
 *   "real", "now" or unset  the host's real time
 *   "offset:<seconds>"      real time plus a signed offset (fractions allowed)
 *   an ISO 8601 instant     fixed there ("2010-01-01T09:00:00+09:00"); one
 *                           without a zone designator is the device's local
 *                           time, as ISO 8601 has it; "Z" or an offset mark
 *                           UT
 * ReadSetting is the one reader of these values: --at and SELENODIA_CLOCK
 * refuse what it refuses, and a stored value that is none of these reads as
 * "real". --at stores a local instant as the UT instant it named then, so a
 * later change of zone does not move a fixed clock. SELENODIA_CLOCK
 * overrides the stored value for one run (see selenodia/device.h). A
 * process reads the mode when it first uses the device's clock and again
 * when the "clock" setting changes in this process (device::SetSetting,
 * --at). The setters below change this process's clock alone and store
 * nothing: like SELENODIA_CLOCK, a script's clock and the time a stylus is
 * held last for the run, until the process switches devices or stores a
 * new "clock" setting.
 *
 * Instants are ticks: 100 ns intervals since 1601-01-01 00:00 UT, the
 * FILETIME count.
 *
 * Whenever the clock has entered a new minute since the last write, the
 * device writes HKEY_LOCAL_MACHINE "System\State\DateTime" value "Time"
 * (REG_BINARY, the FILETIME of the current UT), so that registry
 * notifications drive minute ticks as on the device. Setting the clock
 * always writes; advancing it writes once when the minute changed, however
 * many minutes were skipped; Poll() writes for a clock that ran into a new
 * minute by itself. Advance() and Poll() leave a "Time" that another process
 * already wrote in the same minute as it is, so a watcher sees one change a
 * minute however many processes run.
 *
 * All functions are thread-safe.
 */
#ifndef SELENODIA_CLOCK_H
#define SELENODIA_CLOCK_H

#include <string>
#include <string_view>

#include "windef.h"

namespace selenodia::clock {

inline constexpr long long kTicksPerMillisecond = 10000;
inline constexpr long long kTicksPerSecond = 10000000;
inline constexpr long long kTicksPerMinute = 60 * kTicksPerSecond;

/* What MillisecondsToNextMinute answers for a fixed clock: no minute
 * comes by itself. */
inline constexpr long long kNever = 0x7fffffffffffffffLL;

/* Fixes the clock at an instant (ticks, a UT SYSTEMTIME, or ISO 8601
 * text). The text form answers false and changes nothing when the text is
 * not an instant; the SYSTEMTIME form answers false for invalid fields. */
void SetFixed(long long ticks);
bool SetFixed(const SYSTEMTIME& utc);
bool SetFixed(std::string_view iso8601);

/* Moves the clock by `milliseconds` (negative moves it back): the fixed
 * instant of a fixed clock, the offset of a real or offset clock. */
void Advance(long long milliseconds);

/* Real time, and real time plus an offset. */
void SetReal();
void SetOffsetMilliseconds(long long milliseconds);
void SetOffset(long long seconds);

/* The current instant. */
long long Now();
FILETIME NowFileTime();

/* True while the clock is fixed. */
bool IsFixed();

/* Writes "Time" when the clock has entered a new minute since the last
 * write (and on the first call of a process). Message loops call it while
 * they wait. */
void Poll();

/* Milliseconds until the clock enters its next minute (at least 1), 0
 * when a write is already due, kNever for a fixed clock with nothing due. */
long long MillisecondsToNextMinute();

/* Reads a "clock" value (the forms above); false for anything else. With
 * `stored`, answers there the form to store: "" for the real clock (the
 * setting removed), "offset:<seconds>", or the UT instant "...Z", a local
 * instant read in `zone` (a "tz" value; the device's zone when null).
 * Without `stored` it only validates, and reads no zone. */
bool ReadSetting(std::string_view text, std::string* stored, const std::string* zone = nullptr);

/* An ISO 8601 instant as the device reads it (ParseInstant, where one
 * without a zone designator is local time in the device's zone). */
bool ParseDeviceInstant(std::string_view text, long long* ticks);

/* ISO 8601 text <-> ticks. Accepted: YYYY-MM-DD, then optionally 'T' or a
 * space, hh:mm, :ss, a fraction of up to 7 digits, and 'Z' or +hh:mm /
 * -hh:mm (also +hhmm, +hh); without a zone designator read as UT. Years
 * 1601 to 30827. */
bool ParseInstant(std::string_view text, long long* ticks);
/* "YYYY-MM-DDThh:mm:ssZ", with a fraction only when it is not 0. */
std::string FormatInstant(long long ticks);

}  // namespace selenodia::clock

#endif /* SELENODIA_CLOCK_H */
