#!/usr/bin/env bash
# Two players sharing a level through a level server, on the real game with its pointer and
# key events stamped for its ticks on its test channel:
#
#   player A (a home of its own): a fresh save -> the user levels -> CREATE -> palette objects
#   dragged into the new level -> the level menu -> the name typed -> SHARE -> TEST LEVEL:
#   ridden to its finish -> the upload -> the level's code on screen and in A's save;
#   player B (another home): the user levels -> DOWNLOAD -> A's code typed -> the level
#   downloaded and ridden to its finish -> started again: the fetched level's EDIT copies it
#   into the editor, keeping who made it ("levelCreator").
#
# The mode names the level server the homes are pointed at (their "level_server" default):
#   folder  a level server with its levels in a folder, started here on a free port;
#   shared  the same with its index in PostgreSQL and its files in Swift's S3 layer (the
#           store fixture, the fifth argument, starts those);
#   none    a loopback port nobody listens on: the share shows "Upload Failed" (the
#           thumbnail it took is taken again when the theme changes), a code "Error
#           Downloading Level" naming the address, and the game goes on: the menus, a
#           level ridden.
#
# Every step writes a screenshot into the output folder. Nothing in any run may log an
# error line but the failures the mode "none" expects. Run on a 1280 x 800 virtual display
# with auto-repeat off (xvfb-run -s "-screen 0 1280x800x24 -r").
# Arguments: the game, the level server, the preferences reader (SavedSlots.cpp), the output
# folder, the mode, [the store fixture].
set -u
game=$1
levelserver=$2
saved_slots=$3
out=$4
mode=$5
fixture=${6:-}
shots=sharing-$mode
source "$(dirname "$0")/journey_kit.sh"

server_pid=
fixture_pid=
stop_servers() {
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid"
  [ -n "$fixture_pid" ] && kill -TERM "$fixture_pid" 2>/dev/null && wait "$fixture_pid"
  server_pid= fixture_pid=
}
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; channel_close; stop_servers; rm -rf "$data"' EXIT

# Waits for a line matching $2 in the file $1 (a server's log) for at most $3 seconds.
wait_line() { bounded_wait "$3" "a line '$2' in $1" grep -a -q -s -- "$2" "$1"; }

# The level server on a free loopback port, its levels in the data folder; sets `server_url`.
start_levelserver() {
  "$levelserver" --host 127.0.0.1 --port 0 --data "$data/levelserver" "$@" >"$data/levelserver.log" 2>&1 &
  server_pid=$!
  local line
  wait_line "$data/levelserver.log" '^listening on http://' 300
  line=$(grep -a -m 1 -- '^listening on http://' "$data/levelserver.log")
  server_url=$(echo "$line" | sed -E 's|^listening on (http://[^ ]+) .*|\1|')
}

case $mode in
  folder) start_levelserver ;;
  shared)
    "$fixture" "$data" >"$data/store.log" 2>&1 &
    fixture_pid=$!
    wait_line "$data/store.log" '^\(ready\|failed\) ' 600
    line=$(grep -a -m 1 -- '^\(ready\|failed\) ' "$data/store.log")
    case $line in ready\ *) ;; *) fail "the shared store did not start: $line" ;; esac
    start_levelserver --config "${line#ready }"
    ;;
  none)
    # A port that was free a moment ago and that nobody listens on any more.
    start_levelserver
    stop_servers
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "level server: $server_url ($mode)"

# A fresh home for a player, whose user defaults name the level server.
new_home() {
  home=$data/$1
  level_server_default "$home" "$server_url"
}

quit_game() { channel_quit; }

