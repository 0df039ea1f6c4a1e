// The Today item's costs: the real Selenodia.dll with the default skin in
// the real Today host, headless, on a Tokyo device. Each benchmark times
// what the item does for one event, from its window message to the end of
// its paint:
//   MinuteTick      an ordinary minute (only the minute digits change)
//   HourTick        a minute that changes the hour
//   IdleTick        a tick in the same minute (nothing to draw)
//   FullRepaint     the whole item painted again (background, panel, views)
//   NewDay          the first minute of a new local day on the rise/set
//                   page (date, moon, the five-day cache moved a day)
//   Rebuild         the item built afresh on that page (skin, images,
//                   views, layout, a forced tick: five days searched) and
//                   painted
//   Initialize      the entry point to the first finished paint
// The first four run on the time page.
// The clock is moved, and the tick message the registry posts for it is
// taken out of the queue, outside the timed part: the timed part sends the
// tick message itself and lets the window paint.
//
// After the benchmarks the program prints the budget ratios of this run:
//   MinuteTick <= 1/20 of FullRepaint, NewDay <= 1/3 of Rebuild
// and exits 3 when one is over. Instruction counts come from
// bench/item/callgrind.sh (see README.md). SELENODIA_BENCH_ITERATIONS
// sets the iterations of every benchmark (2000 by default).
#include <benchmark/benchmark.h>

#include <windows.h>
#include <todaycmn.h>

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

  /* Fixes the clock and drops the tick messages the registry posted for it
   * (the item's and the title bar's). */
  void MoveClock(long long ticks) const {
    selenodia::clock::SetFixed(ticks);
    MSG message;
    while (PeekMessageW(&message, NULL, WM_USER, WM_USER + 4, PM_REMOVE)) {
    }
  }

  /* Shows the rise/set page: a tap on the Moon. */
  void ShowRiseSetPage() {
    if (riseSetPage) return;
    POINT moon = {22, 42};  // in the Moon's picture of the default skin at 96 dpi
    ClientToScreen(window, &moon);
    selenodia::automation::Tap(moon.x, moon.y);
    host.Settle();
    riseSetPage = true;
  }

  itemtest::Device device;
  selenodia::today::Host host;
  HWND window = NULL;
  bool riseSetPage = false;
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

/* One tick per iteration at `first` + i x `step` (cycling through
 * `period` steps), each preceded untimed by a tick at `lead` before it. */
void RunTicks(benchmark::State& state, long long first, long long step, int period, long long lead) {
  Bench& b = TheBench();
  long long i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const long long at = first + (i % period) * step;
    if (lead) {
      b.MoveClock(at - lead);
      LeadTick(b.window);
    }
    b.MoveClock(at);
    ++i;
    state.ResumeTiming();
    ItemBenchTick(b.window);
  }
}

void MinuteTick(benchmark::State& state) {
  // 12:01 .. 12:58 and round again: the hour stays, the minutes change.
  Bench& b = TheBench();
  RunTicks(state, b.midnight + 12 * kTicksPerHour + kTicksPerMinute, kTicksPerMinute, 58, 0);
}

void HourTick(benchmark::State& state) {
  // From hh:59 to the next hour, for 01:00 .. 22:00 of the first day.
  Bench& b = TheBench();
  RunTicks(state, b.midnight + kTicksPerHour, kTicksPerHour, 22, kTicksPerMinute);
}

void NewDay(benchmark::State& state) {
  // On the rise/set page (so that the five-day cache moves too), from 23:59
  // to 00:00, a day further every iteration.
  Bench& b = TheBench();
  b.ShowRiseSetPage();
  RunTicks(state, b.midnight + kTicksPerDay, kTicksPerDay, 1 << 20, kTicksPerMinute);
}

/* The untimed part every iteration shares, so that each event is timed
 * after the same work: the clock is set again (at the same minute) and its
 * tick messages dropped. */
void SameMinute(Bench& b, benchmark::State& state) {
  state.PauseTiming();
  b.MoveClock(selenodia::clock::Now());
  state.ResumeTiming();
}

void IdleTick(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) {
    SameMinute(b, state);
    ItemBenchTick(b.window);
  }
}

void FullRepaint(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) {
    SameMinute(b, state);
    ItemBenchRepaint(b.window);
  }
}

void Rebuild(benchmark::State& state) {
  // On the rise/set page, which the rebuild keeps: five days of events
  // searched afresh.
  Bench& b = TheBench();
  b.ShowRiseSetPage();
  for (auto _ : state) {
    SameMinute(b, state);
    ItemBenchRebuild(b.window);
  }
}

void Initialize(benchmark::State& state) {
  Bench& b = TheBench();
  auto entry = reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(
      GetProcAddressW(b.module, MAKEINTRESOURCEW(ORDINAL_INITIALIZEITEM)));
  TODAYLISTITEM record = {};
  for (auto _ : state) {
    state.PauseTiming();
    DestroyWindow(b.window);
    record = TODAYLISTITEM{};
    b.MoveClock(selenodia::clock::Now());
    state.ResumeTiming();
    b.window = ItemBenchInitialize(entry, &record, b.host.TodayWindow());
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
    {"NewDay", "Rebuild", 1.0 / 3},
};

}  // namespace

int main(int argc, char** argv) {
  // Every iteration moves the device clock untimed (a settings file and a
  // registry write, about a millisecond), so the iterations are fixed
  // rather than grown until the timed part fills the minimum time.
  const char* fixed = std::getenv("SELENODIA_BENCH_ITERATIONS");
  const long long iterations = fixed && std::atoll(fixed) > 0 ? std::atoll(fixed) : kIterations;
  for (auto [name, fn] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
           {"MinuteTick", MinuteTick},
           {"HourTick", HourTick},
           {"IdleTick", IdleTick},
           {"FullRepaint", FullRepaint},
           {"NewDay", NewDay},
           {"Rebuild", Rebuild},
           {"Initialize", Initialize}}) {
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMicrosecond)->Iterations(iterations);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\n%-12s %-12s %10s %8s\n", "operation", "against", "ratio", "budget");
  bool within = true;
  for (const Budget& b : kBudgets) {
    const auto t = collector.times.find(b.name);
    const auto r = collector.times.find(b.reference);
    if (t == collector.times.end() || r == collector.times.end() || r->second <= 0) continue;
    const double ratio = t->second / r->second;
    const bool ok = ratio <= b.limit;
    within = within && ok;
    std::printf("%-12s %-12s %10.4f %8.4f%s\n", b.name, b.reference, ratio, b.limit, ok ? "" : "  OVER");
  }
  benchmark::Shutdown();
  return within ? 0 : 3;
}
