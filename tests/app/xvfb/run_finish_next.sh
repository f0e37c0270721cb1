#!/usr/bin/env bash
# The real game's finish screen answering a click (stamped for its ticks on the game's test
# channel): a fresh save rides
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
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; channel_close; rm -rf "$data"' EXIT
log=$data/game.log
H=800

fail() {
  echo "FAIL: $*"
  grep -v '^\[MODEL\]' "$log" 2>/dev/null | tail -n 40
  exit 1
}

# The channel, wait_state, wait_past and wait_shown.
source "$(dirname "$0")/log_waits.sh"

shot() { import -window root "$out/finish-next-$1.png" || fail "no screenshot of $1"; }

channel_start "$log" env XDG_DATA_HOME="$data" "$game"
wait_state loaded=1 "the start-up"
wait_state "level_loads>=1" "a fresh save loading level 1"
wait_shown 'game_state 5' "level 1's race on the window"
rv at +1 keydown Up
wait_state "replays_saved>0 replay_saved_luid=1" "level 1 finished with accelerate held"
rv at +1 keyup Up
wait_shown 'game_state 5, finished' "the finish screen at rest"
shot finished

# NEXT, right of the row at 0.2 H from the bottom: pressed where its press area and its
# release area overlap, and let go two ticks later.
loads=$(value level_loads)
nexts=$(value next_levels_found)
tap 940 $((H - 140))
wait_past next_levels_found "$nexts" "the NEXT button" 10
wait_state "$(cond 'loadlevel_a_file_path~.*/easy_02\.dat')" "NEXT loading easy level 2" 30
wait_state "level_loads>$loads" "the next level loaded"
wait_shown 'game_state 5' "level 2's race on the window"
shot next-level
channel_quit
errors=$(grep '\[ERROR\]' "$log")
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "level 1 finished, NEXT loaded: $(grep '^loading level:' "$log" | tail -n 1); screenshots in $out"
