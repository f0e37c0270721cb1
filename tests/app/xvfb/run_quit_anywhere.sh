#!/usr/bin/env bash
# Quitting wherever the player happens to be, on the real game with its pointer and key events
# stamped for its ticks on its test channel (Ctrl+Q through X, xdotool), and what each start finds:
#
#   a fresh home rides the tutorial level a few seconds -> Ctrl+Q in the middle of the ride
#   -> started again: the race is there, paused where it was left -> resumed and left for
#   the level list -> the editor tab -> CREATE: a new level in the editor -> the window
#   closed (SIGTERM, as the desktop closes it) -> started again in the editor's level menu
#   -> the level named -> Ctrl+Q there -> started again in the level menu with the name
#   kept -> SHARE: the test ride to the finish, then the upload -> Ctrl+Q while the share's
#   wait box is up -> started again: the level kept approved and without a code -> QUIT to
#   the user levels -> Ctrl+Q on that list -> started again: the level's card is there ->
#   DOWNLOAD, a code typed -> Ctrl+Q while the download waits -> started again: nothing
#   fetched, the slots and the level's file as they were, and the saves and their backups
#   read without a fault.
#
# The home's level server takes each request and answers it slower than anyone waits (the
# held reply server), so the upload and the download are still running at their quits.
# Every step writes a screenshot into the output folder; no run may log an error line. Run
# on a 1280 x 800 virtual display with auto-repeat off (xvfb-run -s "-screen 0 1280x800x24
# -r"). Arguments: the game, the output folder, the held reply server, the preferences
# reader (SavedSlots.cpp).
set -u
game=$1
out=$2
held_server=$3
saved_slots=$4
shots=quit-anywhere
source "$(dirname "$0")/journey_kit.sh"
source "$(dirname "$0")/journey_steps.sh"

