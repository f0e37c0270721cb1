#!/usr/bin/env bash
# A player's way through the menus, on the real game, with real pointer and key events sent
# to the X display (xdotool), so they come in through SDL's own input like a player's, each
# waited for on the game's test channel until a tick has seen it:
#
#   a fresh save rides level 1 to its finish (accelerate held) -> the level list -> back to
#   the main menu -> exit, YES -> the game started again shows the main menu -> the easy
#   card -> the row dragged -> a locked level unlocked with a star -> started -> paused (P)
#   -> back to the list (the lean-back key) -> the main menu -> the rider panel turned to
#   the third rider of the ring by a drag, SELECT -> the achievements and leaderboards panels
#   and the three checkpoint settings -> exit, YES -> started again: the chosen rider and
#   the unlocked level are still there.
#
# Every step writes a screenshot into the output folder. Nothing in any run may log an
# error line. Run on a 1280 x 800 virtual display with auto-repeat off (xvfb-run -s "-screen 0
# 1280x800x24 -r": a held key is one press); the game window is that size,
# so the positions below are the menus' rectangles at that size (H = 800, s = H / 768).
# Arguments: the game, the output folder.
set -u
game=$1
out=$2
shots=menu-journey
input=x
source "$(dirname "$0")/journey_kit.sh"

# The game must leave by itself (the quit confirmed in the menu) and save on its way out.
wait_quit() {
  wait_exit "run $run: YES"
  grep -q '^applicationWillTerminate' "$log" || fail "run $run: the shell's quit path did not run"
  grep -q '^\[INFO\] Saving user prefs' "$log" || fail "run $run: nothing saved on the way out"
}

# A drag along y = $2 from x = $1 to x = $3, held still at its end before the release, so
# that the row or ring follows the pointer and does not fly on.
drag_along() { drag "$1" "$2" "$3" "$2" 10; }

# Where things are at 1280 x 800.
back_x=150 back_y=50           # the level list's back button, top left
easy_x=250 easy_y=760          # the easy card, on the bottom edge
exit_x=1150 exit_y=80          # exit, the top-right corner
yes_x=518 yes_y=488            # the confirmation's left button
rider_x=640 rider_y=300        # the rider in the middle of the menu
select_x=1170 select_y=720     # the rider panel's SELECT
panel_back_x=150 panel_back_y=700
row_y=350                      # the level cards' band
card5_x=760                    # card 5 once the row is dragged 600 pixels left of its start

# The row back at its start (dragged right, it springs back), then 600 pixels left: card 5
# (easy level 44, locked on a fresh save) lies under card5_x.
drag_row_to_card5() {
  drag_along 200 $row_y 1200
  settle 90
  drag_along 1000 $row_y 400
}

# The main menu's exit and, once its confirmation is on the window, YES.
quit_by_exit_button() {
  retry_until_shown 'game_state 3, alert .*' "run $run: the quit's confirmation" click $exit_x $exit_y
  [ -n "${1:-}" ] && shot "$1"
  # YES: the game leaves at the release, so nothing waits for a tick after it.
  xdotool mousemove $yes_x $yes_y
  xdotool mousedown 1
  rv wait mouse_click_count=1 "pointer=$yes_x,$yes_y"
  xdotool mouseup 1
  wait_quit
}

# ---- A fresh save: level 1 ridden to its finish ----
start_game
wait_state "level_loads>=1" "a fresh save loading level 1"
wait_shown 'game_state 5' "level 1's race on the window"
shot level1-start
finished=$(value replays_saved)
hold_accelerate
wait_state "replays_saved>$finished replay_saved_luid=1" "level 1 finished with accelerate held"
let_go_accelerate
wait_shown 'game_state 5, finished' "the finish screen at rest"
shot level1-finished

# LEVELS (the lean-back key), then the list's back button.
prefs=$(value prefs_saves)
key Left
wait_past prefs_saves "$prefs" "the level list after level 1"
wait_shown 'game_state 4' "the level list on the window"
shot level-list
click $back_x $back_y
wait_shown 'game_state 3' "the main menu on the window"
shot main-menu

quit_by_exit_button quit-confirmation

# ---- Started again: the main menu ----
start_game
grep -q 'Start-up finished: .* game_state 3\.' "$log" || fail "the game started again is not on the main menu"
wait_shown 'game_state 3' "the main menu on the window"
shot main-menu-after-restart
click $easy_x $easy_y
wait_shown 'game_state 4' "the easy levels on the window"
shot easy-tab
drag_row_to_card5
shot row-dragged

slots=$(value level_slot_clicks)
saves=$(value prefs_saves)
click $card5_x $row_y
wait_state "level_slot_clicks>$slots menu_levels_slot_orderd=5" "a tap on card 5"
wait_past prefs_saves "$saves" "the star spent and saved"
grep -q "Can't unlock" "$log" && fail "no star to unlock with"
grep -q 'actual_luid: 44' "$log" && fail "the locked level started instead of being unlocked"
settle 60
shot level-unlocked

loaded=$(value level_loads)
click $card5_x $row_y
wait_state "actual_luid=44 level_loads>$loaded" "easy level 44 started and loaded"
wait_shown 'game_state 5' "easy level 44's race on the window"
shot level44

# P pauses and the lean-back key leaves for the list. A key lost on its way in (the race's
# first key only starts it) is pressed again: P once more resumes or pauses, so the pair is
# tried until the list shows.
listed=no
for attempt in 1 2 3 4; do
  key p
  if [ "$attempt" = 1 ]; then
    wait_shown 'game_state 6' "the pause screen" 10 try
    shot paused
  fi
  prefs=$(value prefs_saves)
  key Left
  if wait_past prefs_saves "$prefs" "the level list after the pause" 10 try; then
    listed=yes
    break
  fi
done
[ "$listed" = yes ] || fail "P and the lean-back key never led back to the level list"
wait_shown 'game_state 4' "the level list on the window"
shot back-to-list
click $back_x $back_y
wait_shown 'game_state 3' "the main menu on the window"
shot main-menu-again

opened=$(value rider_panel_opens)
click $rider_x $rider_y
wait_past rider_panel_opens "$opened" "the rider panel"
settle 60
shot riders
# One rider step (0.35 H = 280 pixels) to the left: the ring's third card.
drag_along 900 $row_y 620
settle 90
shot third-rider
chosen=$(value riders_chosen)
click $select_x $select_y
wait_past riders_chosen "$chosen" "SELECT"
rider=$(value player_character)
[ "$rider" = 2 ] || fail "the ring settled on rider '$rider', not the third card's rider 2"
settle 60
shot rider-chosen

# The game service's panels and the checkpoint setting's thirds.
click 550 60
shot achievements
click 100 80
click 730 60
shot leaderboards
click 100 80
click 640 577
click 765 577
click 515 577
shot checkpoints-set

quit_by_exit_button

# ---- Started once more: what was chosen and bought is kept ----
start_game
click $rider_x $rider_y
wait_state "rider_panel_opens>0 player_character=$rider" "the rider panel opened on rider $rider"
settle 60
shot riders-after-restart
click $panel_back_x $panel_back_y
settle 60
click $easy_x $easy_y
wait_shown 'game_state 4' "the easy levels on the window"
drag_row_to_card5
loaded=$(value level_loads)
click $card5_x $row_y
wait_state "actual_luid=44 level_loads>$loaded" "the unlocked level started at once after the restart, and loaded"
wait_shown 'game_state 5' "easy level 44's race on the window after the restart"
shot unlocked-level-kept
channel_quit

errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "menu journey done in $run runs: rider $rider and easy level 44 kept; screenshots in $out"
