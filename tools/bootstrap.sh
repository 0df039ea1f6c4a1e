#!/usr/bin/env bash
# Installs, on a Debian 12 machine, every package that building, testing and
# running the project needs (with SELENODIA_FUZZ_TOOLS=1 also what the
# fuzz targets need). Safe to run again: it asks apt only for what
# dpkg does not already report as installed. Needs root (or sudo) when
# something is missing; never prompts.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev sqlite3
  libicu-dev
  libfreetype-dev libfontconfig-dev
  libpng-dev
  libpugixml-dev libgcab-dev gcab cabextract osslsigncode openssl
  libsdl2-dev libx11-dev
  xvfb xdotool x11-utils imagemagick
  googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # The device's faces and those of the scripts they lack (platform/gdi/faces.cpp)
  fonts-wine fonts-ipafont-gothic fonts-dejavu-core
  fonts-wqy-microhei fonts-tlwg-loma-ttf fonts-lohit-deva
)
# The fuzz targets (tools/fuzz.sh) need clang and libFuzzer; nothing else
# does, so they are installed only when asked for.
if [ "${SELENODIA_FUZZ_TOOLS:-}" = 1 ]; then
  packages+=(clang-14 libfuzzer-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "bootstrap: missing packages (${missing[*]}) and not root" >&2; exit 1; }
  sudo=(sudo)
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
