#!/usr/bin/env bash
# Builds everything and runs the main job. Once the Today screen program is
# built, that is the Today screen with the default skin (a window with a
# display, today.png without one); until then, the item's astronomy for the
# present moment: the Moon's phase now and the rise and set times of the
# Sun and the Moon for today, in Tokyo (the item's default location).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SELENODIA_BUILD_DIR:-$here/build}

bash "$here/tools/build.sh"
today="$build/apps/today/selenodia-today"
if [ -x "$today" ]; then
  exec "$today" "$@"
fi

almanac="$build/apps/almanac/selenodia-almanac"
now=$(date -u +%s)
mjd=$(awk -v s="$now" 'BEGIN { printf "%.6f", s / 86400 + 40587 }')
"$almanac" --bias -540 phase --mjd "$mjd"
echo
"$almanac" --bias -540 riseset --lat 35.658 --lon 139.741 --date "$(TZ=Asia/Tokyo date +%F)" --days 5
