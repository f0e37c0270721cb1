#!/usr/bin/env bash
# The real game on the virtual display this script runs on (xvfb-run, a 1280 x 800 screen),
# answering real pointer events from xdotool: a race the resume driver left paused is
# resumed, retried, paused again and left for the level list; then the settings panel's
# music slider is dragged to 0, the accelerate key set to "w", the credits watched rolling
# and the progress reset with YES. Screenshots go to the output folder; the settings must
# be in the preferences file the game saves when the panel closes: the game started again
# shows the music knob at 0 with the stream silent, and "w" for accelerate, which rides
# level 1 to its finish.
# Arguments: the resume driver, the game, the output folder.
set -u
driver=$1
game=$2
out=$3
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
log=$data/game.log
W=1280
H=800

fail() {
  echo "FAIL: $*"
  grep -v '^\[MODEL\]' "$log" 2>/dev/null | tail -n 40
  kill -KILL "$pid" 2>/dev/null
  exit 1
}

# count and wait_more.
source "$(dirname "$0")/log_waits.sh"

# A point of the screen given as (x from the left, y up from the bottom), as the game's
# layouts place their buttons.
at() { xdotool mousemove --sync "$1" $((H - $2)); }
click() {
  at "$1" "$2"
  # Held for several ticks: a press and release inside one tick would never be seen.
  xdotool mousedown 1
  sleep 0.4
  xdotool mouseup 1
  sleep "${3:-1.5}"
}
# The display as a PNG (ImageMagick's import).
shot() { import -window root "$out/$1.png" || fail "no picture of the display"; }

XDG_DATA_HOME=$data "$driver" "$data/expected.txt" >"$data/driver.log" 2>&1 ||
  { tail -n 20 "$data/driver.log"; echo "FAIL: no paused race"; exit 1; }

XDG_DATA_HOME=$data "$game" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 1800); do
  grep -q '\[INFO\] Start-up finished' "$log" && break
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its start-up finished"
  sleep 0.1
done
grep -q 'Start-up finished: .* game_state 6\.' "$log" || fail "start-up did not end in the paused race"
# The keys go to the focused window: the game's.
win=$(xdotool search --sync --pid "$pid" | head -n 1)
[ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
sleep 2

# The race: resume (the top-right corner), a key starts it, retry (top-left), pause
# (top-right), and the pause screen's level-list button.
click $((W - 12)) $((H - 12))
shot race-resumed
xdotool keydown Up
sleep 0.4
xdotool keyup Up
sleep 1
click 12 $((H - 12))
shot race-retried
click $((W - 12)) $((H - 12))
shot race-paused-again
click $((W / 2 - 280)) 140 3
shot level-list

# Back to the main menu (the level list's back button) and into the settings panel (the
# top-left corner).
click 110 $((H - 30)) 3
shot main-menu
click 30 $((H - 30)) 2
shot settings
# The music knob (0.5 of its track) dragged far left of it: the volume 0.
at 661 540
xdotool mousedown 1
sleep 0.3
for x in 600 400 200 60; do
  at "$x" 540
  sleep 0.2
done
xdotool mouseup 1
sleep 0.5
shot settings-music-0
# Let go of, the knob's volume reaches the music stream: the game logs the gain OpenAL holds.
silent='\[INFO\] Music volume 0\.00: the music stream plays at gain 0\.00\.'
grep -q "$silent" "$log" || fail "the music stream is not silent after the slider went to 0: $(grep 'Music volume' "$log")"
# Controls set-up, the accelerate row, "w", back.
click 300 250
click 900 620
xdotool keydown w
sleep 0.4
xdotool keyup w
sleep 1
shot key-setup
click 30 $((H - 30))
# The credits: two pictures a second apart.
click 900 140 2
shot credits-1
sleep 1
shot credits-2
click 30 $((H - 30))
# Reset the progress and confirm with YES.
click 300 140
shot reset-confirm
click 500 310
# Close the panel: the settings are saved.
click 30 $((H - 30)) 2
shot main-menu-after-reset
kill -TERM "$pid"
wait "$pid"
echo "game log lines of interest:"
grep -E 'reseting progress|is_next|Saving|user prefs' "$log" | head -n 10
grep -q 'reseting progress' "$log" || fail "the progress was not reset"

# The roll moved between the two credits pictures.
roll=$(compare -metric AE "$out/credits-1.png" "$out/credits-2.png" null: 2>&1 | cut -d' ' -f1)
echo "credits: ${roll} pixels changed in a second"
[ "${roll%.*}" -gt 0 ] 2>/dev/null || fail "the credits did not roll"

# Started again in the same home: the preferences file read back. The music knob is grabbed
# where it sits at 0 (only a knob there answers) and let go of, which logs the stream's gain
# again; the key set-up page shows "w" for accelerate, and "w" rides.
XDG_DATA_HOME=$data "$game" >"$log.2" 2>&1 &
pid=$!
log=$log.2
wait_more '\[INFO\] Start-up finished' 0 "the start-up of the game started again"
win=$(xdotool search --sync --pid "$pid" | head -n 1)
[ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null
sleep 2
click 30 $((H - 30)) 2
shot settings-after-restart
at 410 540
xdotool mousedown 1
sleep 0.4
xdotool mouseup 1
sleep 1
grep -q "$silent" "$log" || fail "after the restart the music knob is not at 0 or the stream not silent: $(grep 'Music volume' "$log")"
click 300 250
shot key-setup-after-restart
# Out of the panel, level 1 from the easy list, ridden to its finish with "w" held.
click 30 $((H - 30))
click 30 $((H - 30)) 2
click 250 40 3
shot level-list-after-restart
loads=$(count 'loadLevel::: finished')
click 170 450
wait_more 'loadLevel::: finished' "$loads" "level 1 loaded from the easy list"
sleep 2
xdotool keydown w
wait_more 'level_replay_1\.dat' 0 "level 1 finished with w held"
xdotool keyup w
sleep 2
shot finished-with-w
kill -TERM "$pid"
wait "$pid"
echo "pictures: $out"
