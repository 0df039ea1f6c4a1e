// selenodia-almanac: the item's astronomy on the command line.
//
// Every number printed comes from the item's own astronomy library, called
// exactly as the item calls it, so the program can be used to check the
// item's moon and rise/set pages against other sources:
//   time      calendar fields, Delta T and T of an instant
//   position  the Sun's and the Moon's coordinates and altitudes
//   phase     the new Moon, age, elongation and lit fraction of an instant
//   riseset   rise and set times for local days
// Default output is a table for people; --json prints one JSON object per
// line whose numbers read back to the same doubles (%.17g).
//
// --bias MINUTES pins the device's time zone to that fixed offset for this
// run (UT = local + bias); it is applied before the platform is first used.
// Bad arguments give one line on stderr and exit status 2.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "astro.h"
#include "selenodia/device.h"

namespace {

// The exit status main gives once it has caught a UsageError. A command that runs to its end
// returns 0.
constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: selenodia-almanac [OPTIONS] COMMAND [ARGS] [--json]\n"
    "\n"
    "commands:\n"
    "  time --mjd X | --utc YYYY-MM-DDTHH:MM:SS\n"
    "      calendar fields, day of week, Delta T, T and the instant back from T\n"
    "  position --mjd X --lat DEG --lon DEG\n"
    "      obliquity, Sun and Moon coordinates, sidereal time and altitudes\n"
    "  phase --mjd X [--lat DEG --lon DEG]\n"
    "      the new Moon before the instant, age, elongation, lit fraction, and\n"
    "      the bright limb's angle from the disc's north and from the zenith of the\n"
    "      place (default: Tokyo)\n"
    "  riseset --lat DEG --lon DEG --date YYYY-MM-DD [--days N]\n"
    "      rise and set of the Sun and the Moon for N local days (default 1)\n"
    "\n"
    "Instants are Modified Julian Dates in UT; latitude north and longitude\n"
    "east are positive.\n"
    "\n"
    "options:\n"
    "  --json           one JSON object per line instead of a table\n"
    "  --bias MINUTES   time zone for this run: UT = local time + MINUTES\n"
    "                   (-540 for UTC+09:00); default: the device's zone\n"
    "  --help           this text\n";

// A bad argument: the message for stderr.
struct UsageError {
  // Holds the text alone: main puts the program's name in front and the newline behind, so a
  // message has to stay on one line.
  std::string message;
};

// Every check ends here instead of returning a code. Because it is marked noreturn, Get and Run
// can end a path with it and need no return value after it. The commands do all their checks
// before the first printf, so a rejected call leaves stdout empty; a new check belongs before the
// output too.
[[noreturn]] void Fail(const std::string& message) { throw UsageError{message}; }

// The options of one command: "--name value" pairs and the --json flag.
struct Options {
  // Keyed by the name without its dashes, the same form Has, Get and the allowed lists use.
  std::map<std::string, std::string> values;
  bool json = false;

  bool Has(const char* name) const { return values.count(name) != 0; }
  // The reference points into the map, so it is good only while this Options object lives.
  const std::string& Get(const char* name) const {
    auto it = values.find(name);
    if (it == values.end()) Fail(std::string("missing --") + name);
    return it->second;
  }
};

// Takes just the words after the command, so index 0 is already an option. Names in `allowed` are
// written without dashes; a known option of another command is rejected like a misspelt one.
Options ParseOptions(int argc, char** argv, const std::vector<std::string>& allowed) {
  Options options;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // Needs no entry in `allowed`, takes no value and may be repeated without complaint.
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    // Tests for a leading "--". A lone value such as "-5" is therefore an unexpected argument,
    // while the same word after an option is taken as its value below.
    if (arg.rfind("--", 0) != 0) Fail("unexpected argument '" + arg + "'");
    const std::string name = arg.substr(2);
    bool known = false;
    for (const std::string& a : allowed) known = known || a == name;
    if (!known) Fail("unknown option '" + arg + "' for this command");
    if (i + 1 >= argc) Fail("missing value for " + arg);
    if (options.values.count(name)) Fail(arg + " given twice");
    // Takes the next word whatever it starts with, which is what lets "--lat -33.8688" work. The
    // increment also keeps the loop from reading the value as an option.
    options.values[name] = argv[++i];
  }
  return options;
}

