#!/usr/bin/env bash
# The panel without a screen on the demo layout, as a service runs it
# (stellpult-ohne-fenster) and as stellpult --ohne-fenster: the time from
# starting the process to the first latched image, the resident memory once
# it idles, and the service's processor time over a minute of idling (the
# pulse timer and the port watch tick meanwhile). An empty environment but
# for the scratch folders; the simulated chain stands in for the port.
#   bench/headless.sh [build folder; default build] [idle seconds; default 60]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
idle_s="${2:-60}"
source "$(dirname "${BASH_SOURCE[0]}")/panel_run.sh"
examples="$(cd "$(dirname "${BASH_SOURCE[0]}")/../examples" && pwd)"
cp "$examples/norvalde.txt" "$examples/paramet.txt" "$work/"
mkdir -m 700 "$work/home"

# A latch is a line of the trace that starts with its time; the opening's line does not.
latched() { has_digit_line "$work/spur.log"; }
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }

run() {
    local name=$1 run=$2 idle=$3
    shift 3
    rm -f "$work/spur.log"
    clock_us start
    env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/home" XDG_CONFIG_HOME="$work/home" \
        STELLPULT_COM1="sim:$work/spur.log" STELLPULT_DELAY_US=0 \
        setsid "$@" --fernbedienung=$((20000 + RANDOM % 20000)) "$work" >/dev/null 2>&1 &
    pid=$!
    if ! wait_for 20 latched; then
        echo "run $run: no latched image within 20 s" >&2
        exit 1
    fi
    clock_us first
    line="start to first latched image: $(((first - start) / 1000)) ms"
    if [ "$idle" != no ]; then
        sleep 2  # the load's pulses over
        rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
        line="$line; idle resident memory: $((rss_kb / 1024)) MB"
    fi
    if [ "$idle" = cpu ]; then
        hz=$(getconf CLK_TCK)
        before=$(ticks)
        sleep "$idle_s"
        after=$(ticks)
        cpu=$(awk -v t=$((after - before)) -v hz="$hz" -v s="$idle_s" 'BEGIN { printf "%.2f", 100 * t / hz / s }')
        line="$line; idle processor time over $idle_s s: $cpu %"
    fi
    kill -TERM "$pid"
    wait_for 10 ended || { echo "run $run: no end within 10 s of SIGTERM" >&2; exit 1; }
    wait "$pid" || true
    pid=""
    echo "$name: $line"
}

for n in 1 2; do run "stellpult --ohne-fenster" "$n" no "$program" --ohne-fenster; done
run "stellpult --ohne-fenster" 3 memory "$program" --ohne-fenster
for n in 1 2; do run "stellpult-ohne-fenster" "$n" no "$build/app/stellpult-ohne-fenster"; done
run "stellpult-ohne-fenster" 3 cpu "$build/app/stellpult-ohne-fenster"
