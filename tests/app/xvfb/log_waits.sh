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

# What the game's window shows, as the game logs it once a frame with it is on screen
# ("[INFO] Shown: game_state 3, fading." and so on): the last such line, without its prefix.
shown_now() { grep -a '^\[INFO\] Shown: ' "$log" 2>/dev/null | tail -n 1 | sed 's/^\[INFO\] Shown: //'; }

# Waits until the window shows what the extended regular expression `$1` says (matched
# against the whole of the last "Shown:" line after its prefix, so "game_state 3" is the main
# menu at rest: no fade, no alert), for at most `$3` seconds (default three minutes); `$2`
# says what for. With a fourth argument "try", running out of time answers 1 instead of
# failing.
wait_shown() {
  local pattern=$1 what=$2 limit=${3:-180} mode=${4:-}
  local deadline=$((SECONDS + limit))
  while [ "$SECONDS" -lt "$deadline" ]; do
    shown_now | grep -qxE -- "($pattern)\." && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for: $what"
    sleep 0.2
  done
  [ "$mode" = try ] && return 1
  fail "no sign within $limit seconds of: $what (the window last showed: $(shown_now))"
}

# Waits for the game to end by itself, for at most `$2` seconds (default three minutes);
# `$1` says what should have ended it. The caller then reaps it (`wait "$pid"`).
wait_exit() {
  local what=$1 limit=${2:-180}
  local deadline=$((SECONDS + limit))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.2
  done
  fail "the game did not end within $limit seconds of: $what"
}

# A player's action (the command after the first two arguments, a click as a rule) made
# until the window shows `$1` (as for wait_shown; `$2` says what): a loaded machine that draws
# a frame a second can take a short press and its release between two frames, and so never
# see it. Each try waits long enough for a slow game to show the first.
retry_until_shown() {
  local pattern=$1 what=$2 _
  shift 2
  for _ in 1 2 3; do
    "$@"
    wait_shown "$pattern" "$what" 40 try && return 0
  done
  fail "no sign after three tries of: $what (the window last showed: $(shown_now))"
}

# The same until the game's log holds more than `$2` lines matching `$1` (`$3` says what).
retry_until_logged() {
  local pattern=$1 seen=$2 what=$3 _
  shift 3
  for _ in 1 2 3; do
    "$@"
    wait_more "$pattern" "$seen" "$what" 40 try && return 0
  done
  fail "no sign after three tries of: $what"
}
