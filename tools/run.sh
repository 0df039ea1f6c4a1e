#!/usr/bin/env bash
# Builds everything and runs the main job: the Today screen of the default
# device with Selenodia on it. The device is made on first use; the package
# (build/package/Selenodia.cab) is installed into it when it is not there
# yet or the build has made a newer one. Arguments go to selenodia-today (--shot
# OUT.png, --script FILE, --screen WxH, ...); without a display it writes a
# screenshot and says where.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SELENODIA_BUILD_DIR:-$here/build}

bash "$here/tools/build.sh"
apps="$build/apps"
package="$build/package"
device=${SELENODIA_DEVICE:-${XDG_DATA_HOME:-$HOME/.local/share}/selenodia/device}
installed="$device/files/Program Files/Selenodia"

stale=0
"$apps/reg/selenodia-reg" --device "$device" query 'HKLM\Software\Microsoft\Today\Items\Selenodia' DLL \
  >/dev/null 2>&1 || stale=1
for file in "$package"/*; do
  case "$(basename "$file")" in Selenodia.cab|_setup.xml|SelenodiaSetup.dll) continue ;; esac
  copy="$installed/$(basename "$file")"
  if [ ! -e "$copy" ] || [ "$file" -nt "$copy" ]; then stale=1; fi
done
if [ "$stale" = 1 ]; then
  "$apps/install/selenodia-install" --device "$device" install "$package/Selenodia.cab"
fi
exec "$apps/today/selenodia-today" --device "$device" "$@"
