#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, AddressSanitizer and UBSan) in
# build-fuzz/ and runs them.
#
#   tools/fuzz.sh [TARGET...|all] [SECONDS] run some targets, or every one
#   tools/fuzz.sh --list                    the targets
#   tools/fuzz.sh --seeds                   rewrite fuzz/corpus and fuzz/dict/ini.dict
#
# A target runs for SECONDS (default 60), or until it has made
# $SELENODIA_FUZZ_RUNS executions when that is set. Its working corpus is
# build-fuzz/corpus/TARGET (started from the committed seeds and kept
# between runs), its log build-fuzz/logs/TARGET.log, anything it finds
# goes to build-fuzz/artifacts/TARGET/. Targets run $SELENODIA_FUZZ_JOBS
# at a time (default 4), one core each. Each run ends with its line of
# the table in fuzz/README.md: executions, seconds, coverage
# (libFuzzer's cov and ft), corpus size and the result; the lines are also
# collected in build-fuzz/logs/summary.md. The exit status is non-zero
# when any target found something.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${SELENODIA_FUZZ_DIR:-$here/build-fuzz}
jobs=${SELENODIA_FUZZ_JOBS:-4}
targets=(ini skin bitmap mask regimport datetime codepage rc def resources dialog version library cab setupxml journal script picture settings)

usage() { sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; }

case "${1:-all}" in
  -h|--help) usage; exit 0 ;;
  --list) printf '%s\n' "${targets[@]}"; exit 0 ;;
esac

build() {
  SELENODIA_FUZZ_TOOLS=1 bash "$here/tools/bootstrap.sh"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSELENODIA_FUZZ=ON -DSELENODIA_TESTS=OFF -DSELENODIA_BENCHMARKS=OFF >/dev/null
  fi
  cmake --build "$dir" --parallel "${SELENODIA_JOBS:-$(nproc)}" --target selenodia-fuzzers selenodia-fuzz-seeds
}

# The environment of every fuzz run: findings stop the run, its devices
# live in a scratch folder (in memory when /dev/shm is there).
scratch_base=/dev/shm
[ -d "$scratch_base" ] && [ -w "$scratch_base" ] || scratch_base=$dir
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tools/lsan-suppressions.txt}

seeds() {
  local scratch
  scratch=$(mktemp -d "$scratch_base/selenodia-seeds-XXXXXX")
  SELENODIA_TEST_SCRATCH=$scratch XDG_DATA_HOME=$scratch/home "$dir/fuzz/selenodia-fuzz-seeds" "$here" "$here/fuzz"
  rm -rf "$scratch"
  echo "fuzz: seeds written to fuzz/corpus and fuzz/dict/ini.dict"
}

# One target: runs it and prints its table line.
run() {
  local t=$1 seconds=$2 corpus="$dir/corpus/$1" log="$dir/logs/$1.log" dict scratch status=0
  mkdir -p "$corpus" "$dir/logs" "$dir/artifacts/$t"
  cp -n "$here/fuzz/corpus/$t/"* "$corpus/" 2>/dev/null || true
  dict=$here/fuzz/dict/$t.dict
  [ "$t" = skin ] && dict=$here/fuzz/dict/ini.dict
  local args=("$corpus" -max_total_time="$seconds" -print_final_stats=1 -timeout=25 -rss_limit_mb=2048
              -artifact_prefix="$dir/artifacts/$t/")
  [ -f "$dict" ] && args+=(-dict="$dict")
  [ -n "${SELENODIA_FUZZ_RUNS:-}" ] && args+=(-runs="$SELENODIA_FUZZ_RUNS")
  scratch=$(mktemp -d "$scratch_base/selenodia-fuzz-$t-XXXXXX")
  SELENODIA_TEST_SCRATCH=$scratch XDG_DATA_HOME=$scratch/home "$dir/fuzz/fuzz-$t" "${args[@]}" >"$log" 2>&1 ||
    status=$?
  rm -rf "$scratch"
  local execs secs cov ft files result
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  secs=$(sed -n 's/.*Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  files=$(find "$corpus" -type f | wc -l)
  if [ "$status" -eq 0 ]; then result="no finding"; else result="FINDING (see $log)"; fi
  if [ -z "$execs" ]; then  # stopped by a finding: the last status line counts
    execs=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
  fi
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$t" "${execs:-?}" "${secs:-?}" "${cov:-?}" "${ft:-?}" \
    "$files" "$result" | tee -a "$dir/logs/summary.md"
  return "$status"
}

if [ "${1:-}" = --seeds ]; then
  build
  seeds
  exit 0
fi

# The arguments: target names (or "all"), then the seconds when the last
# one is a number.
args=("$@")
seconds=60
if [ ${#args[@]} -gt 0 ] && [[ ${args[-1]} =~ ^[0-9]+$ ]]; then
  seconds=${args[-1]}
  unset 'args[-1]'
fi
[ ${#args[@]} -eq 0 ] && args=(all)
chosen=()
for a in "${args[@]}"; do
  if [ "$a" = all ]; then
    chosen+=("${targets[@]}")
  elif printf '%s\n' "${targets[@]}" | grep -qx -- "$a"; then
    chosen+=("$a")
  else
    echo "fuzz: unknown target '$a' (tools/fuzz.sh --list)" >&2
    exit 2
  fi
done
build
echo "| target | executions | seconds | cov | ft | corpus | result |"
echo "| --- | --- | --- | --- | --- | --- | --- |"
failed=0
running=0
for t in "${chosen[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run "$t" "$seconds" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
