#!/usr/bin/env bash
# Builds everything and runs the Today screen with the default skin: in a
# window when a display is there, else as a screenshot (today.png).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SELENODIA_BUILD_DIR:-$here/build}

bash "$here/tools/build.sh"
today="$build/apps/today/selenodia-today"
if [ ! -x "$today" ]; then
  echo "run: the Today screen is not built yet" >&2
  exit 1
fi
exec "$today" "$@"
