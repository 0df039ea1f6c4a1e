#!/usr/bin/env bash
# Builds everything and runs every test (unit, conformance and device
# tests) with CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SELENODIA_BUILD_DIR:-$here/build}

bash "$here/tools/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
