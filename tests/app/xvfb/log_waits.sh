# Waiting on the running game's log, for the whole-game scripts that source this file. The
# script sets `log` (the log file) and `pid` (the game) and defines `fail`.

count() { grep -c -- "$1" "$log" 2>/dev/null || true; }

# Waits until the log of the running game holds more than `$2` lines matching `$1`: for at
# most `$4` seconds (default three minutes: the sanitizer build on a loaded machine is slow).
# With a fifth argument "try", running out of time answers 1 instead of failing.
wait_more() {
  local pattern=$1 seen=$2 what=$3 limit=${4:-180} mode=${5:-}
  local deadline=$((SECONDS + limit))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ "$(count "$pattern")" -gt "$seen" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for: $what"
    sleep 0.2
  done
  [ "$mode" = try ] && return 1
  fail "no sign within $limit seconds of: $what"
}
