#!/usr/bin/env bash
# Runs the tests once more under sanitizers, each in a build tree of its
# own: the whole suite with AddressSanitizer and UBSan (build-asan), and
# the tests labelled "threads" (several threads or processes) with
# ThreadSanitizer (build-tsan). Any finding fails the test that met it.
#
#   tools/test-sanitizers.sh [build|test|all] [asan|tsan]...
#
# "build" configures and builds the trees, "test" runs their tests, "all"
# (the default) does both; without a tree name, both trees. In CI
# (CI=true) warnings are errors. The trees go to $SELENODIA_ASAN_DIR and
# $SELENODIA_TSAN_DIR when those are set.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
step=all
case "${1:-}" in build|test|all) step=$1; shift ;; esac
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(asan tsan)

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
jobs=${SELENODIA_JOBS:-$(nproc)}

# Findings stop the program with a non-zero status; leaks count as
# findings too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tools/lsan-suppressions.txt:print_suppressions=0}

dir_of() {
  case $1 in
    asan) echo "${SELENODIA_ASAN_DIR:-$here/build-asan}" ;;
    tsan) echo "${SELENODIA_TSAN_DIR:-$here/build-tsan}" ;;
    *) echo "test-sanitizers: unknown tree '$1' (asan or tsan)" >&2; exit 2 ;;
  esac
}

build() {
  local tree=$1 dir sanitize target=()
  dir=$(dir_of "$tree")
  case $tree in
    asan) sanitize=address,undefined ;;
    tsan) sanitize=thread; target=(--target selenodia-tests-threads) ;;
  esac
  local generator=()
  [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
  # -O1 keeps the stacks readable and the build quick; benchmarks are not
  # tests and are left out.
  cmake -S "$here" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_C_FLAGS_SANITIZE="-O1 -g" -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g" \
    -DSELENODIA_SANITIZE=$sanitize -DSELENODIA_BENCHMARKS=OFF -DSELENODIA_WERROR=$werror >/dev/null
  cmake --build "$dir" --parallel "$jobs" "${target[@]}"
}

run_tests() {
  local tree=$1 dir label=()
  dir=$(dir_of "$tree")
  [ "$tree" = tsan ] && label=(-L threads)
  (cd "$dir" && ctest --output-on-failure --parallel "$jobs" "${label[@]}")
}

bash "$here/tools/bootstrap.sh"
if [ "$step" != test ]; then
  for t in "${trees[@]}"; do build "$t"; done
fi
if [ "$step" != build ]; then
  for t in "${trees[@]}"; do run_tests "$t"; done
fi
