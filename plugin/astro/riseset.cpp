/*
 * riseset.cpp: rise and set instants of the Sun and the Moon within one day,
 * found by iterating on the hour angle, and whether a body is above its
 * horizon at an instant.
 *
 * The horizon altitude h0 is that of the body's centre when it counts as
 * rising or setting: for the Sun its semi-diameter less its parallax
 * ((961.18" - 8.794") / 3600 at one astronomical unit) below the refracted
 * horizon (2108" / 3600); for the Moon its parallax above that horizon.
 */
#include "astro.h"

#include <cmath>

namespace {

constexpr double kSunRadiusLessParallax = 0.26455162555555556;
constexpr double kHorizonRefraction = 0.5855555555555556;

double SunHorizon(double julianYears) {
  return -kSunRadiusLessParallax / SunDistance(julianYears) - kHorizonRefraction;
}

double MoonHorizon(double julianYears) { return MoonParallax(julianYears) - kHorizonRefraction; }

}  // namespace

void FindEvent(Body body, EventKind kind, double dayStart, double latitude, double longitude,
               SkyEvent* event, int* passes) {
  event->body = body;
  event->kind = kind;
  event->found = false;

  const double sinLat = std::sin(latitude * 0.017453292519943295);
  const double cosLat = std::cos(latitude * 0.017453292519943295);
  const double t0 = JulianYears(dayStart);
  const bool sun = body == Body::Sun;

  /* Start at the window's noon and follow the nearest solution. The pass cap
   * reports nothing found for an iteration that does not settle (a body
   * grazing its horizon near a pole, NaN arguments); real positions settle
   * in three or four passes. */
  double d = 0.5;
  double step;
  int pass = 0;
  bool settled = false;
  do {
    ++pass;
    const double t = d * 0.0027378507871321013 + t0;
    double ra, dec, h0;
    if (sun) {
      SunEquatorial(SunLongitude(t), Obliquity(t), &ra, &dec);
      h0 = SunHorizon(t);
    } else {
      MoonEquatorial(MoonLongitude(t), MoonLatitude(t), Obliquity(t), &ra, &dec);
      h0 = MoonHorizon(t);
    }
    const double c = (std::sin(h0 * 0.017453292519943295) -
                      std::sin(dec * 0.017453292519943295) * sinLat) /
                     (std::cos(dec * 0.017453292519943295) * cosLat);
    if (c < -1 || c > 1) {
      if (passes) *passes = pass;
      return; /* above or below h0 all day at this declination */
    }
    double eventHourAngle = std::acos(c) * 57.29577951308232;
    if (kind == EventKind::Rise) eventHourAngle = -eventHourAngle;
    const double hourAngle = LocalSiderealTime(t, longitude) - ra;
    double delta = eventHourAngle - hourAngle;
    if (delta > 180)
      delta -= 360;
    else if (delta < -180)
      delta += 360;
    step = sun ? delta / 360 : delta / 347.8;
    d = d + step;
    settled = std::fabs(step) < 0.000002;
  } while (!settled && pass < kMaxEventPasses);
  if (passes) *passes = pass;

  if (!settled || d < 0 || d > 1) return;
  event->found = true;
  event->instant = dayStart + d;
}

SkyEvent FindEvent(Body body, EventKind kind, double dayStart, double latitude, double longitude) {
  SkyEvent event = {body, kind, false, 0.0};
  FindEvent(body, kind, dayStart, latitude, longitude, &event);
  return event;
}

bool IsAboveHorizon(AstroState& state, Body body) {
  const double t = state.julianYears;
  if (body == Body::Sun) return state.SunAltitude() > SunHorizon(t);
  return state.MoonAltitude() > MoonHorizon(t);
}