// Reads the whole text as one finite double and holds it to low..high, both ends included. The
// name is used for the messages only.
double ParseNumber(const std::string& name, const std::string& text, double low, double high) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a value left by an
  // earlier call would look like a failure here.
  errno = 0;
  const double value = std::strtod(begin, &end);
  // An empty text needs its own test, because the end pointer then already stands on the
  // terminator. strtod also accepts "nan" and "inf", which only the isfinite test turns away;
  // "1e300" passes this line and fails the range check.
  if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
    Fail("--" + name + ": '" + text + "' is not a number");
  if (value < low || value > high) {
    char range[96];
    std::snprintf(range, sizeof range, " is outside %.10g to %.10g", low, high);
    Fail("--" + name + ": " + text + range);
  }
  return value;
}

// The same scheme as ParseNumber for whole numbers: "2.5" stops the scan at the point and is
// refused, not cut to 2. Base 10 is fixed, so a leading zero does not mean octal.
long ParseInteger(const std::string& name, const std::string& text, long low, long high) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE)
    Fail("--" + name + ": '" + text + "' is not a whole number");
  if (value < low || value > high)
    Fail("--" + name + ": " + text + " is outside " + std::to_string(low) + " to " +
         std::to_string(high));
  return value;
}

// Gregorian rule: 2028 is leap, 1900 is not (divisible by 100), 2000 is (divisible by 400).
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table without a check, so m must be 1 to 12. ParseCivil tests the month
// earlier in the same condition, and the short circuit keeps a month of 0 or 13 from getting here.
int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads `count` unsigned decimal digits at text[pos].
bool Digits(const std::string& text, size_t pos, size_t count, int* value) {
  // Checked before the loop, so a text that ends early gives false and no index runs past it. On
  // failure `value` is left as it was.
  if (pos + count > text.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Builds the number from the left: "2010" gives 2, 20, 201, 2010. The callers ask for at most
    // four digits, far from the limits of int.
    v = v * 10 + (text[i] - '0');
  }
  *value = v;
  return true;
}

