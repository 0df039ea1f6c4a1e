/*
 * astro.h: the item's astronomy.
 *
 * Every instant is a double holding a Modified Julian Date in UT (days since
 * 1858-11-17 00:00 UT). The positions of the Sun and the Moon come from
 * truncated trigonometric series in T, Julian years of Terrestrial Time since
 * J2000.0. On top of them sit the Moon's phase (age since the last new Moon,
 * elongation, lit fraction) and the search for rise and set instants within
 * one local day.
 *
 * The arithmetic is written out operation by operation with fixed constants
 * so that every result is reproducible to the last bit: do not reorder sums,
 * fold constants or replace a truncation by a rounding. Angles are degrees
 * everywhere except inside the trigonometric functions.
 *
 * Everything here is a pure function of its arguments except TimeZoneBias and
 * CurrentMjd (and what calls them), which read the platform's time zone and
 * clock. All of it runs on the item window's thread; nothing allocates.
 */
#ifndef SELENODIA_ASTRO_H
#define SELENODIA_ASTRO_H

#include <windows.h>

#include <cstdint>

/* ---- Time scales ------------------------------------------------------- */

/* The instant an unset state holds: 2000-01-01 00:00 UT. */
constexpr double kUnsetInstant = 51544.0;

/* Minutes with UT = local time + bias (Japan: -540), as the platform reports
 * the zone now: Bias plus StandardBias or DaylightBias by the zone's current
 * period, Bias alone when the zone has no periods, 0 when the query fails.
 * Asked afresh on every call. */
int32_t TimeZoneBias();

/* The bias in force at a UT instant by the zone's yearly rules (the
 * transition dates the platform reports with the zone); the same as
 * TimeZoneBias for a zone without daylight saving or when the query
 * fails. */
int32_t TimeZoneBiasAt(double mjd);

/* The instant of a proleptic Gregorian date and time of day (the time scale
 * is the caller's). Before MJD 0 the time of day is subtracted from the
 * negative day number, so the whole part always names the day. A month
 * outside 1..12 counts as 0 days from 1 March. */
double MjdFromCivil(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second);

/* MjdFromCivil of the record's fields (milliseconds ignored); when isLocal is
 * set the fields are local time and the bias in force at that time is
 * added. */
double MjdFromSystemTime(const SYSTEMTIME& time, bool isLocal);

/* The platform clock's current instant in UT, in whole seconds. */
double CurrentMjd();

/* Calendar fields of an instant in the instant's own time scale, the time of
 * day rounded to the nearest second (a time that rounds to 24:00:00 is
 * 00:00:00 of the next day). wMilliseconds is 0. */
SYSTEMTIME CivilFromMjd(double mjd);

/* Local calendar fields of a UT instant with the bias in force at that
 * instant; the bias used is stored in *outBias when outBias is given. */
SYSTEMTIME LocalTimeOf(double mjd, int32_t* outBias = nullptr);

/* The UT instant of 00:00 local time of the local day holding `mjd`, with
 * the bias in force at that midnight. */
double LocalMidnight(double mjd);

/* The UT instant of 00:00 local time `days` days after the local midnight
 * `midnight`: midnight + days while the bias stays, else that day's own
 * midnight (23 or 25 hours later across a change). */
double LocalDayStart(double midnight, int32_t days);

/* TT - UT in seconds at a UT instant, to a tenth of a second. */
double DeltaT(double mjd);

/* T of a UT instant: Julian years of TT since J2000.0. */
double JulianYears(double mjd);

/* The UT instant of T, the inverse of JulianYears with one refinement of
 * Delta T. */
double MjdFromJulianYears(double julianYears);

/* ---- Sun and Moon positions -------------------------------------------- */

/* One term of a series: amplitude * sin(phase + rate * T). */
struct SeriesTerm {
  double amplitude;
  double phase; /* degrees */
  double rate;  /* degrees per Julian year */
};

