#!/usr/bin/env bash
# A player's first sitting, on the real game with real pointer and key events (xdotool), each
# waited for on the game's test channel until a tick has seen it:
#
#   a fresh home starts on the tutorial level -> ridden to its finish (accelerate held) ->
#   the finish screen's NEXT -> the next level -> paused and left for the level list -> the
#   main menu -> every tab of the strip (easy, medium, hard, extreme, the editor) -> exit.
#   Then the stars: the nine extreme levels ahead of the tab's joker level in its row are
#   ridden by their stored key scripts, three stars each, through the harness, which plays the game headless in the very same home and saves its
#   progress there (the real game takes no scripted ride, and key timing through the X
#   server is not exact enough to win three stars). Started again, the extreme tab shows
#   its hidden joker level uncovered by those stars, and a tap on it starts its ride.
#
# Every step writes a screenshot into the output folder; no run may log an error line. Run
# on a 1280 x 800 virtual display with auto-repeat off (xvfb-run -s "-screen 0 1280x800x24
# -r"). Arguments: the game, the harness, the resource folder, the stored rides' folder,
# the output folder.
set -u
game=$1
harness=$2
resources=$3
rides=$4
out=$5
shots=first-sitting
input=x
source "$(dirname "$0")/journey_kit.sh"
source "$(dirname "$0")/journey_steps.sh"

# The strip along the bottom: the four difficulty cards and the editor card (x).
tab_y=760      # on the main menu
list_tab_y=740 # under the level list
tabs=("easy 250" "medium 470" "hard 690" "extreme 910" "editor 1085")
row_y=350 # the level cards' band
# The extreme row in menu order: the joker level (3) is its tenth card, uncovered once
# every star of the nine ahead of it is won.
extreme_ahead_of_joker="4 1 10 9 2 5 7 6 8"
joker_slot=10
joker_x=840 # the joker card once the row rests at its end

# ---- A fresh home: the tutorial level, its finish, NEXT ----
start_game
wait_state "level_loads>=1" "a fresh home loading the tutorial level"
grep -q '^\[INFO\] Loading level .*/easy_01\.dat$' "$log" || fail "a fresh home did not start on the tutorial level"
wait_screen 'game state 5,' "the tutorial level shown"
shot tutorial-level
hold_accelerate
wait_state "replays_saved>0 replay_saved_luid=1" "the tutorial level finished with accelerate held"
let_go_accelerate
settle 60
wait_shown 'game_state 5, finished' "the finish screen at rest"
shot tutorial-finished

# NEXT, right of the finish screen's row: the buttons answer once the screen is at rest.
loads=$(value level_loads)
nexts=$(value next_levels_found)
next=no
for _ in 1 2 3 4 5 6; do
  click 940 660
  if wait_past next_levels_found "$nexts" "the NEXT button" 10 try; then
    next=yes
    break
  fi
done
[ "$next" = yes ] || fail "the finish screen's NEXT never answered"
wait_state "$(cond 'loadlevel_a_file_path~.*/easy_02\.dat')" "NEXT loading easy level 2" 60
wait_past level_loads "$loads" "the next level loaded"
settle 30
shot next-level
race_to_level_list next-level-paused
wait_screen 'game state 4,' "the level list"
settle 30
shot level-list
click_to $back_x $back_y 'game state 3,' "the main menu from the level list"
settle 30
shot main-menu

# Every tab of the strip: the easy tab from the main menu, then each other card of the
# strip under the level list. The editor card leads to the user levels, whose back button
# leads to the main menu.
click_to 250 $tab_y 'game state 4,' "the easy tab from the main menu"
settle 30
shot tab-easy
for t in "${tabs[@]:1}"; do
  read -r name x <<<"$t"
  screen='game state 4,'
  [ "$name" = editor ] && screen='game state 12,'
  click_to "$x" $list_tab_y "$screen" "the $name tab"
  # A tab's row slides in for a second or two after it is first drawn.
  settle 60
  shot "tab-$name"
done
click_to $back_x $back_y 'game state 3,' "the main menu from the user levels"
settle 60
shot main-menu-after-tabs
leave_by_exit_button

# ---- Stars won by the stored rides, in the same home ----
for level in $extreme_ahead_of_joker; do
  file=$(printf 'extreme_%02d' "$level")
  "$harness" "$resources/myResources/Levels/$file.dat" --script "$rides/$file.keys" --luid $((300 + level)) \
    --seed 1 --checkpoint-mode 1 --expect-finish --expect-goals 1:0,1,2 --home "$data" >"$data/harness-$file.txt" 2>&1 ||
    { cat "$data/harness-$file.txt"; fail "the stored ride of $file did not win its three stars"; }
  grep '^result' "$data/harness-$file.txt"
done

# ---- Started again: the extreme tab's joker level, uncovered, and its ride ----
start_game
grep -q 'Start-up finished: .* game_state 3\.' "$log" || fail "the game started again is not on the main menu"
shot main-menu-with-stars
# The main menu may still be settling after the start: the card is tapped again until the
# level list shows.
click_to 910 $tab_y 'game state 4,' "the extreme tab from the main menu"
settle 60
shot extreme-tab
# The row dragged to its end, where it comes to rest with its last cards in view.
for _ in 1 2 3; do drag_along 1200 $row_y 100; done
settle 60
shot extreme-tab-joker-uncovered
slots=$(value level_slot_clicks)
# Counted before the tap: the level can finish loading before its start is seen here.
loads=$(value level_loads)
click $joker_x $row_y
wait_past level_slot_clicks "$slots" "a tap on a card"
wait_state "actual_luid=303 menu_levels_slot_orderd=$joker_slot level_loads>$loads" "the joker level started from its card and loaded"
wait_screen 'game state 5,' "the joker level shown"
settle 30
shot joker-level
hold_accelerate
settle 90
shot joker-ride
let_go_accelerate
channel_quit

errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "first sitting done in $run runs: tutorial, next level, every tab, the extreme joker uncovered and ridden; screenshots in $out"