struct CivilDate {
  // The zeros matter for a date without a time: the time fields are then never written and stand
  // for midnight.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "YYYY-MM-DD", then with `withTime` "THH:MM:SS" and an optional "Z". Years
// 1 to 9999; every field must name a real date and time.
CivilDate ParseCivil(const std::string& name, const std::string& text, bool withTime) {
  CivilDate c;
  const char* form = withTime ? "YYYY-MM-DDTHH:MM:SS" : "YYYY-MM-DD";
  // Each part is read only if those before it matched, so the separators are looked at after the
  // length is known to reach them. Signs and blanks fail in Digits, which a strtol would have let
  // through.
  bool ok = Digits(text, 0, 4, &c.year) && text.size() > 4 && text[4] == '-' &&
            Digits(text, 5, 2, &c.month) && text.size() > 7 && text[7] == '-' &&
            Digits(text, 8, 2, &c.day);
  // The exact length the text must have: 10 for a date, 19 with a time, 20 with a closing Z.
  // Comparing it with the real size is what rejects trailing characters.
  size_t end = 10;
  if (ok && withTime) {
    // A blank is accepted in place of the T, though the error message names the T form only.
    ok = text.size() > 10 && (text[10] == 'T' || text[10] == ' ') &&
         Digits(text, 11, 2, &c.hour) && text.size() > 13 && text[13] == ':' &&
         Digits(text, 14, 2, &c.minute) && text.size() > 16 && text[16] == ':' &&
         Digits(text, 17, 2, &c.second);
    end = 19;
    if (ok && text.size() == 20 && text[19] == 'Z') end = 20;
  }
  if (!ok || text.size() != end) Fail("--" + name + ": '" + text + "' is not " + form);
  // Year 0 is refused here, while the upper limit of 9999 follows from the four digits. Hour 24
  // and second 60 are no valid times, so "2010-01-01T24:00:00" fails.
  if (c.year < 1 || c.month < 1 || c.month > 12 || c.day < 1 ||
      c.day > DaysInMonth(c.year, c.month) || c.hour > 23 || c.minute > 59 || c.second > 59)
    Fail("--" + name + ": " + text + " is no date of years 1 to 9999");
  return c;
}

// Instants whose calendar year lies in 1 to 9999 (before MJD 0 the time of
// day counts down from the day number, so the first day reaches below it).
double ParseMjd(const Options& options) {
  // The last second of a day lies 86399 / 86400 = 0.99998843 of a day from its start, so 0.9999999
  // is enough to take it in without reaching a full day.
  const double low = MjdFromCivil(1, 1, 1, 0, 0, 0) - 0.9999999;
  // The last whole second with a four-digit year, which keeps the printed dates at their usual
  // width.
  const double high = MjdFromCivil(9999, 12, 31, 23, 59, 59);
  return ParseNumber("mjd", options.Get("mjd"), low, high);
}

// ---- Output ---------------------------------------------------------------

std::string Number(double value) {
  // JSON has no way to write an infinity or a NaN, so such a value becomes null and the line can
  // still be parsed.
  if (!std::isfinite(value)) return "null";
  char text[40];
  // Seventeen significant digits are enough to tell any two doubles apart, which is why the tests
  // may compare the values read back with ==. The longest result has 24 characters and fits the
  // buffer.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// One JSON object, its fields in the order added.
class JsonLine {
 public:
  JsonLine& Add(const char* name, double value) { return Raw(name, Number(value)); }
  JsonLine& Add(const char* name, int value) { return Raw(name, std::to_string(value)); }
  JsonLine& Add(const char* name, bool value) { return Raw(name, value ? "true" : "false"); }
  // Text has to be passed as a std::string. A plain char pointer would convert to bool before it
  // converted to a string, pick the overload above and print true.
  JsonLine& Add(const char* name, const std::string& text) {
    return Raw(name, "\"" + text + "\"");  // only dates: nothing to escape
  }
  JsonLine& Null(const char* name) { return Raw(name, "null"); }
  // The braces and the newline are added only here, so nothing reaches stdout until the object is
  // complete.
  void Print() const { std::printf("{%s}\n", body_.c_str()); }

 private:
  // Appends a field whose value is already JSON text; quoting is the caller's work. Returning the
  // object is what makes the chains of Add possible.
  JsonLine& Raw(const char* name, const std::string& value) {
    // An empty body marks the first field, the only one without a comma before it.
    if (!body_.empty()) body_ += ",";
    body_ += "\"";
    body_ += name;
    body_ += "\":";
    body_ += value;
    return *this;
  }
  std::string body_;
};

// Indexed by SYSTEMTIME's day of week, where 0 is Sunday: 2010-01-01 has 5 and reads Friday.
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

std::string DateText(const SYSTEMTIME& st) {
  char text[32];
  // The year is padded to four digits, so year 1 prints as 0001 and the date column keeps its
  // width.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  return text;
}

std::string DateTimeText(const SYSTEMTIME& st) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond);
  return text;
}

// ---- Commands -------------------------------------------------------------

