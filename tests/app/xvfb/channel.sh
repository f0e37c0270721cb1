# The whole-game scripts' side of the game's test channel (README.md in this folder lists
# its commands). A script sources this file, defines `fail`, and starts the game with
# `channel_start`; then every step is a command the game answers once the ticks it asked
# for have run, so nothing here depends on how fast the machine draws.
#
#   channel_start LOG GAME [ARGS...]   the game on a channel of its own (sets `pid`), held
#                                      before its first frame
#   rv COMMAND...                      one command; the answer's words after "ok" in `rv_out`;
#                                      an "error" answer fails the journey
#   rv_try COMMAND...                  the same, answering 1 on "error" (the answer in `rv_out`)
#   bounded_wait LIMIT WHAT CHECK...   the one wait: CHECK until it succeeds, for at most
#                                      LIMIT seconds of the wall clock
#
# Input stamped for ticks, through the channel (the game's own input path from SDL's events
# on): tap, press_key, type_keys, drag_path. Real X events through xdotool, waited for on the
# channel: x_click, x_key, x_drag.

# However slow a loaded machine is, the game answers well within this (seconds); a journey's
# own CTest time-out is the real bound.
rv_limit=${RV_WAIT_LIMIT:-900}
rv_in=
rv_reply_fd=
rv_reply=
rv_out=
rv_dir=

# The one wait of the whole-game scripts. CHECK either blocks for up to about a second itself
# (reading the game's answer) or answers at once (a file there, the game gone); it is tried
# again until it succeeds, for at most LIMIT seconds.
bounded_wait() {
  local limit=$1 what=$2 deadline
  shift 2
  deadline=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no sign within $limit seconds of: $what"
    sleep 0.1
  done
}

# The game's answer, if it has come within a second; a game that has ended fails the journey.
# A second that ends in the middle of the line leaves what was read of it in `rv_partial`,
# for the next try to go on from.
rv_partial=
rv_read() {
  local part=
  if IFS= read -r -t 1 -u "$rv_reply_fd" part; then
    rv_reply=$rv_partial$part
    rv_partial=
    return 0
  fi
  rv_partial+=$part
  kill -0 "$pid" 2>/dev/null || fail "the game ended before it answered"
  return 1
}

game_gone() { ! kill -0 "$pid" 2>/dev/null; }

# The game started with a channel in a fresh folder: its pipes made first, then opened for
# reading and writing, so neither side's opening waits for the other.
channel_start() {
  local log=$1
  shift
  channel_close
  rv_dir=$(mktemp -d "${TMPDIR:-/tmp}/rv-channel.XXXXXX")
  mkfifo "$rv_dir/cmd" "$rv_dir/reply"
  exec {rv_in}<>"$rv_dir/cmd" {rv_reply_fd}<>"$rv_dir/reply"
  "$@" --test-channel "$rv_dir" >"$log" 2>&1 &
  pid=$!
}

channel_close() {
  [ -n "$rv_in" ] && exec {rv_in}>&-
  [ -n "$rv_reply_fd" ] && exec {rv_reply_fd}<&-
  [ -n "$rv_dir" ] && rm -rf "$rv_dir"
  rv_in= rv_reply_fd= rv_dir=
}

rv_try() {
  printf '%s\n' "$*" >&"$rv_in"
  bounded_wait "$rv_limit" "the game's answer to: $*" rv_read
  case $rv_reply in
    ok) rv_out= ;;
    'ok '*) rv_out=${rv_reply#ok } ;;
    *) rv_out=$rv_reply; return 1 ;;
  esac
}

rv() { rv_try "$@" || fail "the game answered '$*' with: $rv_out"; }

# A command the game does not answer because it quits on the way (the last one of a run).
rv_send() { printf '%s\n' "$*" >&"$rv_in"; }

# Waits for the game to end by itself, then reaps it; fails unless it ended cleanly.
game_ended() {
  bounded_wait "$rv_limit" "the game's end after $1" game_gone
  wait "$pid"
  local rc=$?
  pid=
  channel_close
  [ "$rc" -eq 0 ] || fail "exit status $rc after $1"
}

# The game quits as when its window is closed, and must end cleanly.
channel_quit() {
  rv quit
  game_ended "the quit request"
}

# A value the game holds, encoded spaces turned back: `value game_state`.
value() {
  rv get "$1"
  local v=${rv_out//%20/ }
  [ "$v" = "%00" ] && v=
  printf '%s' "${v//%25/%}"
}

# A condition's value with its spaces as the channel takes them.
cond() { local c=${1//%/%25}; printf '%s' "${c// /%20}"; }

# ---- input stamped for ticks ----

# A click at ($1, $2), window points from the top left: pressed on the next tick, let go two
# ticks later, and the game run until the tick of the release has.
tap() {
  rv at +1 down "$1" "$2" "${3:-1}"
  rv at +3 up "$1" "$2"
  rv wait "tick>=$rv_out"
}

# A key pressed for one tick (xdotool's names: p, Left, space, BackSpace ...).
press_key() {
  rv at +1 key "$1"
  rv wait "tick>=$rv_out"
}

# Keys typed one a tick, each let go on the next; a space is the space bar.
type_keys() {
  rv text +1 "$1"
  rv wait "tick>=$rv_out"
}

# A press at ($1, $2) carried in $5 steps (10 by default), one every two ticks, to ($3, $4),
# held there for $6 ticks (4 by default) and let go.
drag_path() {
  local steps=${5:-10} hold=${6:-4} i t=1
  rv at +$t down "$1" "$2"
  for ((i = 1; i <= steps; i++)); do
    t=$((t + 2))
    rv at +$t move $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
  done
  t=$((t + hold))
  rv at +$t up "$3" "$4"
  rv wait "tick>=$rv_out"
}

# ---- real X events (xdotool), waited for on the channel ----

# The pointer at ($1, $2) pressed, until a tick has seen it there.
x_down() {
  xdotool mousemove "$1" "$2"
  xdotool mousedown 1
  rv wait mouse_click_count=1 "pointer=$1,$2"
}

# The held pointer moved to ($1, $2), until a tick has seen it there.
x_move_to() {
  xdotool mousemove "$1" "$2"
  rv wait "pointer=$1,$2"
}

# The pointer let go, until a tick has seen that.
x_up() {
  xdotool mouseup 1
  rv wait mouse_click_count=0
}

# A click at ($1, $2): SDL's own events, each seen by a tick, whatever the machine's speed.
x_click() {
  x_down "$1" "$2"
  x_up
}

# A key held until a tick has seen it down, then let go until one has seen it up. Only keys
# the game takes (letters, digits, the space bar, arrows, the delete keys).
x_key() {
  xdotool keydown "$1"
  rv wait "key_held_count>=1"
  xdotool keyup "$1"
  rv wait key_held_count=0
}

# The held pointer carried on from ($1, $2) to ($3, $4) in $5 steps (10 by default), each
# seen by a tick before the next, held still there for a few ticks and let go.
x_drag_on() {
  local steps=${5:-10} i
  for ((i = 1; i <= steps; i++)); do
    x_move_to $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
  done
  rv run 4
  x_up
}

# A press at ($1, $2) carried in $5 steps (10 by default) to ($3, $4) and let go there.
x_drag() {
  x_down "$1" "$2"
  x_drag_on "$@"
}
