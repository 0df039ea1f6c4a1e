// Costs of the astronomy as the item pays them: the phase update of a
// minute tick within a lunation, a new Moon search, the 20 rise/set searches
// of a five-day page, and a whole minute's state update. The cost of 150
// sine calls on varying arguments, about one position's worth of series
// terms, is measured in the same run as the yardstick.
#include <benchmark/benchmark.h>

#include <cmath>

#include "astro.h"

namespace {

constexpr double kTokyoLatitude = 35.658099;
constexpr double kTokyoLongitude = 139.741354;
constexpr double kMinute = 1.0 / 1440;
constexpr double kStart = 55196.625;  // 2009-12-31 15:00 UT, mid-lunation
constexpr int kMinutesBeforeRestart = 10000;  // well short of the next new Moon

void BM_Sin150(benchmark::State& st) {
  double x = 0.1;
  for (auto _ : st) {
    double sum = 0;
    for (int i = 0; i < 150; ++i) sum += std::sin(x + i * 0.37);
    benchmark::DoNotOptimize(sum);
    x += 0.001;
  }
}
BENCHMARK(BM_Sin150);

// The item's state at kStart with its phase known, moved on a minute each
// iteration. Every kMinutesBeforeRestart minutes it goes back to kStart,
// outside the timing, so no new Moon is ever crossed.
class MinuteSteps {
 public:
  MinuteSteps() { Restart(); }
  AstroState& state() { return state_; }
  void Next(benchmark::State& st) {
    if (++minutes_ == kMinutesBeforeRestart) {
      st.PauseTiming();
      minutes_ = 1;
      Restart();
      st.ResumeTiming();
    }
    state_.SetTime(kStart + minutes_ * kMinute);
  }

 private:
  void Restart() {
    state_.SetTime(kStart);
    EnsurePhase(state_);
  }
  AstroState state_{kTokyoLatitude, kTokyoLongitude};
  int minutes_ = 0;
};

// One UpdatePhase a minute after the last, with no new Moon in between.
void BM_UpdatePhaseWithinLunation(benchmark::State& st) {
  MinuteSteps steps;
  AstroState& state = steps.state();
  for (auto _ : st) {
    steps.Next(st);
    UpdatePhase(state);
    benchmark::DoNotOptimize(state.litFraction);
  }
}
BENCHMARK(BM_UpdatePhaseWithinLunation);

void BM_PreviousNewMoon(benchmark::State& st) {
  double t = JulianYears(kStart);
  for (auto _ : st) {
    benchmark::DoNotOptimize(PreviousNewMoon(t));
    t += 0.0001;  // about an hour
  }
}
BENCHMARK(BM_PreviousNewMoon);

// All four events of five local days, as a full recomputation of the page.
void BM_RiseSetPage(benchmark::State& st) {
  const double today = MjdFromCivil(2010, 1, 1, 0, 0, 0) - 540 * 0.0006944444444444445;
  int day = 0;
  for (auto _ : st) {
    for (int i = 0; i < 5; ++i) {
      const double dayStart = today + day + i;
      for (Body body : {Body::Sun, Body::Moon}) {
        for (EventKind kind : {EventKind::Rise, EventKind::Set}) {
          SkyEvent e = FindEvent(body, kind, dayStart, kTokyoLatitude, kTokyoLongitude);
          benchmark::DoNotOptimize(e);
        }
      }
    }
    day = (day + 1) % 365;
  }
}
BENCHMARK(BM_RiseSetPage)->Unit(benchmark::kMicrosecond);

// What one minute tick costs the item's state: the new instant, the phase
// and both altitudes.
void BM_MinuteTick(benchmark::State& st) {
  MinuteSteps steps;
  AstroState& state = steps.state();
  for (auto _ : st) {
    steps.Next(st);
    EnsurePhase(state);
    benchmark::DoNotOptimize(state.SunAltitude());
    benchmark::DoNotOptimize(state.MoonAltitude());
  }
}
BENCHMARK(BM_MinuteTick);

}  // namespace