int RunTime(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv, {"mjd", "utc"});
  double mjd;
  // Equal answers mean both options were given or neither was, and both cases are errors.
  if (options.Has("mjd") == options.Has("utc")) Fail("time needs one of --mjd and --utc");
  if (options.Has("mjd")) {
    mjd = ParseMjd(options);
  } else {
    const CivilDate c = ParseCivil("utc", options.Get("utc"), true);
    mjd = MjdFromCivil(c.year, c.month, c.day, c.hour, c.minute, c.second);
  }
  // The fields are worked out from the MJD even when --utc gave them, so both ways of naming an
  // instant go through the same conversion and print the same output.
  const SYSTEMTIME st = CivilFromMjd(mjd);
  const double deltaT = DeltaT(mjd);
  const double t = JulianYears(mjd);
  // T turned back into an MJD, so that the loss of the round trip can be seen next to the input.
  const double back = MjdFromJulianYears(t);
  if (options.json) {
    // dayOfWeek stands before day, as in SYSTEMTIME. The command-line test checks this order.
    JsonLine()
        .Add("mjd", mjd)
        .Add("year", int(st.wYear))
        .Add("month", int(st.wMonth))
        .Add("dayOfWeek", int(st.wDayOfWeek))
        .Add("day", int(st.wDay))
        .Add("hour", int(st.wHour))
        .Add("minute", int(st.wMinute))
        .Add("second", int(st.wSecond))
        .Add("deltaT", deltaT)
        .Add("T", t)
        .Add("mjdFromT", back)
        .Print();
  } else {
    std::printf("instant (MJD, UT)   %.10f\n", mjd);
    std::printf("UT                  %s (%s, day %d)\n", DateTimeText(st).c_str(),
                kDayNames[st.wDayOfWeek % 7], st.wDayOfWeek);
    std::printf("Delta T             %.1f s\n", deltaT);
    std::printf("T (Julian years)    %.15f\n", t);
    // The difference is in days, so it is multiplied by 86400 for seconds: 0.00000001 day is
    // 0.000864 s and prints as +0.001 s.
    std::printf("MJD from T          %.10f (%+.3f s)\n", back, (back - mjd) * 86400);
  }
  return 0;
}

int RunPosition(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv, {"mjd", "lat", "lon"});
  const double mjd = ParseMjd(options);
  const double latitude = ParseNumber("lat", options.Get("lat"), -90, 90);
  const double longitude = ParseNumber("lon", options.Get("lon"), -180, 180);

  AstroState state(latitude, longitude);
  // Must come before julianYears and the two altitudes are read, since they belong to the instant
  // set here.
  state.SetTime(mjd);
  const double t = state.julianYears;
  const double obliquity = Obliquity(t);
  const double sunLongitude = SunLongitude(t);
  const double sunDistance = SunDistance(t);
  double sunRA, sunDec;
  // Needs the longitude and obliquity already computed for the same t; the two results come back
  // through the pointers. MoonEquatorial below works the same way, with the latitude added.
  SunEquatorial(sunLongitude, obliquity, &sunRA, &sunDec);
  const double moonLongitude = MoonLongitude(t);
  const double moonLatitude = MoonLatitude(t);
  const double moonParallax = MoonParallax(t);
  double moonRA, moonDec;
  MoonEquatorial(moonLongitude, moonLatitude, obliquity, &moonRA, &moonDec);
  const double lst = LocalSiderealTime(t, longitude);
  const double sunAltitude = state.SunAltitude();
  const double moonAltitude = state.MoonAltitude();

  if (options.json) {
    JsonLine()
        .Add("mjd", mjd)
        .Add("T", t)
        .Add("obliquity", obliquity)
        .Add("sunLongitude", sunLongitude)
        .Add("sunDistance", sunDistance)
        .Add("sunRA", sunRA)
        .Add("sunDec", sunDec)
        .Add("moonLongitude", moonLongitude)
        .Add("moonLatitude", moonLatitude)
        .Add("moonParallax", moonParallax)
        .Add("moonRA", moonRA)
        .Add("moonDec", moonDec)
        .Add("lst", lst)
        .Add("sunAltitude", sunAltitude)
        .Add("moonAltitude", moonAltitude)
        .Print();
  } else {
    std::printf("instant (MJD, UT)     %.10f  (%s UT)\n", mjd,
                DateTimeText(CivilFromMjd(mjd)).c_str());
    std::printf("observer              lat %.6f  lon %.6f\n", latitude, longitude);
    std::printf("T (Julian years)      %.15f\n", t);
    // A width of 11 holds the longest angle, -180.000000, so the columns stay aligned for either
    // sign.
    std::printf("obliquity             %11.6f\n", obliquity);
    std::printf("Sun   longitude       %11.6f   distance %.6f au\n", sunLongitude, sunDistance);
    std::printf("Sun   RA / Dec        %11.6f   %11.6f\n", sunRA, sunDec);
    std::printf("Moon  longitude       %11.6f   latitude %.6f   parallax %.6f\n", moonLongitude,
                moonLatitude, moonParallax);
    std::printf("Moon  RA / Dec        %11.6f   %11.6f\n", moonRA, moonDec);
    std::printf("local sidereal time   %11.6f\n", lst);
    std::printf("Sun   altitude        %11.6f   (apparent)\n", sunAltitude);
    std::printf("Moon  altitude        %11.6f   (geometric)\n", moonAltitude);
  }
  return 0;
}