# Where things are at 1280 x 800.
editor_tab_x=1086 editor_tab_y=740   # the editor card at the bottom bar's right end
menu_x=1238 menu_y=40                # the editor's menu button, top right
goto_x=880 goto_y=750                # the editor's GO TO: the finish, then the start
palette_x=25                         # the palette strip, items 90 pixels apart from y 30
alert_ok_x=640 alert_ok_y=488        # a message's one button
name_x=640 name_y=125                # the level menu's name field
share_x=945 buttons_y=650            # the level menu's SHARE
test_x=379 test_y=640                # the sharing steps: test ride, then upload
upload_x=839 upload_y=640
close_x=110 close_y=70               # the sharing panel's back sprite
quit_x=400                           # the level menu's QUIT (on the buttons' row)
desert_x=560 theme_y=250             # the level menu's desert theme
back_x=150 back_y=50                 # the user levels' and level list's back button
easy_x=250 easy_y=760                # the main menu's easy card, on the bottom edge
level1_x=200 row_y=350               # level 1's card on the easy list at its start
code_ok_x=640 code_ok_y=325          # the code panel's download button
download_x=512 download_y=392        # the menu card's DOWNLOAD, the edited level's card in view
alone_x=676 alone_y=395              # the same with no level of the player's own
fetched_edit_x=822 fetched_edit_y=142 # a fetched level's EDIT (the pencil), its card beside the menu card

# The editor's GO TO, pressed again while the camera does not set off (a press while the
# editor still fades in), and the camera at rest where it took it.
go_to() {
  local moves rests try
  moves=$(value editor_camera_moves)
  rests=$(value editor_camera_rests)
  for try in 1 2 3; do
    click $goto_x $goto_y
    wait_past editor_camera_moves "$moves" "GO TO moving the camera" 10 try && break
  done
  camera_at_rest "$rests"
}

# ---- Player A: a new level built and approved ----
# The user levels, CREATE, palette objects dragged in, the level named, SHARE and the test
# ride to the finish: the sharing panel then offers the upload.
build_and_approve() {
  start_game
  open_new_level a-user-levels
  shot a-editor
  local saves
  # GO TO shows the finish first: what is dragged in right of it stays off the ride. Each
  # object dropped is saved with the level at once.
  go_to
  saves=$(value levels_saved)
  drag $palette_x 45 620 480 8
  drag $palette_x 135 820 480 8
  drag $palette_x 610 1040 520 8
  wait_past levels_saved $((saves + 2)) "three objects dropped and saved"
  settle 30
  shot a-objects-placed
  go_to
  shot a-start
  # The menu button leaves no count of its own; the name field's press does. On a
  # the menu not yet in place, the pair is tried again (a press on the menu button's place
  # while the menu is up returns to the editor, so tries alternate).
  local named=no names
  for _ in 1 2 3 4 5; do
    click $menu_x $menu_y
    settle 90
    names=$(value level_name_edits)
    click $name_x $name_y
    if wait_past level_name_edits "$names" "the level menu's name field" 10 try; then
      named=yes
      break
    fi
  done
  [ "$named" = yes ] || fail "the editor's menu button never opened the level menu"
  shot a-level-menu
  for _ in $(seq 1 14); do key BackSpace; done
  type_text "Crates"
  settle 30
  click_to $share_x $buttons_y ', sharing\.$' "the sharing steps"
  shot a-share-steps
  ride_test_to_approval $test_x $test_y a-approved
}

# An alert's one button, once it is on the window and its text has been looked at.
dismiss() {
  wait_shown '.*, alert .*' "the alert for $1"
  shot "$1"
  retry_until_shown 'game_state [0-9]+(, [a-z]+)*' "the alert for $1 closed" click $alert_ok_x $alert_ok_y
}

# The user levels' code panel: DOWNLOAD on the menu card (at $3 $4), the code ($1) typed,
# OK; the screenshot's name starts with $2.
enter_code() {
  click "$3" "$4"
  wait_state le_download_menu_on=1 "DOWNLOAD opening the code panel"
  settle 30
  type_text "$1"
  settle 30
  shot "$2-code-typed"
  click $code_ok_x $code_ok_y
  wait_state "level_codes_taken>0 online_ids=$1" "the code $1 taken"
}

