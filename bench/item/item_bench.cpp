// The Today item's costs: the real Selenodia.dll with the default skin in
// the real Today host, headless, on a Tokyo device. Each benchmark times
// what the item does for one event, from its window message to the end of
// its paint:
//   MinuteTick      an ordinary minute (only the minute digits change)
//   MinuteTickAsSeen  the same minutes with MoonOrientation 2: the Moon's
//                   turn taken every minute, its picture turned anew
//                   whenever the whole degree changes
//   HourTick        a minute that changes the hour
//   IdleTick        a tick in the same minute (nothing to draw)
//   FullRepaint     the whole item painted again (background, panel, views)
//   NewDay          the first minute of a new local day on the rise/set
//                   page (date, moon, the five-day cache moved a day)
//   Rebuild         the item built afresh on that page (skin, images,
//                   views, layout, a forced tick: five days searched) and
//                   painted
//   Initialize      the entry point to the first finished paint
// NewDay and Rebuild run on the rise/set page, the others on the time page.
// The clock is moved outside the timed part (see Bench::MoveClock); the
// timed part sends the tick message itself and lets the window paint.
//
// After the benchmarks the program prints the budget ratios of this run:
//   MinuteTick and MinuteTickAsSeen <= 1/20 of FullRepaint,
//   NewDay <= 1/3 of Rebuild
// and exits 3 when one is over. Instruction counts come from
// bench/item/callgrind.sh (see README.md). SELENODIA_BENCH_ITERATIONS
// sets the iterations of every benchmark (2000 by default);
// SELENODIA_BENCH_STORED_CLOCK moves the clock as a stored device setting
// instead (see README.md).
#include <benchmark/benchmark.h>

#include <windows.h>
#include <todaycmn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "host.h"
#include "installed_item.h"
#include "item_harness.h"
#include "selenodia/automation.h"
#include "selenodia/clock.h"

namespace {

using selenodia::clock::kTicksPerMinute;

constexpr long long kTicksPerHour = 60 * kTicksPerMinute;
constexpr long long kTicksPerDay = 24 * kTicksPerHour;

/* The device, the host and the item, made once for the whole run. */
struct Bench {
  Bench() : device("2010-01-01T00:00:00+09:00") {
    itemtest::InstallItem(device);
    // A tap on the Moon switches the page, and taps do not select.
    itemtest::SetItemSetting(TEXT("MoonActionID"), 1);
    itemtest::SetItemSetting(TEXT("TapSelectEnabled"), 0);
    std::string error;
    if (!host.Start(&error)) {
      std::fprintf(stderr, "item_bench: the Today host did not start: %s\n", error.c_str());
      std::exit(1);
    }
    host.Settle();
    window = host.Item(0).hwndCustom;
    midnight = selenodia::clock::Now();
    module = LoadLibraryW(itemtest::kLibraryPath);  // a reference of its own
  }

  /* Fixes the clock at `ticks`. By default through the clock's override
   * in the environment, which the clock reads at once (here, untimed) and
   * which writes nothing: no device file, no registry value, so no
   * registry watcher is woken to read the registry while the timed part
   * runs. With SELENODIA_BENCH_STORED_CLOCK set, as the device's own
   * setting (a settings file and the registry's "Time" written); the
   * tick messages the registry posts for that (the item's and the title
   * bar's) are dropped. */
  void MoveClock(long long ticks) const {
    if (storedClock) {
      selenodia::clock::SetFixed(ticks);
      MSG message;
      while (PeekMessageW(&message, NULL, WM_USER, WM_USER + 4, PM_REMOVE)) {
      }
      return;
    }
    setenv("SELENODIA_CLOCK", selenodia::clock::FormatInstant(ticks).c_str(), 1);
    (void)selenodia::clock::Now();
  }

  /* Rebuilds the item with MoonOrientation `orientation` when it has
   * another one (the rebuild reads the setting and keeps the page). */
  void Orient(DWORD orientation) {
    if (moonOrientation == orientation) return;
    itemtest::SetItemSetting(TEXT("MoonOrientation"), orientation);
    SendMessageW(window, WM_USER + 1, 0, 0);
    host.Settle();
    moonOrientation = orientation;
  }