# The logs stay beside the screenshots, for a look after a run that went wrong.
rm -rf "$out/logs"
server_pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null
      mkdir -p "$out/logs" && cp "$data"/*.log "$out/logs/" 2>/dev/null; rm -rf "$data"' EXIT
"$held_server" >"$data/held-server.log" 2>&1 &
server_pid=$!
bounded_wait 60 "the held reply server's start" grep -q '^listening on http://' "$data/held-server.log"
server_url=$(sed -n 's|^listening on \(http://[^ ]*\)$|\1|p' "$data/held-server.log")
[ -n "$server_url" ] || fail "the held reply server did not start: $(cat "$data/held-server.log")"
held_requests() { grep -c "^request $1 " "$data/held-server.log" || true; }
# Waits until the held reply server has read one more request of method $1 than $2.
# The game runs on meanwhile, for at most three minutes of its time.
wait_held_request() {
  local ticks=0
  until [ "$(held_requests "$1")" -gt "$2" ]; do
    [ "$ticks" -lt 5400 ] || fail "no $1 reached the level server: $(cat "$data/held-server.log")"
    rv run 5
    ticks=$((ticks + 5))
  done
}

editor_tab_x=1086 editor_tab_y=740 # the editor card at the bottom bar's right end
create_x=680 create_y=318          # CREATE, the empty user levels row's first card
name_x=640 name_y=125              # the level menu's name field
quit_x=400 buttons_y=650           # the level menu's QUIT
saves=$data/qd.games.mac.Rallyvane
share_x=945                        # the level menu's SHARE (on the buttons' row)
test_x=379 test_y=640              # the sharing steps: test ride, then upload
upload_x=839 upload_y=640
download_x=512 download_y=392      # the menu card's DOWNLOAD, the level's card in view
code_ok_x=640 code_ok_y=325        # the code panel's download button

# The home's level server is the held reply server.
level_server_default "$data" "$server_url"

# The editor card, from the main menu or the level list, and the user levels it opens. The
# screenshot is named $1.
open_user_levels() {
  click_to $editor_tab_x $editor_tab_y 'game state 12,' "the user levels"
  # Its cards slide in for a second or two after they are first drawn.
  settle 60
  shot "$1"
}

# The editor's slots and the levels fetched by code, as the preferences file keeps them.
slots_now() {
  "$saved_slots" "$saves/Data/user_prefs.dat" >"$data/slots-$1.txt" || fail "the preferences are unreadable ($1)"
}

# The game's own quit key, held as a player holds it; the game must leave by itself.
# Sent through X (xdotool): the shortcut is the desktop's, taken by the window before the
# game's input.
ctrl_q() {
  xdotool key ctrl+q
  wait_quit
}

# The window closed as the desktop closes it when a session ends: SDL turns the signal
# into the same quit event as the window's close button.
close_window() {
  kill -TERM "$pid"
  wait_exit "run $run: the window closed"
  grep -q '^applicationWillTerminate' "$log" || fail "run $run: the shell's quit path did not run"
}

# ---- A fresh home: Ctrl+Q in the middle of the tutorial ride ----
start_game
wait_state "level_loads>=1" "a fresh home loading the tutorial level"
wait_screen 'game state 5,' "the tutorial level shown"
hold_accelerate
settle 90
let_go_accelerate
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
wait_screen 'game state 4,' "the level list"
open_user_levels user-levels-empty
news=$(value new_levels_made)
click $create_x $create_y
wait_past new_levels_made "$news" "CREATE making a new level"
# The editor builds the new level's world behind its loading picture; the window is closed
# once the editor shows (or, on a machine too slow for that, in the middle of its loading).
wait_screen 'game state 9,' "the new level in the editor" 120 try && settle 30
shot editor
close_window

# ---- Started again in the editor's level menu: named, then Ctrl+Q ----
start_game
grep -q 'Start-up finished: .* game_state 10\.' "$log" || fail "the game closed in the editor did not start in its level menu"
shot level-menu
click $name_x $name_y
for _ in $(seq 1 14); do key BackSpace; done
type_text Keep
shot level-named
ctrl_q

# ---- Started again: the level menu, the name kept; QUIT, then Ctrl+Q on the list ----
start_game
grep -q 'Start-up finished: .* game_state 10\.' "$log" || fail "the game quit in the level menu did not start in it again"
shot level-menu-again
# The name shows again (the screenshot) and is in the saves: QUIT writes it into the
# level's file below.
grep -rlaq 'Keep' "$saves" || fail "the name typed before Ctrl+Q was lost"

# SHARE: the test ride to the finish approves the level; the upload then waits on the level
# server behind the wait box, and Ctrl+Q comes while it is up.
click_to $share_x $buttons_y ', sharing\.$' "the sharing steps"
shot share-steps
ride_test_to_approval $test_x $test_y approved
uploads=$(value uploads_started)
posts=$(held_requests POST)
click $upload_x $upload_y
wait_past uploads_started "$uploads" "the upload starting"
wait_held_request POST "$posts"
settle 30
shot upload-waiting
ctrl_q
grep -q 'SUCCESS!\|requestFailed!' "$log" && fail "the upload had an answer before the quit"
slots_now after-upload-quit
grep -q '^slot 0 .* approved 1 code  name Keep$' "$data/slots-after-upload-quit.txt" ||
  fail "the level is not kept approved and without a code: $(cat "$data/slots-after-upload-quit.txt")"

# ---- Started again after the quit in the upload: the level menu, QUIT, Ctrl+Q on the list ----
start_game
grep -q 'Start-up finished: .* game_state 10\.' "$log" || fail "the game quit in the upload did not start in the level menu"
shot level-menu-after-upload-quit
click_to $quit_x $buttons_y 'game state 12,' "QUIT to the user levels"
settle 30
shot user-levels-list
ctrl_q

# ---- Started once more: the card, the file and the saves whole; DOWNLOAD, then Ctrl+Q ----
start_game
shot started-after-the-list
open_user_levels user-levels-kept
level_file=$(ls "$saves"/Documents/level_save_*.dat 2>/dev/null | head -n 1)
[ -n "$level_file" ] || fail "no level file kept"
[ "$(ls "$saves"/Documents/level_save_*.dat | wc -l)" = 1 ] || fail "the level files changed: $(ls "$saves"/Documents)"
grep -q '<string>Keep</string>' "$level_file" || fail "the level file does not hold the name"
for f in user_prefs.dat user_prefs_backup.dat; do
  [ -s "$saves/Data/$f" ] || fail "no $f"
done
slots_now before-download
cp "$level_file" "$data/level-before-download.dat"
click_to $download_x $download_y ', download\.$' "DOWNLOAD opening the code panel"
wait_state le_download_menu_on=1 "DOWNLOAD opening the code panel"
type_text abcd
shot code-typed
gets=$(held_requests GET)
click $code_ok_x $code_ok_y
wait_state "level_codes_taken>0 online_ids=abcd" "the code abcd taken"
wait_held_request GET "$gets"
settle 30
shot download-waiting
ctrl_q
grep -q 'requestFailed!\|Level download failed' "$log" && fail "the download had an answer before the quit"

# ---- Started after the quit in the download: nothing fetched, nothing else changed ----
start_game
shot started-after-download-quit
open_user_levels user-levels-after-download-quit
close_window
slots_now after-download-quit
grep -q '^fetched ' "$data/slots-after-download-quit.txt" &&
  fail "a download cut short by the quit was registered: $(cat "$data/slots-after-download-quit.txt")"
cmp -s "$data/slots-before-download.txt" "$data/slots-after-download-quit.txt" ||
  fail "the slots changed over the download's quit: $(diff "$data/slots-before-download.txt" "$data/slots-after-download-quit.txt")"
cmp -s "$data/level-before-download.dat" "$level_file" || fail "the level's file changed over the download's quit"
[ "$(ls "$saves"/Documents/level_save_*.dat | wc -l)" = 1 ] || fail "the level files changed: $(ls "$saves"/Documents)"
for f in user_prefs.dat user_prefs_backup.dat; do
  [ -s "$saves/Data/$f" ] || fail "no $f"
done
# A save read as damaged, or restored from its backup, logs an error line too.
errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "quit in the ride, the editor, its level menu, the upload, the user levels list and the download; every start found what was left; screenshots in $out"