new_home a
build_and_approve
uploads=$(value uploads_started)
retry_until_state "uploads_started>$uploads" "the upload starting" click $upload_x $upload_y
shot a-uploading

if [ "$mode" = none ]; then
  # ---- No level server: the alerts, and the game goes on ----
  wait_past requests_failed 0 "the upload failing" 120
  dismiss a-upload-failed
  shot a-after-upload-failed
  click $close_x $close_y
  settle 30
  # The share took the level's thumbnail; another theme takes it again, so that its card
  # shows the level in the desert, not as it was shared.
  thumbnail=$(ls "$home"/qd.games.mac.Rallyvane/Documents/level_save_*.jpg 2>/dev/null | head -n 1)
  [ -n "$thumbnail" ] || fail "the share left no thumbnail"
  before=$(md5sum <"$thumbnail")
  saves=$(value levels_saved)
  click $desert_x $theme_y
  wait_past levels_saved "$saves" "the desert chosen and saved"
  [ "$(md5sum <"$thumbnail")" != "$before" ] || fail "the thumbnail kept the old theme"
  shot a-desert
  click $quit_x $buttons_y
  settle 240
  shot a-user-levels-again
  enter_code abcd a $download_x $download_y
  wait_past requests_failed 1 "the download failing" 120
  # As the share's, the download's alert names the address nobody answered at.
  message=$(value ui_alert_message)
  case $message in *"$server_url"*) ;; *) fail "the download's alert does not name $server_url: $message" ;; esac
  dismiss a-download-failed
  settle 120
  shot a-after-download-failed
  # Back to the main menu, the easy levels, level 1 ridden to its finish.
  click $back_x $back_y
  wait_shown 'game_state 3' "the main menu on the window"
  shot a-main-menu
  click $easy_x $easy_y
  wait_shown 'game_state 4' "the easy levels on the window"
  shot a-easy-levels
  loads=$(value level_loads)
  click $level1_x $row_y
  wait_state "actual_luid=1 level_loads>$loads" "easy level 1 started and loaded"
  wait_shown 'game_state 5' "easy level 1's race on the window"
  hold_accelerate
  wait_state "replays_saved>0 replay_saved_luid=1" "easy level 1 finished with accelerate held" 240
  let_go_accelerate
  wait_shown 'game_state 5, finished' "the finish screen at rest"
  shot a-level-1-finished
  quit_game
  "$saved_slots" "$home/qd.games.mac.Rallyvane/Data/user_prefs.dat" >"$data/a-slots.txt" || fail "A's preferences unreadable"
  grep -q '^slot 0 .* approved 1 code  name Crates$' "$data/a-slots.txt" ||
    fail "A's level is not kept approved without a code: $(cat "$data/a-slots.txt")"
  grep -q '^fetched ' "$data/a-slots.txt" && fail "a failed download was registered: $(cat "$data/a-slots.txt")"
  errors=$(grep -ah '\[ERROR\]' "$data"/game*.log | grep -v 'Level download failed')
  [ -z "$errors" ] || fail "error lines in the game's log: $errors"
  echo "sharing without a level server: both alerts shown, level 1 ridden; screenshots in $out"
  exit 0
fi

# ---- The code: answered by the server, shown on the sharing panel, kept in A's save ----
wait_past uploads_succeeded 0 "the upload answered with a code" 120
# The code as the game read it; the level server's log must show the upload stored (its line
# comes once the answer is out, so it may follow the game's).
code=$(grep -a 'RESPONSE with tag: 10 is: "success:' "$log" | tail -n 1 | sed -nE 's|.*"success:([a-z2-9]{4})"$|\1|p')
[ -n "$code" ] || fail "no code in the upload's answer: $(grep -a 'RESPONSE with tag: 10' "$log")"
wait_line "$data/levelserver.log" ' POST /rvlup 200 ' 60
CODE=$(echo "$code" | tr a-z A-Z)
settle 60
shot a-code-shown
quit_game
"$saved_slots" "$home/qd.games.mac.Rallyvane/Data/user_prefs.dat" >"$data/a-slots.txt" || fail "A's preferences unreadable"
grep -q "^slot 0 .* approved 1 code $CODE name Crates\$" "$data/a-slots.txt" ||
  fail "A's save does not keep the code $CODE: $(cat "$data/a-slots.txt")"