/* The series tables, in summation order. */
extern const SeriesTerm SUN_LONGITUDE_TERMS[18];
extern const SeriesTerm SUN_DISTANCE_TERMS[5];
extern const SeriesTerm MOON_LONGITUDE_TERMS[62];
extern const SeriesTerm MOON_ARGUMENT_TERMS[4];
extern const SeriesTerm MOON_LATITUDE_TERMS[46];
extern const SeriesTerm MOON_NODE_TERMS[5];
extern const SeriesTerm MOON_PARALLAX_TERMS[8];

/* An angle reduced to [0, 360). */
double Normalize360(double x);

/* Sum of the first `count` terms of `table` at T, in table order. */
double SeriesSum(const SeriesTerm* table, int count, double julianYears);

double Obliquity(double julianYears);     /* mean obliquity of the ecliptic */
double SunLongitude(double julianYears);  /* ecliptic longitude, [0, 360) */
double SunDistance(double julianYears);   /* astronomical units */
double MoonLongitude(double julianYears); /* ecliptic longitude, [0, 360) */
double MoonLatitude(double julianYears);  /* ecliptic latitude, not normalised */
double MoonParallax(double julianYears);  /* equatorial horizontal parallax */

/* Right ascension (in [0, 360)) and declination of a point on the ecliptic
 * at longitude `longitude`, for obliquity `obliquity`. */
void SunEquatorial(double longitude, double obliquity, double* rightAscension,
                   double* declination);

/* The same for a point with ecliptic latitude. */
void MoonEquatorial(double longitude, double latitude, double obliquity, double* rightAscension,
                    double* declination);

/* Local mean sidereal time at T for an observer at `longitude` (east
 * positive), [0, 360). */
double LocalSiderealTime(double julianYears, double longitude);

/* Atmospheric refraction to add to a geometric altitude, degrees. */
double Refraction(double altitude);

/* Altitude with refraction added and then the parallax `parallax` removed. */
double ApparentAltitude(double altitude, double parallax);

/* The observer, an instant and what has been computed for it. The phase
 * fields are a cache kept across instants (see UpdatePhase); the three flags
 * say whether the phase and the two altitudes belong to `instant`. */
struct AstroState {
  double latitude;  /* degrees, north positive */
  double longitude; /* degrees, east positive */
  double instant;   /* MJD, UT */
  double julianYears;
  BYTE phaseDone;
  double newMoonT;
  double elongation;
  double litFraction;
  double moonAge;
  BYTE moonPositionDone;
  BYTE sunPositionDone;
  double moonAltitude; /* geometric, centre */
  double sunAltitude;  /* apparent, centre */
  double moonLongitude; /* ecliptic, at T; kept by UpdatePhase with the phase */
  double sunLongitude;

  /* A state for the observer at the current instant of the platform clock;
   * the phase fields hold sentinels that make the first update search. */
  explicit AstroState(double latitude = 35.658099, double longitude = 139.741354);

  /* Moves the observer; a real change keeps the instant and marks every
   * cached result stale. Equal values change nothing. */
  void SetLocation(double latitude, double longitude);

  /* Moves the state to `mjd`: T is recomputed and the phase and both
   * altitudes marked stale. The same instant keeps every cache. */
  void SetTime(double mjd);

  /* SetTime(CurrentMjd()). */
  void SetNow();

  /* The Sun's apparent altitude at the state's instant, computed once. */
  double SunAltitude();

  /* The Moon's geometric altitude at the state's instant, computed once. */
  double MoonAltitude();
};

/* Apparent altitude of the Sun's centre for the state's observer at T. */
double SunAltitudeAt(const AstroState& state, double julianYears);

/* Geometric altitude of the Moon's centre for the state's observer at T. */
double MoonAltitudeAt(const AstroState& state, double julianYears);

/* ---- Moon phase --------------------------------------------------------- */

/* Julian years per degree of elongation at its mean rate. */
constexpr double kNewMoonStep = 0.00022458429643101513;

