// selenodia-almanac run as a program: its JSON output is the astronomy
// library's own doubles (read back bit for bit), its tables show local
// times for the zone chosen, and bad arguments give one line and status 2.
//
// Each run gets a fresh device folder and an environment without the
// host's clock or zone overrides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "astro.h"
#include "child_process.h"
#include "temp_device.h"

namespace {

using Result = selenodia::test::Output;

// Runs the program with `args`; `env` adds "NAME=value" settings.
Result RunAlmanac(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  // Made at the first call and kept for the later calls in the same test process.
  static selenodia::test::TempDevice device;
  std::vector<std::string> all{ALMANAC_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  // The host's settings are removed, yet a test may name the same variables in `env`. The zone
  // tests depend on such a setting reaching the program in spite of the unset list.
  return selenodia::test::RunProgram(
      all, {.device = device.folder(), .unset = {"SELENODIA_TZ", "SELENODIA_CLOCK", "SELENODIA_LOCALE"}, .set = env});
}

// getline gives no extra entry for the final newline, so a size of 1 means exactly one line, and
// empty output gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// The raw text of a field of a flat JSON object.
std::string Field(const std::string& json, const std::string& name) {
  // The quotes and the colon belong to the key, so "day" does not match dayOfWeek and "T" does not
  // match deltaT.
  const std::string key = "\"" + name + "\":";
  const size_t at = json.find(key);
  // A marker instead of an empty text: it equals no expected value, fails as a number in Num and
  // names the field in the failure message.
  if (at == std::string::npos) return "<missing " + name + ">";
  size_t begin = at + key.size(), end = begin;
  // A string value keeps its quotes, so a date compares as "\"2010-01-07\"". Other values run up
  // to the next comma or the closing brace.
  if (json[begin] == '"') end = json.find('"', begin + 1) + 1;
  else
    while (end < json.size() && json[end] != ',' && json[end] != '}') ++end;
  return json.substr(begin, end - begin);
}

double Num(const std::string& json, const std::string& name) {
  const std::string text = Field(json, name);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand in a
  // function that returns a double. A null field fails here too, as strtod stops at its first
  // letter.
  EXPECT_TRUE(!text.empty() && *end == '\0') << name << " = " << text;
  return v;
}

TEST(AlmanacCli, TimeFieldsAreTheLibrarys) {
  const Result r = RunAlmanac({"time", "--utc", "2010-01-01T03:00:00", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u);
  const std::string& j = lines[0];
  // Exact comparison is fine: 03:00 is 3 / 24 = 0.125 of a day, which a double holds without
  // rounding.
  EXPECT_EQ(Num(j, "mjd"), 55197.125);
  EXPECT_EQ(Field(j, "year"), "2010");
  EXPECT_EQ(Field(j, "month"), "1");
  EXPECT_EQ(Field(j, "day"), "1");
  EXPECT_EQ(Field(j, "dayOfWeek"), "5");
  EXPECT_EQ(Field(j, "hour"), "3");
  EXPECT_EQ(Field(j, "minute"), "0");
  EXPECT_EQ(Field(j, "second"), "0");
  // This line ties the program to the library; the next one holds the library itself to a known
  // value, which the first could not notice changing.
  EXPECT_EQ(Num(j, "deltaT"), DeltaT(55197.125));
  EXPECT_NEAR(Num(j, "deltaT"), 66.7, 1e-9);
  EXPECT_EQ(Num(j, "T"), JulianYears(55197.125));
  EXPECT_EQ(Num(j, "mjdFromT"), MjdFromJulianYears(JulianYears(55197.125)));
  // The field names in order.
  EXPECT_EQ(j.find("{\"mjd\":"), 0u);
  // With its closing quote, "day" cannot be found inside "dayOfWeek", so the two positions are
  // really those of two fields.
  EXPECT_LT(j.find("\"dayOfWeek\""), j.find("\"day\""));

  // The same instant given as an MJD must produce the same bytes, so nothing in the output may
  // depend on which option was used.
  const Result byMjd = RunAlmanac({"time", "--mjd", "55197.125", "--json"});
  EXPECT_EQ(byMjd.out, r.out);
}

TEST(AlmanacCli, PositionFieldsAreTheLibrarys) {
  // --json stands before the command here and after it in the other tests, so both places are
  // covered.
  const Result r = RunAlmanac({"--json", "position", "--mjd", "55197.125", "--lat", "35.658099", "--lon",
                        "139.741354"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string j = r.out;
  // Everything below is computed in the test process from this T and compared with ==, which works
  // because the printed digits restore the same double.
  const double t = JulianYears(55197.125);
  EXPECT_EQ(Num(j, "T"), t);
  EXPECT_EQ(Num(j, "obliquity"), Obliquity(t));
  EXPECT_EQ(Num(j, "sunLongitude"), SunLongitude(t));
  EXPECT_EQ(Num(j, "sunDistance"), SunDistance(t));
  EXPECT_EQ(Num(j, "moonLongitude"), MoonLongitude(t));
  EXPECT_EQ(Num(j, "moonLatitude"), MoonLatitude(t));
  EXPECT_EQ(Num(j, "moonParallax"), MoonParallax(t));
  // Used for the Sun and then again for the Moon, so the Sun's fields have to be checked before
  // the second call overwrites them.
  double ra, dec;
  SunEquatorial(SunLongitude(t), Obliquity(t), &ra, &dec);
  EXPECT_EQ(Num(j, "sunRA"), ra);
  EXPECT_EQ(Num(j, "sunDec"), dec);
  MoonEquatorial(MoonLongitude(t), MoonLatitude(t), Obliquity(t), &ra, &dec);
  EXPECT_EQ(Num(j, "moonRA"), ra);
  EXPECT_EQ(Num(j, "moonDec"), dec);
  EXPECT_EQ(Num(j, "lst"), LocalSiderealTime(t, 139.741354));
  // Fixed figures, not library calls, so a change in the library shows up here. The tolerance is
  // half a unit of the fourth decimal.
  EXPECT_NEAR(Num(j, "sunAltitude"), 31.2342, 5e-5);
  EXPECT_NEAR(Num(j, "moonAltitude"), -31.2046, 5e-5);
}

TEST(AlmanacCli, PhaseAsTheMoonViewRoundsIt) {
  struct Case {
    const char* mjd;
    // Kept as text because Field returns the raw characters. The first case shows 100 percent
    // while the Moon is not yet waning, so the flag cannot be derived from the rounded percentage.
    const char *ageTenths, *litPercent, *waning;
  } cases[] = {{"55196.625", "151", "100", "false"}, {"55197.5", "160", "99", "true"},
               {"55211.5", "2", "0", "false"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mjd);
    const Result r = RunAlmanac({"phase", "--mjd", c.mjd, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Field(r.out, "ageTenths"), c.ageTenths);
    EXPECT_EQ(Field(r.out, "litPercent"), c.litPercent);
    EXPECT_EQ(Field(r.out, "waning"), c.waning);
    // Neither this state nor the program's run is given a place. SetTime goes before EnsurePhase,
    // as in the command itself.
    AstroState state;
    state.SetTime(std::strtod(c.mjd, nullptr));
    EnsurePhase(state);
    EXPECT_EQ(Num(r.out, "newMoonT"), state.newMoonT);
    EXPECT_EQ(Num(r.out, "newMoonMjd"), MjdFromJulianYears(state.newMoonT));
    EXPECT_EQ(Num(r.out, "age"), state.moonAge);
    EXPECT_EQ(Num(r.out, "elongation"), state.elongation);
    EXPECT_EQ(Num(r.out, "litFraction"), state.litFraction);
  }
}

// The bright limb's angles: the library's own, for the place given (Tokyo
// without one); the place turns the angle from the zenith only.
TEST(AlmanacCli, PhaseGivesTheBrightLimbsAngles) {
  const double t = JulianYears(55214.375);  // a waxing crescent, 2010-01-18 09:00 UT
  const Result tokyo = RunAlmanac({"phase", "--mjd", "55214.375", "--json"});
  const Result sydney = RunAlmanac({"phase", "--mjd", "55214.375", "--lat", "-33.8688", "--lon", "151.2093", "--json"});
  ASSERT_EQ(tokyo.status, 0) << tokyo.err;
  ASSERT_EQ(sydney.status, 0) << sydney.err;
  EXPECT_EQ(Num(tokyo.out, "brightLimb"), BrightLimbAngle(t));
  // Equal to the same call as Tokyo's value above: moving the observer must leave this angle
  // alone.
  EXPECT_EQ(Num(sydney.out, "brightLimb"), BrightLimbAngle(t));
  EXPECT_EQ(Num(tokyo.out, "brightLimbFromZenith"), BrightLimbFromZenith(t, 35.658099, 139.741354));
  EXPECT_EQ(Num(sydney.out, "brightLimbFromZenith"), BrightLimbFromZenith(t, -33.8688, 151.2093));
  EXPECT_EQ(Num(sydney.out, "parallacticAngle"), MoonParallacticAngle(t, -33.8688, 151.2093));
  const Result table = RunAlmanac({"phase", "--mjd", "55214.375", "--lat", "-33.8688", "--lon", "151.2093"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_NE(table.out.find("limb from zenith"), std::string::npos) << table.out;
  // One coordinate out of range is enough for status 2, even though the place is optional for this
  // command.
  EXPECT_EQ(RunAlmanac({"phase", "--mjd", "55214.375", "--lat", "91"}).status, 2);
}

// The start of a riseset call; each test adds its own date, zone and format through With. The
// coordinates are the default place of the phase command.
const std::vector<std::string> kTokyo = {"riseset", "--lat", "35.658099", "--lon", "139.741354"};

// `base` is taken by value, so the shared kTokyo list is never changed.
std::vector<std::string> With(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

TEST(AlmanacCli, RiseSetJsonForTokyoDays) {
  const Result r =
      RunAlmanac(With(kTokyo, {"--bias", "-540", "--date", "2010-01-07", "--days", "2", "--json"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  // Local midnight comes 540 minutes before UT midnight, that is 0.375 day. The product is written
  // with a minute as a fraction of a day, since the comparison below allows no rounding
  // difference.
  const double first = MjdFromCivil(2010, 1, 7, 0, 0, 0) - 540 * 0.0006944444444444445;
  EXPECT_EQ(Field(lines[0], "date"), "\"2010-01-07\"");
  EXPECT_EQ(Field(lines[1], "date"), "\"2010-01-08\"");
  EXPECT_EQ(Num(lines[0], "dayStart"), first);
  // With a fixed bias no clock change can occur, so the second day starts exactly one day later.
  EXPECT_EQ(Num(lines[1], "dayStart"), first + 1);
  // The key must be there with null: a field left out would give the missing marker and fail.
  EXPECT_EQ(Field(lines[0], "moonRise"), "null");  // no moonrise on the 7th
  for (int i = 0; i < 2; ++i) {
    SkyEvent e = FindEvent(Body::Moon, EventKind::Set, first + i, 35.658099, 139.741354);
    // The instant is compared only after the event is known to exist, otherwise the test would
    // compare a value that means nothing.
    ASSERT_TRUE(e.found);
    EXPECT_EQ(Num(lines[i], "moonSet"), e.instant);
    e = FindEvent(Body::Sun, EventKind::Rise, first + i, 35.658099, 139.741354);
    EXPECT_EQ(Num(lines[i], "sunRise"), e.instant);
    AstroState state(35.658099, 139.741354);
    state.SetTime(first + i + 0.125);
    EXPECT_EQ(Field(lines[i], "sunUp"), IsAboveHorizon(state, Body::Sun) ? "true" : "false");
    EXPECT_EQ(Field(lines[i], "moonUp"), IsAboveHorizon(state, Body::Moon) ? "true" : "false");
    EXPECT_EQ(Num(lines[i], "upAt"), first + i + 0.125);  // what the two flags hold at: 03:00 local
  }
  // The second day does have a moonrise. Num would fail on null, so this also checks that the gap
  // of the day before is not carried over.
  EXPECT_EQ(Num(lines[1], "moonRise"),
            FindEvent(Body::Moon, EventKind::Rise, first + 1, 35.658099, 139.741354).instant);
}

TEST(AlmanacCli, RiseSetTableShowsLocalTimes) {
  const Result r = RunAlmanac(With(kTokyo, {"--bias", "-540", "--date", "2010-01-01"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // The spaces are part of the check, as they come from the column widths. The moonset at 07:02
  // stands after the moonrise at 17:10 because columns go by kind of event, not by time.
  EXPECT_NE(r.out.find("2010-01-01  06:50     16:38    17:10      07:02"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("sun up, moon up: above the horizon at 03:00 local time"), std::string::npos) << r.out;
  // At latitude 70 on this date none of the four events occurs, so each column shows dashes, and
  // the "no" after them is the Sun at 03:00.
  const Result polar = RunAlmanac({"riseset", "--lat", "70", "--lon", "25", "--bias", "0", "--date",
                            "2010-01-01"});
  ASSERT_EQ(polar.status, 0) << polar.err;
  EXPECT_NE(polar.out.find("2010-01-01  --:--     --:--    --:--      --:--     no"),
            std::string::npos)
      << polar.out;
}

// Across a daylight-saving change every day starts at its own local
// midnight and every time is shown with the offset the clocks have then,
// whatever the season of the device clock. The offsets are the zones' laws
// (Berlin: UT+1, UT+2 from the last Sunday of March at 01:00 UT to the last
// Sunday of October; New York: UT-5, UT-4 from 14 March to 7 November 2027);
// the events are the library's own.
TEST(AlmanacCli, RiseSetAcrossDaylightSavingChanges) {
  struct Day {
    int month, day;
    int midnightHours, eventHours;  // local = UT + offset at that day's midnight and at its sunrise/set
  };
  struct Case {
    const char* zone;
    const char* clock;
    const char* lat;
    const char* lon;
    const char* date;
    // One entry for each day asked for; the size of this list becomes the value of --days.
    std::vector<Day> days;
  } cases[] = {
      {"Europe/Berlin", "2027-03-27T12:00:00Z", "52.52", "13.405", "2027-03-27", {{3, 27, 1, 1}, {3, 28, 1, 2}, {3, 29, 2, 2}}},
      {"Europe/Berlin", "2027-10-30T12:00:00Z", "52.52", "13.405", "2027-10-30", {{10, 30, 2, 2}, {10, 31, 2, 1}, {11, 1, 1, 1}}},
      {"Europe/Berlin", "2027-01-15T12:00:00Z", "52.52", "13.405", "2027-07-01", {{7, 1, 2, 2}}},
      {"America/New_York", "2027-03-13T12:00:00Z", "40.7128", "-74.006", "2027-03-13", {{3, 13, -5, -5}, {3, 14, -5, -4}, {3, 15, -4, -4}}},
      {"America/New_York", "2027-11-06T12:00:00Z", "40.7128", "-74.006", "2027-11-06", {{11, 6, -4, -4}, {11, 7, -4, -5}, {11, 8, -5, -5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " from " + c.date + " at " + c.clock);
    // The zone comes from the environment and not from --bias, which would pin one offset and
    // leave no clock change to test.
    const std::vector<std::string> env = {std::string("SELENODIA_TZ=") + c.zone,
                                          std::string("SELENODIA_CLOCK=") + c.clock};
    const std::vector<std::string> args = {"riseset", "--lat", c.lat, "--lon", c.lon, "--date", c.date,
                                           "--days", std::to_string(c.days.size())};
    // The same days are asked for twice: the JSON run supplies the exact instants from which the
    // text expected in the table run is built.
    const Result json = RunAlmanac(With(args, {"--json"}), env);
    const Result table = RunAlmanac(args, env);
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(table.status, 0) << table.err;
    const auto lines = Lines(json.out);
    // An ASSERT, because the loop below indexes these lines by day.
    ASSERT_EQ(lines.size(), c.days.size());
    for (size_t i = 0; i < c.days.size(); ++i) {
      const Day& d = c.days[i];
      SCOPED_TRACE(std::to_string(d.month) + "-" + std::to_string(d.day));
      // A zone ahead of UT starts its day earlier: with +1 the start lies 1/24 day before UT
      // midnight, with -5 it lies 5/24 after it. The margin of 1e-9 day is under a tenth of a
      // millisecond and leaves room for rounding in the division.
      EXPECT_NEAR(Num(lines[i], "dayStart"), MjdFromCivil(2027, d.month, d.day, 0, 0, 0) - d.midnightHours / 24.0,
                  1e-9);
      const double offset = d.eventHours / 24.0;
      // Adding the offset to the UT instant makes CivilFromMjd return local clock fields. The
      // event offset is used, which on the day of a change differs from the one at midnight.
      const SYSTEMTIME rise = CivilFromMjd(Num(lines[i], "sunRise") + offset);
      const SYSTEMTIME set = CivilFromMjd(Num(lines[i], "sunSet") + offset);
      char expected[64];
      // Five blanks after the sunrise are three that fill the column of 8 and two between columns.
      // Seconds are left out, as the program does.
      std::snprintf(expected, sizeof expected, "2027-%02d-%02d  %02d:%02d     %02d:%02d", d.month, d.day,
                    rise.wHour, rise.wMinute, set.wHour, set.wMinute);
      EXPECT_NE(table.out.find(expected), std::string::npos) << "want " << expected << " in\n" << table.out;
    }
  }
}

// --bias pins the zone; without it the device's own zone applies.
TEST(AlmanacCli, BiasAgainstTheDevicesZone) {
  const auto args = With(kTokyo, {"--date", "2010-01-01", "--json"});
  const Result pinned = RunAlmanac(With(args, {"--bias", "-540"}));
  const Result device = RunAlmanac(args, {"SELENODIA_TZ=Asia/Tokyo"});
  // The environment names another zone here, and the output must still match the pinned run:
  // --bias overrides it.
  const Result overridden = RunAlmanac(With(args, {"--bias", "-540"}), {"SELENODIA_TZ=UTC-05:00"});
  // A bias of 0 has to mean UT itself and must not be taken for an absent option, which would
  // leave the Tokyo zone in force.
  const Result utc = RunAlmanac(With(args, {"--bias", "0"}), {"SELENODIA_TZ=Asia/Tokyo"});
  for (const Result* r : {&pinned, &device, &overridden, &utc}) ASSERT_EQ(r->status, 0) << r->err;
  // The named zone and the fixed offset agree on this date, so the whole line is compared and not
  // just the start of the day.
  EXPECT_EQ(device.out, pinned.out);
  EXPECT_EQ(overridden.out, pinned.out);
  EXPECT_EQ(Num(utc.out, "dayStart"), 55197.0);
  EXPECT_EQ(Num(pinned.out, "dayStart"), 55197.0 - 540 * 0.0006944444444444445);

  // A half-hour zone west of Greenwich.
  const Result west = RunAlmanac(With(args, {"--bias", "330"}));
  ASSERT_EQ(west.status, 0) << west.err;
  // A positive bias puts local midnight after UT midnight: 330 / 1440 = 0.2291667 day, or 05:30
  // UT. It also checks an offset that is no whole number of hours.
  EXPECT_EQ(Num(west.out, "dayStart"), 55197.0 + 330 * 0.0006944444444444445);
}

TEST(AlmanacCli, BadArgumentsGiveOneLineAndStatus2) {
  // The cases fail at different stages: no command or an unknown one, a missing, repeated or
  // foreign option, text that is no number or date, and values out of range. "1e300" is a proper
  // double and fails only by its size, while "nan" is turned away as not finite.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"eclipse"},
      {"time"},
      {"time", "--mjd", "55197", "--utc", "2010-01-01T00:00:00"},
      {"time", "--mjd", "abc"},
      {"time", "--mjd", "nan"},
      {"time", "--mjd", "1e300"},
      {"time", "--mjd"},
      {"time", "--utc", "2010-02-30T00:00:00"},
      {"time", "--utc", "2010-01-01T24:00:00"},
      {"time", "--utc", "2010-01-01"},
      {"time", "--mjd", "55197", "--lat", "10"},
      {"time", "--mjd", "55197", "--mjd", "55198"},
      {"position", "--mjd", "55197", "--lat", "91", "--lon", "0"},
      {"position", "--mjd", "55197", "--lat", "0"},
      {"phase", "--mjd", "55197", "extra"},
      {"riseset", "--lat", "35", "--lon", "139", "--date", "2010-13-01"},
      {"riseset", "--lat", "35", "--lon", "181", "--date", "2010-01-01"},
      {"riseset", "--lat", "35", "--lon", "139", "--date", "2010-01-01", "--days", "0"},
      {"riseset", "--lat", "35", "--lon", "139", "--date", "2010-01-01", "--days", "2.5"},
      {"riseset", "--lat", "35", "--lon", "139", "--date", "2010-01-01", "--bias", "nine"},
      {"riseset", "--lat", "35", "--lon", "139", "--date", "2010-01-01", "--bias", "5000"},
      {"riseset", "--lat", "35", "--lon", "139", "--date", "2010-01-01", "--bias"},
  };
  for (const auto& args : cases) {
    // Joined for the failure message alone, so a failing case can be told from the others.
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Result r = RunAlmanac(args);
    EXPECT_EQ(r.status, 2);
    // Checks that nothing is printed before the arguments are accepted, not even the heading of
    // the riseset table.
    EXPECT_EQ(r.out, "");
    const auto lines = Lines(r.err);
    // Stops this test before lines[0] is read if stderr was empty.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    // Searching backwards from position 0 can match only at the very start, so the program's name
    // has to come first.
    EXPECT_EQ(lines[0].rfind("selenodia-almanac: ", 0), 0u) << lines[0];
  }
}

TEST(AlmanacCli, Help) {
  // Help needs no command, is a success and goes to stdout, unlike the message for a call with no
  // arguments at all.
  const Result r = RunAlmanac({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("riseset"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
