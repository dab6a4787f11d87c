#!/usr/bin/env bash
# Builds the panel alone (no tests, no benchmarks) and opens it on the demo
# layout, in a scratch folder, with "COM1:" mapped to the simulated register
# chain: no hardware needed.
# Arguments go to stellpult: "scripts/run-demo.sh --fernbedienung" switches the
# remote control on for phones on the home network.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" -- stellpult

demo="$(mktemp -d "${TMPDIR:-/tmp}/stellpult-demo.XXXXXX")"
cp "$root/examples/norvalde.txt" "$root/examples/paramet.txt" "$demo/"
export STELLPULT_COM1="sim:$demo/spur.log"
# The demo keeps its per-user settings (remembered folder, port devices, the
# remote's access code) in its scratch folder, never in the user's own.
export XDG_CONFIG_HOME="$demo/einstellungen"
echo "Demo folder: $demo"
echo "Every latched image is logged to: $demo/spur.log"
cd "$demo"
exec "$root/build/app/stellpult" "$@"
