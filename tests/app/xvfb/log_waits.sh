# Waits of the whole-game scripts, on the game's test channel (channel.sh, sourced here): the
# game runs its ticks only as the script asks, so a wait is for something the game does at a
# tick, never for time. The script sets `log` (the game's log file) and `pid`, and defines
# `fail`; it starts the game with `channel_start`.
source "$(dirname "${BASH_SOURCE[0]}")/channel.sh"

count() { grep -c -- "$1" "$log" 2>/dev/null || true; }

# Game time given to a wait, in ticks: `$1` seconds of the game's (30 ticks a second).
ticks_for() { echo $(($1 * 30)); }

# Runs the game on until its log holds more than `$2` lines matching `$1` (the game writes a
# line at the tick that does what it tells, before the channel answers), for at most `$4`
# seconds of game time (three minutes unless said); `$3` says what for. With a fifth
# argument "try", running out answers 1 instead of failing. For what the game keeps no state
# of; where a state tells it, wait for the state instead (`rv wait`).
wait_more() {
  local pattern=$1 seen=$2 what=$3 limit=${4:-180} mode=${5:-} ticks=0
  while [ "$(count "$pattern")" -le "$seen" ]; do
    if [ "$ticks" -ge "$(ticks_for "$limit")" ]; then
      [ "$mode" = try ] && return 1
      fail "no sign within $limit seconds of game time of: $what"
    fi
    rv run 5
    ticks=$((ticks + 5))
  done
}

# A condition that must come true within `$3` seconds of game time (three minutes unless
# said); `$2` says what for. With a fourth argument "try", running out answers 1.
wait_state() {
  local condition=$1 what=$2 limit=${3:-180} mode=${4:-}
  rv_try wait "$condition" within "$(ticks_for "$limit")" && return 0
  [ "$mode" = try ] && return 1
  fail "no sign within $limit seconds of game time of: $what ($rv_out)"
}

# What the game's window shows at rest ("game_state 3, fading.", as the shell logs it once a
# frame with it has been drawn): the text after "Shown: ".
shown_now() { value shown; }

# Waits until the window shows what the extended regular expression `$1` says (matched
# against the whole of the shown text without its full stop, so "game_state 3" is the main
# menu at rest: no fade, no alert); `$2` says what for, `$3` and `$4` as for wait_state.
wait_shown() { wait_state "$(cond "shown~($1)\.")" "$2" "${3:-180}" "${4:-}"; }

# Waits for the game to end by itself (`$1` says what should end it) and reaps it.
wait_exit() {
  rv_send run 100000
  game_ended "$1"
}

# A player's action (the command after the first two arguments, a click as a rule) until the
# window shows `$1` (as for wait_shown; `$2` says what). The game sees every press it is
# sent; a second and third try are for a screen still moving into place.
retry_until_shown() {
  local pattern=$1 what=$2 _
  shift 2
  for _ in 1 2 3; do
    "$@"
    wait_shown "$pattern" "$what" 20 try && return 0
  done
  fail "no sign after three tries of: $what (the window last showed: $(shown_now))"
}

# The same until the game's log holds more than `$2` lines matching `$1` (`$3` says what).
retry_until_logged() {
  local pattern=$1 seen=$2 what=$3 _
  shift 3
  for _ in 1 2 3; do
    "$@"
    wait_more "$pattern" "$seen" "$what" 20 try && return 0
  done
  fail "no sign after three tries of: $what"
}