int RunPhase(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv, {"mjd", "lat", "lon"});
  const double mjd = ParseMjd(options);
  // The place only turns the bright limb from the zenith; the item's own
  // default place (Tokyo) without one.
  const double latitude = options.Has("lat") ? ParseNumber("lat", options.Get("lat"), -90, 90) : 35.658099;
  // Each coordinate falls back on its own, so --lat alone is combined with the default longitude.
  const double longitude = options.Has("lon") ? ParseNumber("lon", options.Get("lon"), -180, 180) : 139.741354;

  AstroState state(latitude, longitude);
  state.SetTime(mjd);
  // Has to run after SetTime and before newMoonT, moonAge, elongation and litFraction are used
  // below.
  EnsurePhase(state);
  // Takes no place, so the result is the same for every observer. The two angles after it also
  // need latitude and longitude.
  const double limb = BrightLimbAngle(state.julianYears);
  const double parallactic = MoonParallacticAngle(state.julianYears, latitude, longitude);
  const double fromZenith = BrightLimbFromZenith(state.julianYears, latitude, longitude);
  const double newMoonMjd = MjdFromJulianYears(state.newMoonT);
  // Rounded as the moon view shows them.
  const int ageTenths = static_cast<int>(state.moonAge * 10 + 0.5);
  // The cast drops the fraction, so the added half rounds to the nearest whole for values that are
  // not negative: 0.996 becomes 100.1 and gives 100, 0.984 becomes 98.9 and gives 98.
  const int litPercent = static_cast<int>(state.litFraction * 100 + 0.5);
  // At exactly 180 the Moon still counts as waxing.
  const bool waning = state.elongation > 180;

  if (options.json) {
    JsonLine()
        .Add("mjd", mjd)
        .Add("T", state.julianYears)
        .Add("newMoonT", state.newMoonT)
        .Add("newMoonMjd", newMoonMjd)
        .Add("age", state.moonAge)
        .Add("elongation", state.elongation)
        .Add("litFraction", state.litFraction)
        .Add("ageTenths", ageTenths)
        .Add("litPercent", litPercent)
        .Add("waning", waning)
        .Add("brightLimb", limb)
        .Add("parallacticAngle", parallactic)
        .Add("brightLimbFromZenith", fromZenith)
        .Print();
  } else {
    std::printf("instant (MJD, UT)   %.10f  (%s UT)\n", mjd, DateTimeText(CivilFromMjd(mjd)).c_str());
    std::printf("T (Julian years)    %.15f\n", state.julianYears);
    std::printf("new Moon            %s UT  (MJD %.10f, T %.15f)\n",
                DateTimeText(CivilFromMjd(newMoonMjd)).c_str(), newMoonMjd, state.newMoonT);
    // Splits the rounded tenths, 151 into 15 and 1, instead of letting printf round the age again.
    // The table and the JSON field ageTenths thus cannot disagree.
    std::printf("age                 %.6f days  (shown %d.%d)\n", state.moonAge, ageTenths / 10,
                ageTenths % 10);
    std::printf("elongation          %.6f\n", state.elongation);
    std::printf("lit fraction        %.6f  (shown %d%%)\n", state.litFraction, litPercent);
    std::printf("waxing or waning    %s\n", waning ? "waning" : "waxing");
    std::printf("bright limb         %.4f degrees from the disc's north point through east\n", limb);
    std::printf("parallactic angle   %.4f at lat %.6f lon %.6f\n", parallactic, latitude, longitude);
    std::printf("limb from zenith    %.4f degrees (counterclockwise as seen)\n", fromZenith);
  }
  return 0;
}

