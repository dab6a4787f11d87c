#!/usr/bin/env bash
# A whole start of the panel on the largest layout: the time from starting the
# process to the first latched image (the trace file's first line), and the
# peak memory of the process. Delay unit 0, so that the shift-out's waits do
# not count; the simulated chain stands in for the port.
set -euo pipefail
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/largest_layout_file" > "$work/gross.txt"
printf ' 0 \r\ngross.txt\r\n' > "$work/paramet.txt"
export STELLPULT_COM1="sim:$work/spur.log" STELLPULT_DELAY_US=0 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"

for run in 1 2 3; do
    rm -f "$work/spur.log"
    start=$(date +%s%N)
    (cd "$work" && exec /usr/bin/time -f "%M" -o "$work/peak" "$OLDPWD/$build/panel_window/stellpult") &
    pid=$!
    until [ -s "$work/spur.log" ]; do sleep 0.002; done
    first=$(date +%s%N)
    sleep 0.3
    kill -TERM "$(pgrep -P "$pid" stellpult || echo "$pid")" 2>/dev/null || true
    wait "$pid" || true
    echo "start to first latched image: $(( (first - start) / 1000000 )) ms; peak memory: $(( $(cat "$work/peak") / 1024 )) MB"
done
