# Waits of the whole-game scripts, on the game's test channel (channel.sh, sourced here): the
# game runs its ticks only as the script asks, so a wait is for something the game holds at a
# tick (a state, a count), never for time nor for a line in its log. The script sets `log`
# (the game's log file, read after the fact) and `pid`, and defines `fail`; it starts the game
# with `channel_start`.
source "$(dirname "${BASH_SOURCE[0]}")/channel.sh"

# Game time given to a wait, in ticks: `$1` seconds of the game's (30 ticks a second).
ticks_for() { echo $(($1 * 30)); }

# A condition that must come true within `$3` seconds of game time (three minutes unless
# said); `$2` says what for. With a fourth argument "try", running out answers 1.
wait_state() {
  local condition=$1 what=$2 limit=${3:-180} mode=${4:-}
  rv_try wait "$condition" within "$(ticks_for "$limit")" && return 0
  [ "$mode" = try ] && return 1
  fail "no sign within $limit seconds of game time of: $what ($rv_out)"
}

# Runs the game on until the count it keeps as `$1` (`prefs_saves`, `replays_saved` ...: a
# GameData field going up where the game does the thing) has gone past `$2`, read before the
# action; `$3` says what for, `$4` and `$5` as for wait_state.
wait_past() { wait_state "$1>$2" "$3" "${4:-180}" "${5:-}"; }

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

# The same until the condition `$1` holds (as for wait_state; `$2` says what).
retry_until_state() {
  local condition=$1 what=$2 _
  shift 2
  for _ in 1 2 3; do
    "$@"
    wait_state "$condition" "$what" 20 try && return 0
  done
  fail "no sign after three tries of: $what ($rv_out)"
}
