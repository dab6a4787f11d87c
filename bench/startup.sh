#!/usr/bin/env bash
# A whole start of the panel on the largest layout: the time from starting the
# process to the first latched image (written to the trace at once), and the
# peak memory of the process. Delay unit 0, so that the shift-out's waits do
# not count; the simulated chain stands in for the port.
#   bench/startup.sh [build folder, relative or absolute; default build]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/panel_run.sh"
# Bounds on every wait, so that a panel that never latches cannot hang the run.
latch_timeout_s=20
exit_timeout_s=10

"$build/bench/largest_layout_file" > "$work/gross.txt"
printf ' 0 \r\ngross.txt\r\n' > "$work/paramet.txt"
export STELLPULT_COM1="sim:$work/spur.log" STELLPULT_DELAY_US=0 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work"

latched() { [ -s "$work/spur.log" ]; }

for run in 1 2 3; do
    rm -f "$work/spur.log" "$work/peak"
    start=$(date +%s%N)
    (cd "$work" && exec setsid /usr/bin/time -f "%M" -o "$work/peak" "$program") &
    pid=$!
    if ! wait_for "$latch_timeout_s" latched; then
        echo "run $run: no latched image within $latch_timeout_s s" >&2
        exit 1
    fi
    first=$(date +%s%N)
    sleep 0.3
    # The panel runs under time(1): ask the panel itself to end, so that time reports.
    kill -TERM "$(pgrep -P "$pid" -x stellpult || echo "$pid")" 2>/dev/null || true
    if ! wait_for "$exit_timeout_s" ended; then
        echo "run $run: the panel did not end within $exit_timeout_s s of SIGTERM" >&2
        exit 1
    fi
    wait "$pid" || true
    pid=""
    echo "start to first latched image: $(((first - start) / 1000000)) ms; peak memory: $(($(cat "$work/peak") / 1024)) MB"
done
