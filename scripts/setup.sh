#!/usr/bin/env bash
# Installs what stellpult needs on Debian 12 or Ubuntu (apt-get, with sudo
# when not root), configures it in build/ and builds the targets given after
# "--" (everything when none is named).
# Extra packages may be named as arguments; STELLPULT_CMAKE_ARGS adds options.
#   scripts/setup.sh [package...] [-- target...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

extra=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    extra+=("$1")
    shift
done
[ $# -gt 0 ] && shift  # the "--"
targets=("$@")

packages=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev xvfb xauth fonts-dejavu-core poppler-utils
          qt6-websockets-dev qt6-httpserver-dev qt6-translations-l10n libqrencode-dev libavahi-client-dev pkg-config chromium nodejs ${extra[@]+"${extra[@]}"})
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# shellcheck disable=SC2086
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${STELLPULT_CMAKE_ARGS:-} >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$root/build" --target "${targets[@]}"
else
    cmake --build "$root/build"
fi
