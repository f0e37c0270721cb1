#!/usr/bin/env bash
# The level lists' tabs tapped on their labels with real X pointer events (xdotool), each
# press and release waited for on the test channel until a tick has seen it:
#
#   a fresh save rides level 1 to its finish (stars in the bank) -> the level list -> each
#   tab's label in turn, the row scrolled so that locked cards stand over the tabs -> the
#   EDITOR card's label -> on the user levels, each difficulty tab's label and the EDITOR
#   card's again; then a tap between the cards and the tabs.
#
# Every label tapped reaches its tab; the star bank, the levels loaded and the card taps
# never change. On the game's window the card row's band reaches down over the tabs'
# labels: a tap there once started a level or spent a star.
#
# Run on a 1280 x 800 virtual display with auto-repeat off (accelerate is held); the game
# window is that size, so the positions below are the tabs' labels at that size.
# Arguments: the game, the output folder.
set -u
game=$1
out=$2
shots=tab-labels
input=x
source "$(dirname "$0")/journey_kit.sh"
source "$(dirname "$0")/journey_steps.sh"

# The tabs' labels at 1280 x 800, a fifth of a card below the cards' tops: easy, medium,
# hard, extreme, and the editor's card at the bar's right end.
label_x=(250 470 688 905 1086)
label_y=(676 676 676 676 664)
gap_y=615  # between the cards' bottom edge and the tabs

start_game
wait_state "level_loads>=1" "a fresh save loading level 1"
wait_shown 'game_state 5' "level 1's race on the window"
ride_level1_to_level_list
wait_shown 'game_state 4' "the level list on the window"
# The tabs slide up into their place.
wait_state "level_difficulty_buttons_offset>0.879" "the tabs in their place"
stars=$(value stars_bank)
loads=$(value level_loads)
[ "$stars" -gt 0 ] || fail "no star in the bank after level 1: nothing a stray tap could spend"
shot list

# Nothing a tap on a label may have done: no level started or loading, no star spent, no
# card tapped, no alert.
untouched() {
  [ "$(value stars_bank)" = "$stars" ] || fail "$1: the star bank went from $stars to $(value stars_bank)"
  [ "$(value level_loads)" = "$loads" ] || fail "$1: a level was loaded"
  [ "$(value level_slot_clicks)" = 0 ] || fail "$1: a card was tapped"
  [ "$(value fade_in)" = 0 ] || fail "$1: a level is starting"
  [ "$(value ui_alert_on)" = 0 ] || fail "$1: an alert '$(value alert)' opened"
}

names=(easy medium hard extreme editor)
# Tab $1's label tapped; waits for its screen: the level list of that tab, or the user levels.
tap_label() {
  click "${label_x[$1]}" "${label_y[$1]}"
  if [ "$1" = 4 ]; then
    wait_state "game_state=12" "the ${names[$1]} label opening the user levels"
  else
    wait_state "game_state=4 menu_levels_tab=$1" "the ${names[$1]} label showing its tab"
  fi
  untouched "the ${names[$1]} label"
}

# On the level list: extreme first (every card locked on a fresh save, standing over the
# tabs), then the others, back to extreme between them.
tap_label 3
shot extreme
for tab in 1 2 0; do
  tap_label $tab
  shot "${names[$tab]}"
  tap_label 3
done
# The easy row scrolled so that its locked cards stand over the tabs.
tap_label 0
drag 1000 350 300 350 10
settle 30
tap_label 1
tap_label 0
shot easy-scrolled
tap_label 4
shot user-levels

# On the user levels: each difficulty's label, and the editor's card back.
for tab in 0 1 2 3; do
  tap_label 4
  tap_label $tab
  shot "from-user-levels-${names[$tab]}"
done

# Between the cards and the tabs nothing answers.
state=$(value game_state)
tab=$(value menu_levels_tab)
for x in 250 470 688 905; do
  click "$x" $gap_y
  [ "$(value game_state)" = "$state" ] && [ "$(value menu_levels_tab)" = "$tab" ] ||
    fail "the gap under the cards at $x answered"
  untouched "the gap under the cards at $x"
done
shot gap

channel_quit
errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "tab labels journey done: every label reached its tab, $stars stars kept; screenshots in $out"
