// Speed of the blends and of mask frame decoding, each against a plain
// memcpy of the same destination bytes measured in the same run. After the
// benchmarks the program prints each operation's time as a multiple of
// its memcpy, and the budget where there is one:
//   equal-depth Copy            within 1.5x memcpy
// The blends are table-driven, as the device needs, and are held to the
// item's own budgets (bench/item) rather than to a multiple of memcpy;
// their multiples are reported. Items processed are pixels, so the
// counters read as pixels per second. The program exits 3 when an
// operation is over its budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "graphics.h"
#include "mask_writer.h"

namespace {

constexpr int kW = 480, kH = 100;

std::vector<BYTE> Noise(size_t n, uint32_t seed) {
  std::vector<BYTE> v(n);
  for (auto& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = BYTE(seed >> 24);
  }
  return v;
}

/* A source like the item's glyphs and moon: rings in 40 x 40 cells, so
 * that most pixels are fully transparent (black or alpha 0) or fully
 * opaque in runs, with anti-aliased edges between them. */
void GlyphLike(DibImage& img, int depth) {
  std::vector<BYTE> pal(1024);
  for (int i = 0; i < 256; ++i) pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = BYTE(i);
  img.Create(kW, -kH, depth, 0, nullptr, depth == 8 ? pal.data() : nullptr);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double dx = x % 40 - 19.5, dy = y % 40 - 19.5;
      const double r = std::sqrt(dx * dx + dy * dy);
      // Ring from radius 8 to 16, edges one pixel wide.
      const double cover = std::min(std::clamp(r - 7.5, 0.0, 1.0), std::clamp(16.5 - r, 0.0, 1.0));
      const BYTE level = BYTE(cover * 255 + 0.5);
      BYTE* p = img.pixels + size_t(y) * img.Stride() + size_t(x) * (depth / 8);
      switch (depth) {
        case 8: p[0] = level; break;
        case 16: {
          const unsigned w = (Reduce5[level] << 11) | (Reduce6[level] << 5) | Reduce5[level];
          p[0] = BYTE(w), p[1] = BYTE(w >> 8);
          break;
        }
        case 24: p[0] = p[1] = p[2] = level; break;
        case 32: p[0] = 200, p[1] = 150, p[2] = 100, p[3] = level; break;
      }
    }
}

void Random(DibImage& img, int depth, uint32_t seed) {
  const std::vector<BYTE> px = Noise(size_t(DibStride(kW, depth)) * kH, seed);
  img.Create(kW, -kH, depth, 0, px.data(), nullptr);
}

void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<BYTE> a = Noise(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

enum class Kind { Copy, Opacity, Coverage };

void Blend(benchmark::State& state, Kind kind, int dstDepth, int srcDepth) {
  DibImage dst, src;
  Random(dst, dstDepth, 3);
  if (kind == Kind::Coverage) GlyphLike(src, srcDepth); else Random(src, srcDepth, 4);
  for (auto _ : state) {
    bool ok = false;
    switch (kind) {
      case Kind::Copy: ok = Copy(dst, 0, 0, kW, kH, src, 0, 0); break;
      case Kind::Opacity: ok = BlendOpacity(dst, 0, 0, kW, kH, src, 0, 0, 84); break;
      case Kind::Coverage: ok = BlendCoverage(dst, 0, 0, kW, kH, src, 0, 0); break;
    }
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH);
}

std::vector<BYTE> PhaseMask(int size, int coding) {
  std::vector<MaskFrame> frames;
  for (int p = 0; p <= 100; ++p)
    frames.push_back({coding, EncodeMaskFrame(MaskHalfOf(MakePhaseLevels(size, p), size, size), coding)});
  return BuildMaskFile(size, size, frames);
}

/* Decodes a different frame every iteration (selecting the current one
 * costs nothing), walking through the phases as the Moon does. */
void SelectFrames(benchmark::State& state, int size, int coding) {
  const std::vector<BYTE> file = PhaseMask(size, coding);
  DibImage mask;
  mask.LoadMaskData(file.data(), DWORD(file.size()));
  int frame = 0;
  for (auto _ : state) {
    frame = frame == 100 ? 1 : frame + 1;
    benchmark::DoNotOptimize(mask.SelectFrame(frame));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

void MaskMemcpy(benchmark::State& state, int size) {
  const size_t bytes = size_t(DibStride(size, 8)) * size;
  std::vector<BYTE> a = Noise(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

struct Budget {
  std::string name, reference;
  double limit;  // 0: reported only
};

std::vector<Budget> Register() {
  std::vector<Budget> budgets;
  const size_t bytes24 = size_t(DibStride(kW, 24)) * kH, bytes16 = size_t(DibStride(kW, 16)) * kH;
  benchmark::RegisterBenchmark("memcpy/24-bit area", Memcpy, bytes24);
  benchmark::RegisterBenchmark("memcpy/16-bit area", Memcpy, bytes16);
  auto add = [&](const std::string& name, Kind kind, int d, int s, double limit) {
    benchmark::RegisterBenchmark(name.c_str(), Blend, kind, d, s);
    budgets.push_back({name, d == 24 ? "memcpy/24-bit area" : "memcpy/16-bit area", limit});
  };
  add("Copy/24<-24", Kind::Copy, 24, 24, 1.5);
  add("Copy/16<-16", Kind::Copy, 16, 16, 1.5);
  add("Copy/16<-24", Kind::Copy, 16, 24, 0);
  add("BlendOpacity/24<-24", Kind::Opacity, 24, 24, 0);
  add("BlendOpacity/16<-16", Kind::Opacity, 16, 16, 0);
  for (int s : {8, 16, 24, 32}) add("BlendCoverage/24<-" + std::to_string(s), Kind::Coverage, 24, s, 0);
  for (int size : {48, 96}) {
    const std::string ref = "memcpy/mask " + std::to_string(size);
    benchmark::RegisterBenchmark(ref.c_str(), MaskMemcpy, size);
    for (int coding : {kMaskRuns, kMaskBackReferences}) {
      const std::string name = "SelectFrame/" + std::to_string(size) + "x" + std::to_string(size) +
                               (coding == kMaskRuns ? " run" : " back-reference");
      benchmark::RegisterBenchmark(name.c_str(), SelectFrames, size, coding);
      budgets.push_back({name, ref, 0});
    }
  }
  return budgets;
}

/* Console output plus the real time of every benchmark, for the ratios:
 * the median when the run is repeated (--benchmark_repetitions, steadier
 * on a busy machine), otherwise the one measurement. */
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.str();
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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Budget> budgets = Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\n%-34s %10s %8s\n", "operation", "x memcpy", "budget");
  bool within = true;
  for (const Budget& b : budgets) {
    const auto t = collector.times.find(b.name), r = collector.times.find(b.reference);
    if (t == collector.times.end() || r == collector.times.end() || r->second <= 0) continue;
    const double ratio = t->second / r->second;
    const bool ok = b.limit == 0 || ratio <= b.limit;
    within = within && ok;
    if (b.limit > 0)
      std::printf("%-34s %10.2f %7.1fx%s\n", b.name.c_str(), ratio, b.limit, ok ? "" : "  OVER");
    else
      std::printf("%-34s %10.2f %8s\n", b.name.c_str(), ratio, "-");
  }
  benchmark::Shutdown();
  return within ? 0 : 3;
}
