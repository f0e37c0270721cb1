#!/usr/bin/env bash
# Full screen on an X display with no window manager (xvfb_run.sh starts none), whatever the
# display's size: nobody answers a full-screen request there, so the game must cover the
# display itself.
#
#   a fresh save starts full screen: the window covers the display at 0,0 and the screens
#   are laid out on all of it -> the main menu -> F11: a window, smaller than the display and
#   centred on it -> F11: the whole display again -> F11: the window back at the same place
#   and size -> the window moved, F11 twice: back where it was moved to, at its size.
#
# Screenshots of the main menu full screen, in the window and full screen again go into the
# output folder. Nothing in the run may log an error line.
# Arguments: the game, the output folder.
set -u
game=$1
out=$2
read -r sw sh <<<"$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]; exit}')"
[ -n "$sw" ] && [ -n "$sh" ] || { echo "FAIL: no display size"; exit 1; }
shots=full-screen-${sw}x$sh
source "$(dirname "$0")/journey_kit.sh"

# The game's window as the X server has it: "X Y W H", its place on the screen and its size.
window=
geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}'
}

# F11 through X, until the screens are laid out on a `$1` x `$2` window.
f11_to() {
  xdotool key F11
  wait_state "screen_max_x=$1 screen_max_y=$2" "F11 leading to a $1 x $2 window" 20
}

start_game
window=$(xdotool search --name '^Rallyvane$' | head -n 1)
[ -n "$window" ] || fail "no window named Rallyvane"
wait_state "screen_max_x=$sw screen_max_y=$sh" "the screens laid out on the whole $sw x $sh display" 20
[ "$(geometry)" = "0 0 $sw $sh" ] || fail "the window does not cover the $sw x $sh display: $(geometry)"

# The main menu: P pauses level 1, the lean-back key leaves for the level list, whose back
# button (its left edge 5 % of the width in, its top 1 % of the height down, sized on the
# height) leads to the main menu.
to_level_list
menus=$(value menu_scene_loads)
click_to $((sw * 5 / 100 + sh * 60 / 768)) $((sh / 100 + sh * 35 / 768)) 'game state 3,' "the main menu"
wait_past menu_scene_loads "$menus" "the main menu's pictures"
wait_shown 'game_state 3' "the main menu at rest"
settle 30
shot main-menu-full-screen

# F11: a window, smaller than the display (the game's own size, shrunk to fit), centred.
xdotool key F11
wait_state "screen_max_y<$sh" "F11 leaving full screen" 20
read -r x y w h <<<"$(geometry)"
[ "$w" -lt "$sw" ] || [ "$h" -lt "$sh" ] || fail "F11 left the window covering the display: $x $y $w $h"
[ "$x" -eq $(((sw - w) / 2)) ] && [ "$y" -eq $(((sh - h) / 2)) ] ||
  fail "the window is not centred on the display: $x $y $w $h"
wait_state "screen_max_x=$w screen_max_y=$h" "the screens laid out on the $w x $h window" 20
windowed="$x $y $w $h"
settle 30
shot main-menu-window

f11_to "$sw" "$sh"
[ "$(geometry)" = "0 0 $sw $sh" ] || fail "F11 twice: the window does not cover the display: $(geometry)"
settle 30
shot main-menu-full-screen-again

f11_to "$w" "$h"
[ "$(geometry)" = "$windowed" ] || fail "the window came back at $(geometry), not where it was: $windowed"

# Moved by the player (as a window manager would let him, or xdotool): F11 twice brings it
# back where it was put.
xdotool windowmove "$window" 10 20
[ "$(geometry)" = "10 20 $w $h" ] || fail "the X server did not move the window: $(geometry)"
f11_to "$sw" "$sh"
f11_to "$w" "$h"
[ "$(geometry)" = "10 20 $w $h" ] || fail "after F11 twice the window is at $(geometry), not 10 20 $w $h"
channel_quit
grep -q '^\[ERROR\]' "$log" && fail "an error line in the game's log"
echo "PASS: the game covered the $sw x $sh display with no window manager, and F11 went to a window and back"
