# What the whole-game journeys share: a fresh data folder for the game, its runs and logs,
# screenshots numbered in order, and a click as a player makes it. The script sets `game`,
# `out` and `shots` (the screenshots' name prefix) before sourcing this file; the game is
# killed and the data folder removed when the script ends.
mkdir -p "$out"
rm -f "$out/$shots"-*.png
data=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$data"' EXIT
run=0
log=

fail() {
  echo "FAIL: $*"
  for f in "$data"/game*.log; do
    [ -f "$f" ] || continue
    echo "---- $(basename "$f") (without model lines) ----"
    grep -v '^\[MODEL\]' "$f" | tail -n 40
  done
  exit 1
}

# count and wait_more.
source "$(dirname "${BASH_SOURCE[0]}")/log_waits.sh"

# The game started once more on the same data folder, its log in a file of its own. A
# journey with several players sets `home` to a folder of its own for each (inside `$data`,
# so it goes with it); the logs stay in `$data`.
home=
start_game() {
  run=$((run + 1))
  log=$data/game$run.log
  XDG_DATA_HOME=${home:-$data} "$game" >"$log" 2>&1 &
  pid=$!
  wait_more '\[INFO\] Start-up finished' 0 "start-up of run $run"
  sleep 2
}

step=0
shot() {
  step=$((step + 1))
  import -window root "$(printf '%s/%s-%02d-%s.png' "$out" "$shots" "$step" "$1")" || fail "no screenshot of $1"
}

# A press held for a few ticks, then released where it was. The holds are long: a loaded
# machine runs the sanitizer build at a few frames a second, and a press and its release
# that reach the game between two frames would be one event to it.
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.5
  xdotool mousedown 1
  sleep 0.8
  xdotool mouseup 1
  sleep 1
}

# A key held for a few ticks (auto-repeat is off: it is one press).
key() {
  xdotool keydown "$1"
  sleep 0.6
  xdotool keyup "$1"
  sleep 0.6
}
# Types `text` a key at a time; a space is the space bar.
type_text() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    [ "$c" = " " ] && c=space
    key "$c"
  done
}

# A press at ($1, $2) carried in $5 even steps (default 10) to ($3, $4) and let go there:
# a loaded machine sees every step as a move of its own.
drag() {
  xdotool mousemove "$1" "$2"
  sleep 0.5
  xdotool mousedown 1
  sleep 0.6
  drag_on "$@"
}

# The held pointer carried on from ($1, $2) to ($3, $4) in $5 steps, then let go.
drag_on() {
  local steps=${5:-10} i
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
    sleep 0.25
  done
  sleep 0.6
  xdotool mouseup 1
  sleep 1
}

# From a fresh save's first level to the level list: P pauses and the lean-back key leaves.
# A key lost on its way in (the race's first key only starts it) is pressed again.
to_level_list() {
  wait_more 'loadLevel::: finished' 0 "a fresh save loading level 1"
  sleep 2
  local _ prefs
  for _ in 1 2 3 4; do
    key p
    prefs=$(count 'Saving user prefs\.')
    key Left
    wait_more 'Saving user prefs\.' "$prefs" "the level list" 30 try && return 0
  done
  fail "P and the lean-back key never led to the level list"
}

# Waits until the editor's camera has stopped: the game logs where it is on entering the
# editor and each start and end of its moves, and a pointer position in the level holds only
# for a camera at rest. With $1, first waits for more than $1 such lines: the editor shown
# again after a count taken before it was left.
camera_at_rest() {
  local lines='^\[INFO\] Editor camera ' deadline=$((SECONDS + 180)) last
  [ -n "${1:-}" ] && wait_more "$lines" "$1" "the editor shown"
  while [ "$SECONDS" -lt "$deadline" ]; do
    last=$(grep -- "$lines" "$log" 2>/dev/null | tail -n 1)
    case $last in *moving) ;; *) return 0 ;; esac
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for the editor's camera"
    sleep 0.2
  done
  fail "the editor's camera never came to rest"
}

# The step several journeys begin with, on a game started on a fresh save: the level list,
# the user levels' card at the bottom bar's right end, its menu card's CREATE, and the new
# level in the editor with its camera at rest. A press the game missed (a loaded machine
# draws a frame now and then) is made again. $1 (optional): a screenshot of the user levels.
open_new_level() {
  to_level_list
  local try news cams
  news=$(count 'new level!')
  cams=$(count '^\[INFO\] Editor camera ')
  for try in 1 2 3; do
    click 1086 740
    sleep 3
    [ -n "${1:-}" ] && [ "$try" = 1 ] && shot "$1"
    click 680 318
    wait_more 'new level!' "$news" "CREATE making a new level" 60 try && break
  done
  [ "$(count 'new level!')" -gt "$news" ] || fail "CREATE never made a new level"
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

# The game logs "[INFO] Screen shown: game state N, tab T[, panel...]" each time it has drawn
# a screen that differs from the one before (the state, the level list's tab, the panels
# open over it). $1 is a pattern for a part of what follows "Screen shown: ".
screens() { count "^\[INFO\] Screen shown: .*$1"; }

# Waits until a screen matching $1 has been drawn after $2 such lines; $3 says what for,
# $4 and $5 as for wait_more.
wait_screen() { wait_more "^\[INFO\] Screen shown: .*$1" "$2" "$3" "${4:-180}" "${5:-}"; }

# A press at ($1, $2) that leads to the screen $3 (as for wait_screen); $4 says what for. A
# press the game missed (a loaded machine draws a frame now and then) is made again; the
# screen is given half a minute to show before that.
click_to() {
  local seen try
  seen=$(screens "$3")
  for try in 1 2 3 4; do
    click "$1" "$2"
    wait_screen "$3" "$seen" "$4" 30 try && return 0
  done
  fail "never shown: $4"
}

# The last screen the game has drawn, as its "Screen shown" line gives it.
screen_now() { grep -- '^\[INFO\] Screen shown: ' "$log" | tail -n 1; }
