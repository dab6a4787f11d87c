# Sourced by the scripted runs of the panel, with `build` set: the program,
# a scratch folder that goes with the run, the panel's process group ended
# on exit, and a bounded wait.
program="$build/app/stellpult"
[ -x "$program" ] || { echo "no panel at $program: build the stellpult target first" >&2; exit 2; }

work="$(mktemp -d)"
pid=""
cleanup() {
    # The panel runs in a process group of its own: end it with all it started.
    if [ -n "$pid" ]; then
        kill -KILL -- "-$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Waits until `condition` holds, polling; false after `seconds`.
wait_for() {
    local seconds=$1
    shift
    local deadline=$(($(date +%s%N) + seconds * 1000000000))
    until "$@"; do
        [ "$(date +%s%N)" -lt "$deadline" ] || return 1
        sleep 0.002
    done
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
