#!/usr/bin/env bash
# The real game on the virtual display this script runs on (xvfb-run, a 1280 x 800 screen),
# answering pointer and key events stamped for its ticks on its test channel: a race the resume driver left paused is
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
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; channel_close; rm -rf "$data"' EXIT
log=$data/game.log
W=1280
H=800

fail() {
  echo "FAIL: $*"
  grep -v '^\[MODEL\]' "$log" 2>/dev/null | tail -n 40
  kill -KILL "$pid" 2>/dev/null
  exit 1
}

# The channel, wait_state, wait_past and wait_shown.
source "$(dirname "$0")/log_waits.sh"

# A click at a point of the screen given as (x from the left, y up from the bottom), as the
# game's layouts place their buttons, stamped for the game's ticks on its test channel; then
# `$3` ticks more (none unless said).
click() {
  tap "$1" $((H - $2))
  [ "${3:-0}" -gt 0 ] && rv run "$3"
  return 0
}
# A click that changes what the window shows, then a wait until it shows `$3` (a pattern for
# wait_shown); `$4` says what.
click_to() {
  click "$1" "$2"
  wait_shown "$3" "$4" 20
}
# The display as a PNG (ImageMagick's import).
shot() { import -window root "$out/$1.png" || fail "no picture of the display"; }

XDG_DATA_HOME=$data "$driver" "$data/expected.txt" >"$data/driver.log" 2>&1 ||
  { tail -n 20 "$data/driver.log"; echo "FAIL: no paused race"; exit 1; }

channel_start "$log" env XDG_DATA_HOME="$data" "$game"
wait_state loaded=1 "the start-up"
grep -q 'Start-up finished: .* game_state 6\.' "$log" || fail "start-up did not end in the paused race"
wait_shown 'game_state 6' "the paused race on the window"

# The race: resume (the top-right corner), a key starts it, retry (top-left), pause
# (top-right), and the pause screen's level-list button.
click_to $((W - 12)) $((H - 12)) 'game_state 5' "the race resumed"
shot race-resumed
press_key Up
rv run 30
# A retry starts the race again where it is, with nothing new on the log to wait for.
click 12 $((H - 12))
shot race-retried
click_to $((W - 12)) $((H - 12)) 'game_state 6' "the race paused again"
shot race-paused-again
click_to $((W / 2 - 280)) 140 'game_state 4' "the level list"
shot level-list

# Back to the main menu (the level list's back button) and into the settings panel (the
# top-left corner).
click_to 110 $((H - 30)) 'game_state 3' "the main menu"
shot main-menu
click_to 30 $((H - 30)) 'game_state 3, settings' "the settings panel"
shot settings
# The music knob (0.5 of its track) dragged far left of it: the volume 0.
rv at +1 down 661 $((H - 540))
t=1
for x in 600 400 200 60; do
  t=$((t + 2))
  rv at +$t move "$x" $((H - 540))
done
rv at +$((t + 2)) up 60 $((H - 540))
rv wait "tick>=$rv_out"
rv run 15
shot settings-music-0
# Let go of, the knob's volume reaches the music stream: the gain OpenAL holds.
silent="music_volume<0.005 music_gain=0.00"
wait_state "$silent" "the music stream silent after the slider went to 0"
# Controls set-up, the accelerate row, "w", back.
click 300 250
click 900 620
press_key w
rv run 30
shot key-setup
click 30 $((H - 30))
# The credits: two pictures a second apart.
click 900 140 60
shot credits-1
rv run 30
shot credits-2
click 30 $((H - 30))
# Reset the progress and confirm with YES.
click_to 300 140 'game_state 3, settings, alert .*' "the progress reset's confirmation"
shot reset-confirm
resets=$(value progress_resets)
click 500 310
wait_past progress_resets "$resets" "the progress reset"
wait_shown 'game_state 3, settings' "the confirmation gone"
# Close the panel: the settings are saved.
click_to 30 $((H - 30)) 'game_state 3' "the settings panel closed"
shot main-menu-after-reset
channel_quit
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
log=$log.2
channel_start "$log" env XDG_DATA_HOME="$data" "$game"
wait_state loaded=1 "the start-up of the game started again"
wait_shown 'game_state 3' "the main menu of the game started again"
click_to 30 $((H - 30)) 'game_state 3, settings' "the settings panel after the restart"
shot settings-after-restart
click 410 540
wait_state "$silent" "after the restart, the music knob at 0 and the stream silent"
click 300 250
shot key-setup-after-restart
# Out of the panel, level 1 from the easy list, ridden to its finish with "w" held.
click 30 $((H - 30))
click_to 30 $((H - 30)) 'game_state 3' "the settings panel closed after the restart"
click_to 250 40 'game_state 4' "the easy level list"
shot level-list-after-restart
loads=$(value level_loads)
click 170 450
wait_past level_loads "$loads" "level 1 loaded from the easy list"
wait_shown 'game_state 5' "level 1's race on the window"
rv at +1 keydown w
wait_state "replays_saved>0 replay_saved_luid=1" "level 1 finished with w held"
rv at +1 keyup w
wait_shown 'game_state 5, finished' "the finish screen at rest"
shot finished-with-w
channel_quit
echo "pictures: $out"
