#!/usr/bin/env bash
# The real game on the virtual display this script runs on (xvfb-run), started on a
# generated level (a race the resume driver left paused): the display is dumped while the
# splash shows and again once the race is back, each turned into a PNG in the output
# folder and checked: a picture rather than a plain screen, and the level theme's sky.
# Arguments: the resume driver, the game, rv_xwd2png, the output folder.
set -u
driver=$1
game=$2
xwd2png=$3
out=$4
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
log=$data/game.log

fail() {
  echo "FAIL: $*"
  grep -v '^\[MODEL\]' "$log" 2>/dev/null | tail -n 40
  kill -KILL "$pid" 2>/dev/null
  exit 1
}

# The channel, count, wait_state and wait_shown.
pid=
source "$(dirname "$0")/log_waits.sh"

XDG_DATA_HOME=$data "$driver" "$data/expected.txt" >"$data/driver.log" 2>&1 || { cat "$data/driver.log" | tail -n 20; echo "FAIL: no paused race"; exit 1; }

channel_start "$log" env XDG_DATA_HOME="$data" "$game"
# The splash is on screen after the first tick, until the second has loaded the resources:
# one tick a frame until then.
rv pace 1
wait_state "tick>=1" "the first tick"
xwd -root -silent >"$data/splash.xwd" || fail "no dump of the display"
rv pace 5
wait_state loaded=1 "the start-up"
# The race back on the window, drawn and held there while the picture is taken.
wait_shown 'game_state 6' "the paused race on the window"
rc=0
xwd -root -silent >"$data/scenery.xwd" || fail "no dump of the display"
# The generated level is of the first theme, the green hills, seen through the pause
# screen that a resumed race shows.
"$xwd2png" "$data/scenery.xwd" "$out/game-scenery.png" --picture --shaded-sky 0 >"$data/scenery-check.txt" 2>&1 || rc=1
cat "$data/scenery-check.txt"
channel_quit

"$xwd2png" "$data/splash.xwd" "$out/game-splash.png" --picture || rc=1
[ $rc -eq 0 ] && echo "the real game showed its splash and the level's scenery: $out"
exit $rc
