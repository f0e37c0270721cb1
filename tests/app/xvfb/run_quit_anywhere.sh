#!/usr/bin/env bash
# Quitting wherever the player happens to be, on the real game with real pointer and key
# events (xdotool), and what each start finds:
#
#   a fresh home rides the tutorial level a few seconds -> Ctrl+Q in the middle of the ride
#   -> started again: the race is there, paused where it was left -> resumed and left for
#   the level list -> the editor tab -> CREATE: a new level in the editor -> the window
#   closed (SIGTERM, as the desktop closes it) -> started again in the editor's level menu
#   -> the level named -> Ctrl+Q there -> started again in the level menu with the name
#   kept -> QUIT to the user levels -> Ctrl+Q on that list -> started again: the level's
#   card is there, its file whole, and the saves and their backups read without a fault.
#
# Every step writes a screenshot into the output folder; no run may log an error line. Run
# on a 1280 x 800 virtual display with auto-repeat off (xvfb-run -s "-screen 0 1280x800x24
# -r"). Arguments: the game, the output folder.
set -u
game=$1
out=$2
shots=quit-anywhere
source "$(dirname "$0")/journey_kit.sh"
source "$(dirname "$0")/journey_steps.sh"

editor_tab_x=1086 editor_tab_y=740 # the editor card at the bottom bar's right end
create_x=680 create_y=318          # CREATE, the empty user levels row's first card
name_x=640 name_y=125              # the level menu's name field
quit_x=400 buttons_y=650           # the level menu's QUIT
saves=$data/qd.games.mac.Rallyvane

# The game's own quit key, held as a player holds it; the game must leave by itself.
ctrl_q() {
  xdotool keydown ctrl
  sleep 0.3
  xdotool keydown q
  sleep 0.8
  xdotool keyup q
  sleep 0.3
  xdotool keyup ctrl
  wait_quit
}

# The window closed as the desktop closes it when a session ends: SDL turns the signal
# into the same quit event as the window's close button.
close_window() {
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "run $run: exit status $rc after the window was closed"
  grep -q '^applicationWillTerminate' "$log" || fail "run $run: the shell's quit path did not run"
}

type_text() {
  local text=$1 i
  for ((i = 0; i < ${#text}; i++)); do
    xdotool keydown "${text:i:1}"
    sleep 0.6
    xdotool keyup "${text:i:1}"
    sleep 0.6
  done
}

# ---- A fresh home: Ctrl+Q in the middle of the tutorial ride ----
start_game
wait_more 'loadLevel::: finished' 0 "a fresh home loading the tutorial level"
sleep 2
xdotool keydown Up
sleep 5
xdotool keyup Up
sleep 1
shot mid-ride
ctrl_q
grep -q '^\[INFO\] Saving game state\.' "$log" || fail "the quit in the ride did not keep the race"

# ---- Started again: the race, paused where it was ----
start_game
grep -q 'Start-up finished: .* game_state 6\.' "$log" || fail "the game started again is not in the paused race"
grep -q '^\[INFO\] Resumed level' "$log" || fail "the race was not resumed"
grep '^\[INFO\] Resumed level' "$log"
shot race-resumed
race_to_level_list
sleep 2
click $editor_tab_x $editor_tab_y
sleep 4
shot user-levels-empty
news=$(count 'new level!')
loads=$(count 'loadLevel::: finished')
click $create_x $create_y
wait_more 'new level!' "$news" "CREATE making a new level"
# The editor builds the new level's world behind its loading picture; the window is closed
# once the editor shows (or, on a machine too slow for that, in the middle of its loading).
wait_more 'loadLevel::: finished' "$loads" "the new level in the editor" 120 try
sleep 4
shot editor
close_window

# ---- Started again in the editor's level menu: named, then Ctrl+Q ----
start_game
grep -q 'Start-up finished: .* game_state 10\.' "$log" || fail "the game closed in the editor did not start in its level menu"
shot level-menu
click $name_x $name_y
for _ in $(seq 1 14); do key BackSpace; done
type_text Keep
sleep 1
shot level-named
ctrl_q

# ---- Started again: the level menu, the name kept; QUIT, then Ctrl+Q on the list ----
start_game
grep -q 'Start-up finished: .* game_state 10\.' "$log" || fail "the game quit in the level menu did not start in it again"
shot level-menu-again
# The name shows again (the screenshot) and is in the saves: QUIT writes it into the
# level's file below.
grep -rlaq 'Keep' "$saves" || fail "the name typed before Ctrl+Q was lost"
click $quit_x $buttons_y
sleep 8
shot user-levels-list
ctrl_q

# ---- Started once more: the card, the file and the saves whole ----
start_game
shot started-after-the-list
click $editor_tab_x $editor_tab_y
sleep 4
shot user-levels-kept
level_file=$(ls "$saves"/Documents/level_save_*.dat 2>/dev/null | head -n 1)
[ -n "$level_file" ] || fail "no level file kept"
[ "$(ls "$saves"/Documents/level_save_*.dat | wc -l)" = 1 ] || fail "the level files changed: $(ls "$saves"/Documents)"
grep -q '<string>Keep</string>' "$level_file" || fail "the level file does not hold the name"
for f in user_prefs.dat user_prefs_backup.dat; do
  [ -s "$saves/Data/$f" ] || fail "no $f"
done
close_window
# A save read as damaged, or restored from its backup, logs an error line too.
errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "quit in the ride, the editor, its level menu and the user levels list; every start found what was left; screenshots in $out"