std::string Clock(const SkyEvent& event) {
  // As wide as a real time, so a day without the event does not shift the columns.
  if (!event.found) return "--:--";
  // The local time is taken at the event's own instant, not at the day's start, so an event after
  // a clock change shows the new offset.
  const SYSTEMTIME local = LocalTimeOf(event.instant);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", local.wHour, local.wMinute);
  return text;
}

int RunRiseSet(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv, {"lat", "lon", "date", "days"});
  const double latitude = ParseNumber("lat", options.Get("lat"), -90, 90);
  const double longitude = ParseNumber("lon", options.Get("lon"), -180, 180);
  const CivilDate date = ParseCivil("date", options.Get("date"), false);
  const long days = options.Has("days") ? ParseInteger("days", options.Get("days"), 1, 366) : 1;

  // The time fields start at zero and stay so, which makes this midnight. The casts to WORD lose
  // nothing, as ParseCivil keeps the year within 1 to 9999.
  SYSTEMTIME first = {};
  first.wYear = static_cast<WORD>(date.year);
  first.wMonth = static_cast<WORD>(date.month);
  first.wDay = static_cast<WORD>(date.day);
  // The UT instant at which the first local day begins. For 2010-01-01 with a bias of -540 it is
  // 55197 - 540 / 1440 = 55196.625.
  const double today = LocalMidnight(MjdFromSystemTime(first, true));

  // The heading is for the table alone; in JSON mode every line must be an object.
  if (!options.json) {
    int32_t bias = 0;
    // Called for the bias it reports, the one in force when the first day starts. Later rows may
    // have another if the clocks change in between.
    LocalTimeOf(today, &bias);
    std::printf("observer lat %.6f lon %.6f, time zone bias %d minutes\n", latitude, longitude,
                bias);
    std::printf("sun up, moon up: above the horizon at 03:00 local time, as the rise/set page draws a day "
                "without events\n");
    std::printf("date        sun rise  sun set  moon rise  moon set  sun up  moon up\n");
  }
  for (long i = 0; i < days; ++i) {
    // Counted from the first day by the library rather than by adding i: a day with a clock change
    // lasts 23 or 25 hours, and adding whole days would leave the following starts an hour off.
    const double dayStart = LocalDayStart(today, static_cast<int32_t>(i));
    const SkyEvent sunRise = FindEvent(Body::Sun, EventKind::Rise, dayStart, latitude, longitude);
    const SkyEvent sunSet = FindEvent(Body::Sun, EventKind::Set, dayStart, latitude, longitude);
    const SkyEvent moonRise = FindEvent(Body::Moon, EventKind::Rise, dayStart, latitude, longitude);
    const SkyEvent moonSet = FindEvent(Body::Moon, EventKind::Set, dayStart, latitude, longitude);
    // What the rise/set page shows for a day without events: the bodies at
    // 03:00 of the local day.
    const double upAt = dayStart + 0.125;
    // A new state for each day, with its time set before the horizon tests that depend on it.
    AstroState state(latitude, longitude);
    state.SetTime(upAt);
    const bool sunUp = IsAboveHorizon(state, Body::Sun);
    const bool moonUp = IsAboveHorizon(state, Body::Moon);
    // Read back from the day's start, so the date moves over month and year ends without any
    // calendar arithmetic here.
    const std::string dateText = DateText(LocalTimeOf(dayStart));

    if (options.json) {
      JsonLine line;
      line.Add("date", dateText).Add("dayStart", dayStart);
      const std::pair<const char*, const SkyEvent*> events[] = {
          {"sunRise", &sunRise}, {"sunSet", &sunSet}, {"moonRise", &moonRise}, {"moonSet", &moonSet}};
      for (const auto& [name, event] : events) {
        // A missing event keeps its key with null, so each line has the same fields in the same
        // order.
        if (event->found)
          line.Add(name, event->instant);
        else
          line.Null(name);
      }
      line.Add("sunUp", sunUp).Add("moonUp", moonUp).Add("upAt", upAt).Print();
    } else {
      // The widths 8, 7, 9, 8 and 6 are the lengths of the column titles in the heading; changing
      // one means changing the other.
      std::printf("%s  %-8s  %-7s  %-9s  %-8s  %-6s  %s\n", dateText.c_str(), Clock(sunRise).c_str(),
                  Clock(sunSet).c_str(), Clock(moonRise).c_str(), Clock(moonSet).c_str(),
                  sunUp ? "yes" : "no", moonUp ? "yes" : "no");
    }
  }
  return 0;
}