/* Passes after which the new Moon search stops with its latest estimate
 * (it settles in at most seven for real instants). */
constexpr int kMaxNewMoonPasses = 50;

/* Moon minus Sun ecliptic longitude at T, [0, 360). */
double Elongation(double julianYears);

/* T of the new Moon at or before T. The search normally settles in four or
 * five passes; it never takes more than kMaxNewMoonPasses. The number of
 * passes made is stored in *passes when given. */
double PreviousNewMoon(double julianYears, int* passes = nullptr);

/* The lit fraction (1 - cos D) / 2 of elongation D (degrees). */
double LitFraction(double elongation);

/* Refreshes the state's new Moon, age, elongation and lit fraction for its
 * T, searching for the new Moon only when the stored one cannot be the last:
 * age outside [0, 30) days or an elongation smaller than the stored one. */
void UpdatePhase(AstroState& state);

/* UpdatePhase once per instant of the state. */
void EnsurePhase(AstroState& state);

/* ---- The Moon's orientation ------------------------------------------- */

/* Position angle of the Moon's bright limb at T: the direction of the Sun
 * from the Moon's centre on the sky, degrees from the disc's north point
 * through east, [0, 360). About 270 (west) while the Moon waxes, 90 while
 * it wanes. */
double BrightLimbAngle(double julianYears);

/* The Moon's parallactic angle at T for an observer at `latitude`,
 * `longitude`: the position angle of the zenith on the disc, [0, 360);
 * near 0 on the meridian north of the tropics, near 180 south of them. */
double MoonParallacticAngle(double julianYears, double latitude, double longitude);

/* The bright limb's angle from the observer's zenith, through east as seen
 * looking at the Moon (counterclockwise), [0, 360): BrightLimbAngle less
 * the parallactic angle. */
double BrightLimbFromZenith(double julianYears, double latitude, double longitude);

/* The same for the state's instant and observer, from the Sun's and the
 * Moon's longitudes its phase has taken (the phase must be current):
 * bit for bit what the form above answers, without their series again. */
double BrightLimbFromZenith(const AstroState& state);

/* ---- Rise and set ------------------------------------------------------- */

enum class Body : int32_t { Sun = 0, Moon = 1 };
enum class EventKind : int32_t { Rise = 0, Set = 1 };

/* One rise or set search. `instant` (MJD, UT) is written only when `found`
 * is set; a record not found keeps whatever instant it held. */
struct SkyEvent {
  Body body;
  EventKind kind;
  BYTE found;
  double instant;
};

/* Passes after which a rise or set search gives up as not found. Real
 * positions settle in three or four passes; only the Moon grazing the
 * horizon beyond about 80 degrees of latitude takes longer (up to about a
 * hundred), so the cap changes no result that would settle at all. */
constexpr int kMaxEventPasses = 200;

/* Searches the rise or set of `body` in the day [dayStart, dayStart + 1]
 * (MJD, UT) for an observer at `latitude`, `longitude`, iterating on the
 * hour angle from the window's noon. Writes body and kind, clears found and,
 * when the iteration settles inside the window, sets found and the instant.
 * Not found: the body stays above or below its horizon at the declination
 * reached, the iteration settled on a neighbouring day, or it did not settle
 * within kMaxEventPasses. The number of passes made is stored in *passes
 * when given. */
void FindEvent(Body body, EventKind kind, double dayStart, double latitude, double longitude,
               SkyEvent* event, int* passes = nullptr);

/* FindEvent into a fresh record whose instant starts at 0.0. */
SkyEvent FindEvent(Body body, EventKind kind, double dayStart, double latitude, double longitude);

/* True when the body is strictly above its horizon altitude at the state's
 * instant (the Sun by its apparent altitude, the Moon by its geometric one). */
bool IsAboveHorizon(AstroState& state, Body body);

#endif /* SELENODIA_ASTRO_H */
