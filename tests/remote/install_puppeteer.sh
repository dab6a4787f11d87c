#!/usr/bin/env bash
# Installs puppeteer-core, at a pinned version, into the folder given (for
# the browser test of the remote control). It drives Debian's chromium; no
# browser is downloaded. Does nothing when that version is already there.
set -euo pipefail
version=24.43.1
folder="${1:?folder to install into}"
installed="$folder/node_modules/puppeteer-core/package.json"
if [ -f "$installed" ] && grep -q "\"version\": \"$version\"" "$installed"; then
    exit 0
fi
# Debian's nodejs comes without npm; other node packages bring their own.
if ! command -v npm >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends npm >/dev/null
fi
mkdir -p "$folder"
export PUPPETEER_SKIP_DOWNLOAD=1
npm install --prefix "$folder" --no-save --no-audit --no-fund --loglevel=error "puppeteer-core@$version" >/dev/null
echo "puppeteer-core $version in $folder"
