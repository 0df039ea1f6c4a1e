#!/usr/bin/env bash
# Instructions per event of the item benchmark, counted by callgrind: each
# benchmark runs on its own with a fixed number of iterations, collecting
# only inside the function that holds its timed part. Prints one line per
# benchmark and exits 3 when an ordinary minute tick with its paint takes
# more than 200,000 instructions, with the Moon north up or as seen.
#
#   bench/item/callgrind.sh [BUILD_DIR]      (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
bench=$build/bench/item/item_bench
iterations=${SELENODIA_BENCH_ITERATIONS:-40}
limit=200000
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 1; }
[ -x "$bench" ] || { echo "callgrind.sh: $bench is not built" >&2; exit 1; }

status=0
printf '%-16s %14s\n' benchmark instructions
for pair in MinuteTick:ItemBenchTick MinuteTickAsSeen:ItemBenchTick HourTick:ItemBenchTick IdleTick:ItemBenchTick \
            FullRepaint:ItemBenchRepaint NewDay:ItemBenchTick Rebuild:ItemBenchRebuild \
            Initialize:ItemBenchInitialize; do
  name=${pair%%:*}
  function=${pair##*:}
  SELENODIA_BENCH_ITERATIONS=$iterations valgrind --tool=callgrind --toggle-collect="$function" \
    --callgrind-out-file="$out/$name.out" "$bench" --benchmark_filter="^$name/" >/dev/null 2>"$out/$name.log"
  total=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/$name.out")
  per=$((total / iterations))
  flag=""
  if [[ $name = MinuteTick* ]] && [ "$per" -gt "$limit" ]; then flag="  OVER $limit"; status=3; fi
  printf '%-16s %14d%s\n' "$name" "$per" "$flag"
done
exit $status
