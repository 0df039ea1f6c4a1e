#!/usr/bin/env bash
# Installs what is missing, then configures and builds the project in
# build/ (or $SELENODIA_BUILD_DIR). In CI (CI=true) warnings are errors.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SELENODIA_BUILD_DIR:-$here/build}

bash "$here/tools/bootstrap.sh"

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$here" -B "$build" "${generator[@]}" -DSELENODIA_WERROR=$werror >/dev/null
cmake --build "$build" --parallel "$(nproc)"
