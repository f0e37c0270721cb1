#!/usr/bin/env bash
# The layout follows the window the game really has, on an X display with no window manager
# (xvfb_run.sh starts none): there nobody carries out a full-screen request (the game covers
# the display itself) and the window's minimum size is not held.
#
#   a fresh save starts full screen on a 1920 x 1080 display: the window covers it, and the
#   screens are laid out on all of it -> F11: a 1280 x 800 window, laid out on that -> the
#   window resized to 1000 x 700: laid out on
#   that -> 700 x 600, below the minimum and narrower than 4:3: laid out on 800 x 600 and
#   drawn scaled into the middle of the window, and the pause button pressed where it is
#   drawn pauses the race -> the level list at that size -> 1000 x 500: laid out on
#   1200 x 600 -> 1 x 1 -> 1280 x 800 again.
#
# Each step writes a screenshot of the display into the output folder. Nothing in the run
# may log an error line.
# Arguments: the game, the output folder.
set -u
game=$1
out=$2
shots=window-size
source "$(dirname "$0")/journey_kit.sh"

# The game's window and its size as the X server has it ("W H").
window=
window_size() { xwininfo -id "$window" | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w, h}'; }

# The window resized, as a window manager that ignores the game's hints (or none) leaves it;
# the game must then lay its screens out at $3 x $4.
resize_to() {
  xdotool windowsize "$window" "$1" "$2"
  [ "$(window_size)" = "$1 $2" ] || fail "the X server did not resize the window to $1 x $2"
  wait_state "screen_max_x=$3 screen_max_y=$4" "the layout at $3 x $4 in a $1 x $2 window" 10
}

# A press and release at window point ($1, $2), through X, each seen by a tick; the game must
# see the pointer where it was pressed.
press_in_window() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  wait_state "mouse_click_count=1 pointer=$1,$2" "the press at $1,$2 seen where it was made" 10
  xdotool mouseup 1
  wait_state mouse_click_count=0 "the release at $1,$2" 10
}

start_game
wait_state "level_loads>=1" "a fresh save loading level 1"
wait_shown 'game_state 5' "level 1's race on the window"
window=$(xdotool search --name '^Rallyvane$' | head -n 1)
[ -n "$window" ] || fail "no window named Rallyvane"
[ "$(window_size)" = "1920 1080" ] || fail "the full-screen window does not cover the display: $(window_size)"
wait_state "screen_max_x=1920 screen_max_y=1080" "the layout on the whole display" 10
shot full-screen
xdotool key F11
wait_state "screen_max_x=1280 screen_max_y=800" "the layout on the 1280 x 800 window after F11" 10
[ "$(window_size)" = "1280 800" ] || fail "F11 left a $(window_size) window, not 1280 x 800"
shot window

resize_to 1000 700 1000 700
settle 10
shot 1000x700

# Below the minimum and narrower than 4:3: the 800 x 600 layout shown 700 x 525, 37 pixels
# from the window's top. The pause button's corner lies 55 and 45 layout pixels (at 800
# high) from the top-right corner: (753, 34) in the layout, (659, 67) in the window.
resize_to 700 600 800 600
settle 10
shot 700x600-scaled
press_in_window 659 67
wait_state game_state=6 "the pause button pressed where the scaled picture shows it" 10
settle 10
shot 700x600-paused
rv at +1 key Left
wait_state game_state=4 "the level list" 30
settle 60
shot 700x600-level-list

resize_to 1000 500 1200 600
settle 10
shot 1000x500-level-list
resize_to 1 1 800 600
settle 10
resize_to 1280 800 1280 800
settle 10
shot 1280x800-again
channel_quit
grep -q '^\[ERROR\]' "$log" && fail "an error line in the game's log"
echo "PASS: the layout followed the window"