  /* Shows the rise/set page or the time page (a tap on the Moon when the
   * other one is shown) with the Moon turned as `orientation` asks. Each
   * benchmark asks for its page and orientation, so that they can run in
   * any order (--benchmark_enable_random_interleaving). */
  void ShowPage(bool riseSet, DWORD orientation = 0) {
    Orient(orientation);
    if (riseSetPage == riseSet) return;
    POINT moon = {22, 42};  // in the Moon's picture of the default skin at 96 dpi
    ClientToScreen(window, &moon);
    selenodia::automation::Tap(moon.x, moon.y);
    host.Settle();
    riseSetPage = riseSet;
  }

  const bool storedClock = std::getenv("SELENODIA_BENCH_STORED_CLOCK") != nullptr;
  itemtest::Device device;
  selenodia::today::Host host;
  HWND window = NULL;
  bool riseSetPage = false;
  DWORD moonOrientation = 0;
  HMODULE module = NULL;
  long long midnight = 0;  // 2010-01-01 00:00 local
};

Bench& TheBench() {
  static Bench* bench = new Bench;
  return *bench;
}

/* The timed parts, kept out of line so that a callgrind run can collect
 * exactly them (--toggle-collect=ItemBench*). */
extern "C" __attribute__((noinline)) void ItemBenchTick(HWND window) {
  SendMessageW(window, WM_USER, 0, 0);
  UpdateWindow(window);
}

extern "C" __attribute__((noinline)) void ItemBenchRepaint(HWND window) {
  SendMessageW(window, WM_TODAYCUSTOM_LOSTSELECTION, 0, 0);
  UpdateWindow(window);
}

extern "C" __attribute__((noinline)) void ItemBenchRebuild(HWND window) {
  SendMessageW(window, WM_USER + 1, 0, 0);
  UpdateWindow(window);
}

extern "C" __attribute__((noinline)) HWND ItemBenchInitialize(PFNCUSTOMINITIALIZEITEM entry,
                                                               TODAYLISTITEM* record, HWND parent) {
  HWND window = entry(record, parent);
  SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(record), 0);
  SetWindowPos(window, NULL, 0, 0, GetSystemMetrics(SM_CXSCREEN), static_cast<int>(record->cyp),
               SWP_NOZORDER | SWP_NOMOVE);
  UpdateWindow(window);
  return window;
}

/* The untimed tick before a timed one (not collected by callgrind). */
void LeadTick(HWND window) {
  SendMessageW(window, WM_USER, 0, 0);
  UpdateWindow(window);
}

/* Times one call of `timed` as the iteration's time. The benchmarks use
 * manual time: the clock is read just around the event, so the untimed
 * work between events (and the benchmark library's own pausing, a system
 * call each way) is not counted. */
template <typename Timed>
void TimeOne(benchmark::State& state, Timed timed) {
  const auto start = std::chrono::steady_clock::now();
  timed();
  const auto end = std::chrono::steady_clock::now();
  state.SetIterationTime(std::chrono::duration<double>(end - start).count());
}

/* One tick per iteration at `first` + i x `step` (cycling through
 * `period` steps), each preceded untimed by a tick at `lead` before it. */
void RunTicks(benchmark::State& state, long long first, long long step, int period, long long lead) {
  Bench& b = TheBench();
  long long i = 0;
  for (auto _ : state) {
    const long long at = first + (i % period) * step;
    if (lead) {
      b.MoveClock(at - lead);
      LeadTick(b.window);
    }
    b.MoveClock(at);
    ++i;
    TimeOne(state, [&] { ItemBenchTick(b.window); });
  }
}

/* One minute forward, from 13:00 .. 13:57 to 13:01 .. 13:58 (the minute
 * before each one ticked untimed, so that the clock never runs back in the
 * timed part: a step back makes the Moon's phase search for its new Moon
 * again), the Moon turned as `orientation` asks. The hour stays, the
 * minutes change; the Moon's age (157 tenths from 12:39 to 15:03 local
 * time on this day) and lit percentage (100) stay, so its texts are not
 * drawn, nor its picture unless its turn moves. */
void MinuteTicks(benchmark::State& state, DWORD orientation) {
  Bench& b = TheBench();
  b.ShowPage(false, orientation);
  RunTicks(state, b.midnight + 13 * kTicksPerHour + kTicksPerMinute, kTicksPerMinute, 58,
           kTicksPerMinute);
}

void MinuteTick(benchmark::State& state) { MinuteTicks(state, 0); }

void MinuteTickAsSeen(benchmark::State& state) { MinuteTicks(state, 2); }

