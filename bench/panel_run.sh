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

# The clock in microseconds into the named variable, and a pause, both from
# the shell itself: a clock or a pause that starts a process (date, sleep)
# costs milliseconds and takes a core from the panel being timed.
clock_us() { printf -v "$1" '%s' "${EPOCHREALTIME//[!0-9]/}"; }
exec {nap}<> <(:)
pause() { read -r -t "$1" -u "$nap" || true; }

# Waits until `condition` holds, polling; false after `seconds`. A condition
# that polls often is best made of shell builtins for the same reason.
wait_for() {
    local seconds=$1
    shift
    local deadline now
    clock_us deadline
    deadline=$((deadline + seconds * 1000000))
    until "$@"; do
        clock_us now
        [ "$now" -lt "$deadline" ] || return 1
        pause 0.002
    done
}

# Whether the file holds a line that starts with a digit, without grep.
has_digit_line() {
    local line
    [ -f "$1" ] || return 1
    while IFS= read -r line; do
        [[ $line == [0-9]* ]] && return 0
    done <"$1"
    return 1
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
