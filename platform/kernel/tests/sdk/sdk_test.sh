#!/bin/bash
# Installs the SDK from a build tree into a temporary prefix, builds a
# device library with the installed CMake function and a program with
# pkg-config against it, and runs the program in a temporary device.
#   sdk_test.sh BUILD_DIR TEST_SOURCE_DIR [CMAKE_GENERATOR [FLAGS]]
# FLAGS (one string) are added to both compiles: a sanitizer build's
# platform library needs its programs built with the same sanitizers.
set -euo pipefail
build=$1
here=$2
generator=${3:-Unix Makefiles}
flags=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/sdk" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
pc=$(dirname "$(find "$work/sdk" -name selenodia-platform.pc | head -n 1)")
export PKG_CONFIG_PATH="$pc"
g++ -Wall -Wextra -Werror $flags -o "$work/prog" "$here/prog.cpp" $(pkg-config --cflags --libs selenodia-platform)

cmake -S "$here/library" -B "$work/library" -G "$generator" -DCMAKE_PREFIX_PATH="$work/sdk" \
  -DCMAKE_CXX_FLAGS="$flags" >"$work/library.log" 2>&1 ||
  { cat "$work/library.log"; exit 1; }
cmake --build "$work/library" >>"$work/library.log" 2>&1 || { cat "$work/library.log"; exit 1; }

device="$work/device"
mkdir -p "$device/files/Program Files/Selenodia"
printf '[Skin]\n' >"$device/files/Program Files/Selenodia/Default.skn"
cp "$work/library/SdkTest.dll" "$device/files/Program Files/Selenodia/SdkTest.dll"
export XDG_DATA_HOME="$work/home"
unset SELENODIA_CLOCK SELENODIA_TZ SELENODIA_LOCALE
SELENODIA_DEVICE="$device" "$work/prog"

# Every installed program starts from the prefix alone: its run path finds
# the platform library beside it, with no LD_LIBRARY_PATH.
unset LD_LIBRARY_PATH
for program in "$work"/sdk/bin/selenodia-*; do
  case "$(basename "$program")" in selenodia-deftool | selenodia-rc) continue ;; esac
  SELENODIA_DEVICE="$device" "$program" --help >/dev/null ||
    { echo "$(basename "$program") does not start from the install prefix"; exit 1; }
done
[ -x "$work/sdk/bin/selenodia-today" ] || { echo "selenodia-today is not installed"; exit 1; }