// Takes "--bias MINUTES" out of the arguments and pins the device's zone to
// that fixed offset through SELENODIA_TZ, before anything opens the device.
void ApplyBias(int& argc, char** argv) {
  // The kept words are moved down within argv itself. `out` never passes `i`, so no word is
  // overwritten before it has been read.
  int out = 1;
  bool seen = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--bias") != 0) {
      argv[out++] = argv[i];
      continue;
    }
    if (i + 1 >= argc) Fail("missing value for --bias");
    if (seen) Fail("--bias given twice");
    seen = true;
    // 1080 minutes are 18 hours in either direction.
    const long bias = ParseInteger("bias", argv[++i], -1080, 1080);
    std::string zone = "UTC";
    if (bias != 0) {
      // The bias is UT minus local time, while a zone name gives local time minus UT, so the sign
      // turns: -540 becomes UTC+09:00 and 330 becomes UTC-05:30.
      const long offset = -bias;
      // Hours and minutes are split from the absolute value. Division of a negative number would
      // put a minus sign in both parts.
      const long magnitude = offset < 0 ? -offset : offset;
      char text[48];
      std::snprintf(text, sizeof text, "UTC%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 60,
                    magnitude % 60);
      zone = text;
    }
    // The 1 overwrites a value already in the environment, so the command line wins.
    setenv("SELENODIA_TZ", zone.c_str(), 1);
  }
  argc = out;
  // Keeps argv ended by a null pointer after words were removed, as C programs expect it.
  argv[argc] = nullptr;
}

int Run(int argc, char** argv) {
  // Looked for in all words before anything is checked, so --help wins even beside arguments that
  // would otherwise fail.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::printf("%s\ndevice options:\n%s", kUsage, selenodia::device::CommonOptionsHelp());
      return 0;
    }
  }
  // Comes before ApplyCommonOptions, so that the zone is set and --bias is gone from the arguments
  // by then.
  ApplyBias(argc, argv);
  std::string error;
  if (!selenodia::device::ApplyCommonOptions(argc, argv, &error)) Fail(error);
  // --json may also come before the command.
  bool json = false;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    // `out` is still 1 only while no other word has been kept, so this takes out a --json before
    // the command. Later ones stay and reach ParseOptions.
    if (!std::strcmp(argv[i], "--json") && out == 1)
      json = true;
    else
      argv[out++] = argv[i];
  }
  argc = out;
  if (argc < 2) Fail("no command given (see --help)");
  const std::string command = argv[1];
  // There is at least the command by now, so argv + 2 is at most the end and a bare command gives
  // an empty list.
  std::vector<char*> rest(argv + 2, argv + argc);
  // A writable array, because the list holds char* and a string literal would not convert to that.
  static char jsonFlag[] = "--json";
  if (json) rest.push_back(jsonFlag);
  const int n = static_cast<int>(rest.size());
  if (command == "time") return RunTime(n, rest.data());
  if (command == "position") return RunPosition(n, rest.data());
  if (command == "phase") return RunPhase(n, rest.data());
  if (command == "riseset") return RunRiseSet(n, rest.data());
  Fail("unknown command '" + command + "' (see --help)");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Only UsageError is caught; any other exception is not turned into a usage message.
    return Run(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "selenodia-almanac: %s\n", e.message.c_str());
    return kUsageError;
  }
}
