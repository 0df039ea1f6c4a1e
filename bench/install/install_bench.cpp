// Reading a package's _setup.xml (ReadPlan) against the number of files it
// extracts, all into one folder and every name in another case than the
// folder's first spelling, as a large package is: each file's path is
// checked against every other for a duplicate, ignoring case, and its
// folders take their first spelling. Google Benchmark fits the times of
// one run to a complexity (the "BigO" line): it must come out as N or
// N lg N (the checks fold each name once and hash it), never N^2.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "package.h"

namespace {

/* A document extracting `files` files into %CE1%\Big (spelt in turns
 * "Big" and "BIG"), from one source in the package. */
std::string Document(int files) {
  std::string document =
      "<wap-provisioningdoc><characteristic type=\"Install\"><parm name=\"AppName\" value=\"Big\"/>"
      "<parm name=\"InstallDir\" value=\"%CE1%\\Big\"/></characteristic><characteristic type=\"FileOperation\">";
  for (int i = 0; i < files; ++i)
    document += std::string("<characteristic type=\"%CE1%\\") + (i % 2 ? "BIG" : "Big") +
                "\"><characteristic type=\"File" + std::to_string(i) +
                ".txt\"><characteristic type=\"Extract\"><parm name=\"Source\" value=\"a.txt\"/>"
                "</characteristic></characteristic></characteristic>";
  return document + "</characteristic></wap-provisioningdoc>";
}

void ReadPlan(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const std::string document = Document(files);
  const std::set<std::string> contents{"a.txt"};
  const selenodia::install::Limits limits{.files = static_cast<size_t>(files)};
  for (auto _ : state) {
    selenodia::install::Plan plan;
    std::string error;
    if (!selenodia::install::ReadPlan(document, contents, &plan, &error, limits)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(plan);
  }
  state.SetComplexityN(files);
  state.SetItemsProcessed(int64_t(state.iterations()) * files);
}
BENCHMARK(ReadPlan)->RangeMultiplier(4)->Range(256, 16384)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
