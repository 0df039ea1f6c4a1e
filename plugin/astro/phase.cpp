/*
 * phase.cpp: the Moon's phase as the elongation in ecliptic longitude (Moon
 * minus Sun), the search for the new Moon before an instant, and the state's
 * phase cache, which searches only once per lunation.
 */
#include "astro.h"

#include <cmath>

double Elongation(double julianYears) {
  return Normalize360(MoonLongitude(julianYears) - SunLongitude(julianYears));
}

double PreviousNewMoon(double julianYears, int* passes) {
  /* Step back by the whole elongation at its mean rate, then correct by the
   * elongation found at each estimate. An elongation of 180 or more counts
   * as negative, so the search settles on the new Moon nearest the first
   * estimate: the one at or before T. The pass cap only guards against
   * arguments for which it would never settle (NaN, absurd T). */
  double v = julianYears - Elongation(julianYears) * kNewMoonStep;
  double u = 1.0;
  int pass = 0;
  while (u >= 0.0005 && pass < kMaxNewMoonPasses) {
    ++pass;
    u = Elongation(v);
    if (u >= 180) u = u - 360;
    v = v - u * kNewMoonStep;
    u = std::fabs(u);
  }
  if (passes) *passes = pass;
  return v;
}

double LitFraction(double elongation) {
  return 1 - (std::cos(elongation * 0.017453292519943295) + 1) * 0.5;
}

void UpdatePhase(AstroState& state) {
  const double t = state.julianYears;
  /* Elongation(t), its two longitudes kept for the Moon's orientation. */
  state.moonLongitude = MoonLongitude(t);
  state.sunLongitude = SunLongitude(t);
  const double d = Normalize360(state.moonLongitude - state.sunLongitude);
  double age = (t - state.newMoonT) * 365.25;
  /* A negative or too large age, or a smaller elongation than the stored
   * one (a new Moon has passed, or the instant moved back): search again. */
  if (age < 0 || age >= 30 || d < state.elongation) {
    state.newMoonT = PreviousNewMoon(t);
    age = (t - state.newMoonT) * 365.25;
  }
  if (age != state.moonAge) state.moonAge = age;
  if (d != state.elongation) {
    state.elongation = d;
    state.litFraction = LitFraction(d);
  }
}

void EnsurePhase(AstroState& state) {
  if (state.phaseDone) return;
  state.phaseDone = true;
  UpdatePhase(state);
}
