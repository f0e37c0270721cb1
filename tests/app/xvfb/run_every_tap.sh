#!/usr/bin/env bash
# Every tap a player makes registers, however short: real pointer and key events sent to the
# X display (xdotool), with the button held 0 ms (xdotool's own click), 10 ms and 20 ms (a
# press and a release that far apart), on controls that act on the press and on controls
# that act on the release:
#
#   a fresh save's level 1 -> the HUD's pause button (acts on the press) and the pause
#   screen's resume in the same corner (on the press), three holds, each tapped with the
#   game standing still (press and release reach it together, as between two ticks) and
#   with the game running -> P tapped to pause and to resume -> the pause screen's list
#   button (acts on the release) -> the user levels -> DOWNLOAD (on the release) and the code
#   panel closed by a tap beside it (on the release), three holds, standing and running.
#
# A tap that registers changes the screen within a second of game time; the waits are on
# the game's test channel. The holds are the taps themselves, made by xdotool, not waits
# for the game. Run on a 1280 x 800 virtual display: the positions are the screens'
# rectangles at that size. Nothing in the run may log an error line.
# Arguments: the game, the output folder.
set -u
game=$1
out=$2
shots=every-tap
source "$(dirname "$0")/journey_kit.sh"

pause_x=1225 pause_y=45        # the HUD's pause button; the pause screen's resume is there too
list_x=360 list_y=668          # the pause screen's LEVELS button
editor_tab_x=1086 editor_tab_y=740
download_x=680 download_y=392  # DOWNLOAD on the user levels' one card (a fresh save has no levels)
beside_x=100 beside_y=400      # beside the code panel: closes it

# A tap at ($2, $3) through X with the button held $1 ms.
x_tap() {
  xdotool mousemove "$2" "$3"
  if [ "$1" = 0 ]; then
    xdotool click 1
  else
    xdotool mousedown 1 sleep "$(printf '0.%03d' "$1")" mouseup 1
  fi
}

# A tap (x_tap's arguments after the first two) that must bring about the condition $2; $1
# is "still" (the tap made while the game stands between two commands: its press and release
# reach the game at once, as between two ticks; it must register within a second of game
# time) or "running" (made while the game runs its ticks on, unpaced: a tap not taken would
# leave the wait to run out its 20 minutes of game time).
taps=0
tap_until() {
  local mode=$1 condition=$2 what="a ${3} ms tap at $4,$5 ($1)"
  shift 2
  if [ "$mode" = still ]; then
    x_tap "$@"
    rv_try wait "$condition" within 30 || fail "$what did not register: $rv_out"
  else
    rv_send wait "$condition"
    x_tap "$@"
    bounded_wait "$rv_limit" "the game's answer after $what" rv_read
    case $rv_reply in ok*) ;; *) fail "$what did not register: $rv_reply" ;; esac
  fi
  taps=$((taps + 1))
}

start_game
wait_state "level_loads>=1" "a fresh save loading level 1"
wait_shown 'game_state 5' "level 1's race on the window"

# ---- On the press: the HUD's pause button and the pause screen's resume ----
for hold in 0 10 20; do
  for mode in still running; do
    tap_until $mode game_state=6 $hold $pause_x $pause_y
    wait_shown 'game_state 6' "the pause screen" 10
    [ "$hold $mode" = "0 still" ] && shot paused
    tap_until $mode game_state=5 $hold $pause_x $pause_y
    wait_shown 'game_state 5' "the race again" 10
  done
done

# ---- A hot key tapped: pressed and let go at once ----
xdotool key p
wait_state game_state=6 "P tapped pausing the race" 1
wait_shown 'game_state 6' "the pause screen" 10
xdotool key p
wait_state game_state=5 "P tapped resuming the race" 1
wait_shown 'game_state 5' "the race again" 10

# ---- On the release: the pause screen's list button, DOWNLOAD and the code panel ----
rv at +1 key p
wait_shown 'game_state 6' "the pause screen" 10
tap_until still game_state=4 0 $list_x $list_y
wait_shown 'game_state 4' "the level list" 10
click_to $editor_tab_x $editor_tab_y 'game state 12,' "the user levels"
# The row glides in.
settle 240
shot user-levels
for hold in 0 10 20; do
  for mode in still running; do
    tap_until $mode le_download_menu_on=1 $hold $download_x $download_y
    [ "$hold $mode" = "0 still" ] && settle 10 && shot code-panel
    tap_until $mode le_download_menu_on=0 $hold $beside_x $beside_y
  done
done
[ "$taps" = 25 ] || fail "$taps taps made, not 25"
channel_quit
grep -q '^\[ERROR\]' "$log" && fail "an error line in the game's log"
echo "PASS: all $taps taps registered"
