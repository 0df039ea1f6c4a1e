#!/usr/bin/env bash
# Builds everything and runs the main job: the Today screen of the default
# device with Selenodia on it. The device is made on first use; the package
# (build/package/Selenodia.cab, or Selenodia-VGA.cab for a VGA screen) is
# installed into it when it is not there yet or the build has made a newer
# one; the device trusts the build's certificate, which signs it. Arguments go to selenodia-today
# (--zoom 1|2, --shot OUT.png, --script FILE, --screen WxH, ...); with a
# display it opens the device window, without one it writes a screenshot and
# says where. `tools/run.sh --script apps/today/examples/demo.txt` walks
# through the item, writing a screenshot a step beside the script.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SELENODIA_BUILD_DIR:-$here/build}

bash "$here/tools/build.sh"
apps="$build/apps"
package="$build/package"
device=${SELENODIA_DEVICE:-${XDG_DATA_HOME:-$HOME/.local/share}/selenodia/device}
installed="$device/files/Program Files/Selenodia"

# Screen options given now are stored first (a run of an empty script), so
# that the package is chosen and installed for the screen they make: the one
# whose skin fits, Selenodia-VGA.cab from 144 dpi on, Selenodia.cab below.
screen=()
previous=
for arg in "$@"; do
  case "$previous" in --dpi|--screen|--depth) screen+=("$previous" "$arg") ;; esac
  previous=$arg
done
if [ ${#screen[@]} -gt 0 ]; then
  empty=$(mktemp)
  trap 'rm -f "$empty"' EXIT
  "$apps/today/selenodia-today" --device "$device" "${screen[@]}" --script "$empty"
fi
dpi=
[ -f "$device/device.conf" ] && dpi=$(sed -n 's/^dpi=//p' "$device/device.conf" | tail -n 1)
cab=Selenodia.cab
folder="$build/package"
if [ "${dpi:-96}" -ge 144 ] 2>/dev/null; then
  cab=Selenodia-VGA.cab
  folder="$build/package-vga"
fi

stale=0
"$apps/reg/selenodia-reg" --device "$device" query 'HKLM\Software\Microsoft\Today\Items\Selenodia' DLL \
  >/dev/null 2>&1 || stale=1
for file in "$folder"/*; do
  case "$(basename "$file")" in *.cab|_setup.xml|SelenodiaSetup.dll) continue ;; esac
  copy="$installed/$(basename "$file")"
  if [ ! -e "$copy" ] || [ "$file" -nt "$copy" ] || ! cmp -s "$file" "$copy"; then stale=1; fi
done
# The device trusts the build's certificate, which signs the packages.
certificate="$build/signing/selenodia-build.pem"
if ! cmp -s "$certificate" "$device/files/Windows/Certificates/selenodia-build.pem"; then
  "$apps/install/selenodia-install" --device "$device" trust "$certificate" >/dev/null
fi
if [ "$stale" = 1 ]; then
  "$apps/install/selenodia-install" --device "$device" install "$package/$cab"
fi
exec "$apps/today/selenodia-today" --device "$device" "$@"
