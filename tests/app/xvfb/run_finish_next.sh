#!/usr/bin/env bash
# The real game's finish screen answering a real pointer click (xdotool): a fresh save rides
# level 1 to its finish with accelerate held, then the finish screen's NEXT button is
# clicked and level 2 must load. Screenshots of the finish screen and of the next level go
# to the output folder. Run on a 1280 x 800 virtual display with auto-repeat off (xvfb-run
# -s "-screen 0 1280x800x24 -r": a held key is one press).
# Arguments: the game, the output folder.
set -u
game=$1
out=$2
mkdir -p "$out"
rm -f "$out"/finish-next-*.png
data=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$data"' EXIT
log=$data/game.log
H=800

fail() {
  echo "FAIL: $*"
  grep -v '^\[MODEL\]' "$log" 2>/dev/null | tail -n 40
  exit 1
}

# count and wait_more.
source "$(dirname "$0")/log_waits.sh"

shot() { import -window root "$out/finish-next-$1.png" || fail "no screenshot of $1"; }

XDG_DATA_HOME=$data "$game" >"$log" 2>&1 &
pid=$!
wait_more '\[INFO\] Start-up finished' 0 "the start-up"
wait_more 'loadLevel::: finished' 0 "a fresh save loading level 1"
wait_shown 'game_state 5' "level 1's race on the window"
xdotool keydown Up
wait_more 'level_replay_1.dat' 0 "level 1 finished with accelerate held"
xdotool keyup Up
wait_shown 'game_state 5, finished' "the finish screen at rest"
shot finished

# NEXT, right of the row at 0.2 H from the bottom: pressed where its press area and its
# release area overlap. The finish screen at rest answers; a press and its release that a
# loaded machine sees in one tick are not a click, so the click is tried again.
loads=$(count 'loadLevel::: finished')
next=no
for _ in 1 2 3 4 5 6; do
  xdotool mousemove --sync 940 $((H - 140))
  sleep 0.5
  xdotool mousedown 1
  sleep 0.8
  xdotool mouseup 1
  if wait_more 'is_next: 1' 0 "the NEXT button" 10 try; then
    next=yes
    break
  fi
done
[ "$next" = yes ] || fail "the finish screen's NEXT button never answered"
wait_more '^loading level:.*/easy_02\.dat$' 0 "NEXT loading easy level 2" 30
wait_more 'loadLevel::: finished' "$loads" "the next level loaded"
wait_shown 'game_state 5' "level 2's race on the window"
shot next-level
kill -TERM "$pid"
wait "$pid"
pid=
errors=$(grep '\[ERROR\]' "$log")
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "level 1 finished, NEXT loaded: $(grep '^loading level:' "$log" | tail -n 1); screenshots in $out"