void HourTick(benchmark::State& state) {
  // From hh:59 to the next hour, for 01:00 .. 22:00 of the first day.
  Bench& b = TheBench();
  b.ShowPage(false);
  RunTicks(state, b.midnight + kTicksPerHour, kTicksPerHour, 22, kTicksPerMinute);
}

void NewDay(benchmark::State& state) {
  // On the rise/set page (so that the five-day cache moves too), from 23:59
  // to 00:00, a day further every iteration.
  Bench& b = TheBench();
  b.ShowPage(true);
  RunTicks(state, b.midnight + kTicksPerDay, kTicksPerDay, 1 << 20, kTicksPerMinute);
}

/* The untimed part every iteration shares, so that each event is timed
 * after the same work: the clock is set again (at the same minute). */
void SameMinute(Bench& b) { b.MoveClock(selenodia::clock::Now()); }

void IdleTick(benchmark::State& state) {
  Bench& b = TheBench();
  b.ShowPage(false);
  for (auto _ : state) {
    SameMinute(b);
    TimeOne(state, [&] { ItemBenchTick(b.window); });
  }
}

void FullRepaint(benchmark::State& state) {
  Bench& b = TheBench();
  b.ShowPage(false);
  for (auto _ : state) {
    SameMinute(b);
    TimeOne(state, [&] { ItemBenchRepaint(b.window); });
  }
}

void Rebuild(benchmark::State& state) {
  // On the rise/set page, which the rebuild keeps: five days of events
  // searched afresh.
  Bench& b = TheBench();
  b.ShowPage(true);
  for (auto _ : state) {
    SameMinute(b);
    TimeOne(state, [&] { ItemBenchRebuild(b.window); });
  }
}

void Initialize(benchmark::State& state) {
  Bench& b = TheBench();
  b.ShowPage(false);
  auto entry = reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(
      GetProcAddressW(b.module, MAKEINTRESOURCEW(ORDINAL_INITIALIZEITEM)));
  TODAYLISTITEM record = {};
  for (auto _ : state) {
    DestroyWindow(b.window);
    record = TODAYLISTITEM{};
    b.MoveClock(selenodia::clock::Now());
    TimeOne(state, [&] { b.window = ItemBenchInitialize(entry, &record, b.host.TodayWindow()); });
  }
}

/* Console output plus each benchmark's real time per iteration: the
 * median when the run is repeated, otherwise the one measurement. */
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        times[name] = r.GetAdjustedRealTime();
        medians.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
        times[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
  std::set<std::string> medians;
};

struct Budget {
  const char* name;
  const char* reference;
  double limit;  // name / reference at most
};

/* Iterations of each benchmark unless SELENODIA_BENCH_ITERATIONS says. */
constexpr long long kIterations = 2000;

const Budget kBudgets[] = {
    {"MinuteTick", "FullRepaint", 1.0 / 20},
    {"MinuteTickAsSeen", "FullRepaint", 1.0 / 20},
    {"NewDay", "Rebuild", 1.0 / 3},
};

}  // namespace

int main(int argc, char** argv) {
  // Every iteration does untimed work around its event (the clock moved,
  // a lead tick), so the iterations are fixed rather than grown until the
  // timed part fills the minimum time.
  const char* fixed = std::getenv("SELENODIA_BENCH_ITERATIONS");
  const long long iterations = fixed && std::atoll(fixed) > 0 ? std::atoll(fixed) : kIterations;
  for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
           {"MinuteTick", MinuteTick},
           {"MinuteTickAsSeen", MinuteTickAsSeen},
           {"HourTick", HourTick},
           {"IdleTick", IdleTick},
           {"FullRepaint", FullRepaint},
           {"NewDay", NewDay},
           {"Rebuild", Rebuild},
           {"Initialize", Initialize}}) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMicrosecond)->Iterations(iterations)->UseManualTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\n%-16s %-12s %10s %8s\n", "operation", "against", "ratio", "budget");
  bool within = true;
  for (const Budget& b : kBudgets) {
    const auto t = collector.times.find(b.name);
    const auto r = collector.times.find(b.reference);
    if (t == collector.times.end() || r == collector.times.end() || r->second <= 0) continue;
    const double ratio = t->second / r->second;
    const bool ok = ratio <= b.limit;
    within = within && ok;
    std::printf("%-16s %-12s %10.4f %8.4f%s\n", b.name, b.reference, ratio, b.limit, ok ? "" : "  OVER");
  }
  benchmark::Shutdown();
  return within ? 0 : 3;
}
