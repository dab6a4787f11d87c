#!/usr/bin/env bash
# Installs what stellpult needs on Debian 12 or Ubuntu (apt-get, with sudo
# when not root), then configures and builds it in build/.
# Extra packages may be named as arguments; STELLPULT_CMAKE_ARGS adds options.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(cmake ninja-build g++ qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev xvfb xauth fonts-dejavu-core
          qt6-websockets-dev qt6-httpserver-dev libqrencode-dev pkg-config chromium nodejs "$@")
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
cmake --build "$root/build"
