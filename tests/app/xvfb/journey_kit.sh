# What the whole-game journeys share: a fresh data folder for the game, its runs and logs,
# screenshots numbered in order, and a click as a player makes it. The script sets `game`,
# `out` and `shots` (the screenshots' name prefix) before sourcing this file; the game is
# killed and the data folder removed when the script ends.
mkdir -p "$out"
rm -f "$out/$shots"-*.png
data=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; channel_close; rm -rf "$data"' EXIT
run=0
log=

fail() {
  echo "FAIL: $*"
  for f in "$data"/game*.log; do
    [ -f "$f" ] || continue
    echo "---- $(basename "$f") (without model lines) ----"
    grep -v '^\[MODEL\]' "$f" | tail -n 40
  done
  # Said again after the logs: a report that keeps only the ends of a long output keeps this.
  echo "FAIL (after screenshot $step${last_shot:+, $last_shot}): $*"
  exit 1
}

# The channel, wait_state, wait_past and wait_shown.
source "$(dirname "${BASH_SOURCE[0]}")/log_waits.sh"

# The game started once more on the same data folder, on a channel of its own, its log in a
# file of its own; it returns once start-up has finished. A journey with several players sets
# `home` to a folder of its own for each (inside `$data`, so it goes with it); the logs stay in
# `$data`.
home=
start_game() {
  run=$((run + 1))
  log=$data/game$run.log
  channel_start "$log" env XDG_DATA_HOME="${home:-$data}" "$game"
  wait_state loaded=1 "start-up of run $run"
}

step=0
last_shot=
# The window as the game drew it at the tick where it now waits for the channel. A display
# server that a crowded machine keeps waiting may fail one grab; the second try is the test.
shot() {
  step=$((step + 1))
  last_shot=$1
  local file
  file=$(printf '%s/%s-%02d-%s.png' "$out" "$shots" "$step" "$1")
  import -window root "$file" || import -window root "$file" || fail "no screenshot of $1"
}

# Input. A journey that sets `input=x` before sourcing this file sends real X events
# (xdotool) and waits on the channel until a tick has seen each; the others stamp their input
# for ticks on the channel. Either way the game goes through its own input path.
if [ "${input:-}" = x ]; then
  click() { x_click "$1" "$2"; }
  key() { x_key "$1"; }
  drag() { x_drag "$@"; }
  drag_on() { x_drag_on "$@"; }
else
  click() { tap "$1" "$2"; }
  key() { press_key "$1"; }
  drag() { drag_path "$@"; }
fi

# Accelerate (the up arrow) held down, and let go.
hold_accelerate() {
  if [ "${input:-}" = x ]; then
    xdotool keydown Up
    rv wait "key_held_count>=1"
  else
    rv at +1 keydown Up
    rv wait "tick>=$rv_out"
  fi
}
let_go_accelerate() {
  if [ "${input:-}" = x ]; then
    xdotool keyup Up
    rv wait key_held_count=0
  else
    rv at +1 keyup Up
    rv wait "tick>=$rv_out"
  fi
}

# The game run on for `$1` ticks (30 a second of game): for a screen's own movement to end
# (a card sliding in, a row springing back) where the game keeps no state that says so.
settle() { rv run "$1"; }

# Types `text` a key at a time; a space is the space bar.
type_text() {
  if [ "${input:-}" != x ]; then
    type_keys "$1"
    return
  fi
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    [ "$c" = " " ] && c=space
    key "$c"
  done
}

# From a fresh save's first level to the level list: P pauses and the lean-back key leaves.
to_level_list() {
  wait_state "level_loads>=1" "a fresh save loading level 1"
  wait_shown 'game_state 5' "level 1's race on the window"
  local _ prefs
  for _ in 1 2 3 4; do
    key p
    prefs=$(value prefs_saves)
    key Left
    wait_past prefs_saves "$prefs" "the level list" 10 try && return 0
  done
  fail "P and the lean-back key never led to the level list"
}

# Waits until the editor's camera has stopped: a pointer position in the level holds only for
# a camera at rest. With $1 (the editor's count of its camera's rests, read before the editor
# was left), first waits for the editor shown again and its camera come to rest there.
camera_at_rest() {
  [ -n "${1:-}" ] && wait_past editor_camera_rests "$1" "the editor shown"
  wait_state editor_camera_logged=1 "the editor's camera at rest"
}

# The step several journeys begin with, on a game started on a fresh save: the level list,
# the user levels' card at the bottom bar's right end, its menu card's CREATE, and the new
# level in the editor with its camera at rest. A press the game missed (a loaded machine
# draws a frame now and then) is made again. $1 (optional): a screenshot of the user levels.
open_new_level() {
  to_level_list
  local try news cams
  news=$(value new_levels_made)
  cams=$(value editor_camera_rests)
  for try in 1 2 3; do
    click 1086 740
    # The user levels' menu card slides in.
    rv run 90
    [ -n "${1:-}" ] && [ "$try" = 1 ] && shot "$1"
    click 680 318
    wait_past new_levels_made "$news" "CREATE making a new level" 20 try && break
  done
  [ "$(value new_levels_made)" -gt "$news" ] || fail "CREATE never made a new level"
  camera_at_rest "$cams"
}

# A home whose user defaults name the level server: $1 the home (the XDG data home), $2 the
# server's address.
level_server_default() {
  mkdir -p "$1/qd.games.mac.Rallyvane"
  cat >"$1/qd.games.mac.Rallyvane/defaults.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>level_server</key>
	<string>$2</string>
</dict>
</plist>
PLIST
}

# Waits until the screen the game shows ("game state N, tab T[, panel...]": the state, the
# level list's tab, the panels open over it) matches $1 (a basic regular expression, as grep
# takes it, for a part of the screen's text); $2 says what for, $3 and $4 as for wait_state.
wait_screen() {
  local pattern
  pattern=$(printf '%s' "$1" | sed -e 's/\\(/(/g; s/\\)/)/g; s/\\|/|/g')
  wait_state "$(cond "screen~.*$pattern.*")" "$2" "${3:-180}" "${4:-}"
}

# A press at ($1, $2) that leads to the screen $3 (as for wait_screen); $4 says what for. The
# game sees every press; one made while the screen before still moves is made again.
click_to() {
  local try
  for try in 1 2 3 4; do
    click "$1" "$2"
    wait_screen "$3" "$4" 10 try && return 0
  done
  fail "never shown: $4 (the game's last screen: $(value screen); pointer $(value pointer))"
}

# The last screen the game has drawn, as its "Screen shown" line gives it.
screen_now() { echo "[INFO] Screen shown: $(value screen)"; }

# The share panel's TEST LEVEL at ($1, $2) ridden to the finish, which approves the level,
# and back on the sharing steps; the screen after it is shot as $3.
ride_test_to_approval() {
  click "$1" "$2"
  wait_state le_testing_level=1 "the test ride"
  wait_screen 'game state 5,' "the test ride shown"
  hold_accelerate
  wait_state "test_rides_approved>0 actual_les=0" "the test ride reaching the finish" 240
  let_go_accelerate
  wait_screen ', sharing\.$' "the sharing steps after the test ride"
  settle 30
  shot "$3"
}