creator=$(sed -n '/<key>levelCreator<\/key>/{n;s|.*<string>\(.*\)</string>.*|\1|p}' \
  "$home"/qd.games.mac.Rallyvane/Documents/level_save_*.dat)
echo "A shared \"Crates\" as $CODE (creator \"$creator\")"

# ---- Player B: the code typed, the level downloaded and ridden to its finish ----
new_home b
start_game
to_level_list
click_to $editor_tab_x $editor_tab_y 'game state 12,' "B's user levels"
settle 60
shot b-user-levels
loads=$(value level_loads)
enter_code "$code" b $alone_x $alone_y
wait_past level_loads "$loads" "the downloaded level loaded" 240
wait_shown 'game_state 5' "the downloaded level's race on the window"
shot b-downloaded-level
replays=$(value replays_saved)
hold_accelerate
wait_past replays_saved "$replays" "the downloaded level ridden to its finish" 240
let_go_accelerate
wait_shown 'game_state 5, finished' "the finish screen at rest"
shot b-finished
quit_game
"$saved_slots" "$home/qd.games.mac.Rallyvane/Data/user_prefs.dat" >"$data/b-slots.txt" || fail "B's preferences unreadable"
grep -q "^fetched [0-9]* code $code name Crates\$" "$data/b-slots.txt" ||
  fail "B's save does not list the fetched level: $(cat "$data/b-slots.txt")"

# ---- Player B started again: the fetched level copied into the editor ----
start_game
# The ride is resumed where it was left: leaving it leads to the list it came from (the user
# levels, for a fetched level).
if ! grep -q 'Start-up finished: .* game_state 3\.' "$log"; then
  to_level_list
  wait_screen 'game state \(4\|12\),' "a list after the resumed ride"
fi
case $(screen_now) in
  *'game state 12,'*) ;;
  *) click_to $editor_tab_x $editor_tab_y 'game state 12,' "B's user levels after the restart" ;;
esac
settle 60
shot b-fetched-card
edits=$(value downloaded_edits)
cams=$(value editor_camera_rests)
click $fetched_edit_x $fetched_edit_y
wait_past downloaded_edits "$edits" "the fetched level's EDIT"
wait_past level_copies_made 0 "the fetched level copied into a new slot"
camera_at_rest "$cams"
shot b-editor
quit_game
"$saved_slots" "$home/qd.games.mac.Rallyvane/Data/user_prefs.dat" >"$data/b-slots.txt" || fail "B's preferences unreadable"
# A copy is named apart from the card it came from, so the two never read alike.
grep -q '^slot 0 .* name Crates copy$' "$data/b-slots.txt" || fail "no slot of B holds the copy: $(cat "$data/b-slots.txt")"
copy=$(ls "$home"/qd.games.mac.Rallyvane/Documents/level_save_*.dat 2>/dev/null | head -n 1)
[ -n "$copy" ] || fail "no level file of B's copy"
kept=$(sed -n '/<key>levelCreator<\/key>/{n;s|.*<string>\(.*\)</string>.*|\1|p}' "$copy")
# The level's maker as A's file names it; a level made without a player name is credited to
# its code.
want=${creator:-$CODE}
[ "$kept" = "$want" ] || fail "B's copy says it was made by \"$kept\", not \"$want\""

errors=$(grep -ah '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "sharing ($mode): A shared \"Crates\" as $CODE, B rode it and copied it (by \"$kept\"); screenshots in $out"
