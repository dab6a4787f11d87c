#!/usr/bin/env bash
# A quit signal at the longest delay unit the program takes, on the longest
# chain (32 bytes, one turnout, one section, one throttle): the time from
# SIGTERM to the end of the process, sent at several moments around the
# load's pulse and the send that ends it. The bound to compare with is one
# send (printed) plus 100 ms.
#   bench/quit_at_longest_unit.sh [build folder; default build]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
source "$(dirname "${BASH_SOURCE[0]}")/panel_run.sh"
unit_us=4000
latch_timeout_s=30
exit_timeout_s=30

printf 'bytes 32\nweiche 1 2 10 5 14 5 14 7 a\nagleis 3 4 2 2 8 2 b\nfreg 17 20 1\n' > "$work/gross.txt"
printf ' 0 \r\ngross.txt\r\n' > "$work/paramet.txt"
bits=$(( $(sed -n 's/^bytes \([0-9]*\).*/\1/p' "$work/gross.txt" | head -1) * 8 ))
send_ms=$(( (bits * 2 + 20) * unit_us / 1000 ))
echo "delay unit $unit_us us, $bits bits: one send takes $send_ms ms; bound $((send_ms + 100)) ms"
export STELLPULT_COM1="sim:$work/spur.log" STELLPULT_DELAY_US=$unit_us QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work"

latched() { [ -n "$(grep -v '^#' "$work/spur.log" 2>/dev/null)" ]; }

times=()
# Moments after the load's first latch: during the pulse, as the send that
# ends it starts, in its middle, near its latch, and after it.
for offset_ms in 100 450 550 1000 1500 2000 2500 2700 3500; do
    rm -f "$work/spur.log"
    (cd "$work" && exec setsid "$program") &
    pid=$!
    wait_for "$latch_timeout_s" latched || { echo "no latch within $latch_timeout_s s" >&2; exit 1; }
    sleep "$(awk "BEGIN { print $offset_ms / 1000 }")"
    start=$(date +%s%N)
    kill -TERM "$pid"
    wait_for "$exit_timeout_s" ended || { echo "no end within $exit_timeout_s s of SIGTERM" >&2; exit 1; }
    end=$(date +%s%N)
    wait "$pid" || true
    pid=""
    ms=$(((end - start) / 1000000))
    times+=("$ms")
    echo "SIGTERM $offset_ms ms after the first latch: ended after $ms ms"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "SIGTERM to end: min ${sorted[0]} ms, median ${sorted[$((${#sorted[@]} / 2))]} ms, max ${sorted[-1]} ms (bound $((send_ms + 100)) ms)"
