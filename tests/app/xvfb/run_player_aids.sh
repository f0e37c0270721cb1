#!/usr/bin/env bash
# What a player reaches for beside the riding, on the real game with pointer and key events
# stamped for its ticks on the game's test channel:
#
#   a fresh home starts on level 1, whose tutorial pictures show the arrow keys -> the main
#   menu -> the EDITOR card pressed on its label, then (from the main menu again) on its
#   wrench, each opening the user levels -> the settings' key set-up: brake bound to S, then
#   accelerate to S, which swaps them with a "Keys Swapped" note -> level 1 again: its
#   tutorial picture shows S on the accelerate cap -> a new level built, test-ridden, shared
#   with a level server on a free loopback port, and EMAIL FRIEND: the clipboard, read back
#   from the X server, holds the level's code and the line that goes with it.
#
# Every step writes a screenshot into the output folder; no run may log an error line. Run on
# a 1280 x 800 virtual display with auto-repeat off (xvfb-run -s "-screen 0 1280x800x24 -r").
# Arguments: the game, the level server, the output folder.
set -u
game=$1
levelserver=$2
out=$3
shots=aids
source "$(dirname "$0")/journey_kit.sh"
source "$(dirname "$0")/journey_steps.sh"

server_pid=
clip_pid=
stop_servers() {
  [ -n "$clip_pid" ] && kill -TERM "$clip_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid"
  server_pid= clip_pid=
}
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; channel_close; stop_servers; rm -rf "$data"' EXIT

# Where things are at 1280 x 800 (y from the top).
editor_label_x=1088 editor_label_y=660 # the main menu's EDITOR card: its label, the top of the card
editor_icon_x=1088 editor_icon_y=712   # its wrench
options_x=160 options_y=50
settings_x=30 settings_y=30 # the panel's and its pages' back
keysetup_x=330 keysetup_y=562
key_row_x=947 accelerate_y=180 brake_y=280
alert_ok_x=640 alert_ok_y=488
easy_x=250 easy_y=760
level1_x=170 level1_y=350
create_x=680 create_y=318 # the user levels' menu card: CREATE
menu_x=1238 menu_y=40     # the editor's menu button
name_x=640 name_y=125     # the level menu's name field
share_x=945 share_y=650   # the level menu's SHARE
test_x=379 test_y=640     # the sharing steps: the test ride, then the upload / EMAIL FRIEND
upload_x=839 upload_y=640
menu='game state 3, tab [^,]*\.$'
# The DRIVE picture's two key caps (accelerate above brake) at the top left of the middle.
caps=80x160+255+115

crop() { convert "$1" -crop "$2" +repage "$3" || fail "cannot cut $1"; }
differ() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1; }
last_shot() { ls "$out/$shots"-*.png | tail -n 1; }

# The level server on a free loopback port, its levels in the data folder.
"$levelserver" --host 127.0.0.1 --port 0 --data "$data/levelserver" >"$data/levelserver.log" 2>&1 &
server_pid=$!
bounded_wait 300 "the level server listening" grep -a -q '^listening on http://' "$data/levelserver.log"
server_url=$(grep -a -m 1 '^listening on http://' "$data/levelserver.log" | sed -E 's|^listening on (http://[^ ]+) .*|\1|')
level_server_default "$data" "$server_url"

# ---- Level 1 at the start: the tutorial pictures with the keys the game starts with ----
start_game
wait_state "level_loads>=1" "a fresh home loading level 1"
wait_shown 'game_state 5' "level 1's race on the window"
shot tutorial-arrows
arrows=$(last_shot)
to_level_list
click_to $back_x $back_y 'game state 3,' "the main menu from the level list"
settle 60
shot main-menu

# ---- The EDITOR card, on its label and on its wrench ----
click_to $editor_label_x $editor_label_y 'game state 12,' "the user levels from the EDITOR card's label"
settle 60
shot editor-by-label
click_to $back_x $back_y 'game state 3,' "the main menu from the user levels"
settle 30
click_to $editor_icon_x $editor_icon_y 'game state 12,' "the user levels from the EDITOR card's wrench"
settle 60
shot editor-by-wrench
click_to $back_x $back_y 'game state 3,' "the main menu again"
settle 30

# ---- Key set-up: brake to S, then accelerate to S, which swaps them ----
click_to $options_x $options_y ', settings\.$' "the settings panel"
settle 60
click_to $keysetup_x $keysetup_y ', keys\.$' "the key set-up page"
click $key_row_x $brake_y
key s
wait_state "key_brake=115" "brake bound to S"
click $key_row_x $accelerate_y
key s
wait_state "$(cond 'alert=Keys Swapped') key_accelerate=115" "the note that the keys changed places"
shot keys-swapped
[ "$(value key_brake)" != 115 ] || fail "S is both keys"
retry_until_shown 'game_state [0-9]+(, [a-z]+)*' "the note closed" click $alert_ok_x $alert_ok_y
click_to $settings_x $settings_y ', settings\.$' "the panel from the key set-up page"
click_to $settings_x $settings_y "$menu" "the main menu from the panel"

# ---- Level 1 again: the tutorial picture shows S on the accelerate cap ----
click_to $easy_x $easy_y 'game state 4,' "the easy list"
settle 30
loads=$(value level_loads)
click $level1_x $level1_y
wait_past level_loads "$loads" "level 1 loaded from the easy list"
wait_shown 'game_state 5' "level 1's race on the window"
shot tutorial-rebound
crop "$arrows" $caps "$data/caps-arrows.png"
crop "$(last_shot)" $caps "$data/caps-rebound.png"
[ "$(differ "$data/caps-arrows.png" "$data/caps-rebound.png")" -gt 200 ] ||
  fail "the tutorial picture's key caps look as before the rebinding"

# ---- A level shared, and EMAIL FRIEND: its code on the clipboard ----
# Accelerate is S now.
hold_accelerate() {
  rv at +1 keydown s
  rv wait "tick>=$rv_out"
}
let_go_accelerate() {
  rv at +1 keyup s
  rv wait "tick>=$rv_out"
}
race_to_level_list
click_to $back_x $back_y 'game state 3,' "the main menu from the level list"
settle 30
click_to $editor_label_x $editor_label_y 'game state 12,' "the user levels"
settle 90
cams=$(value editor_camera_rests)
news=$(value new_levels_made)
retry_until_state "new_levels_made>$news" "CREATE making a new level" click $create_x $create_y
camera_at_rest "$cams"
shot new-level
click_to $menu_x $menu_y 'game state 10,' "the level menu"
settle 60
# A level is shared under a name.
names=$(value level_name_edits)
retry_until_state "level_name_edits>$names" "the level menu's name field" click $name_x $name_y
for _ in $(seq 1 14); do key BackSpace; done
type_text "Ramp"
settle 30
click_to $share_x $share_y ', sharing\.$' "the sharing steps"
# The share panel's own test ride to the finish approves the level.
ride_test_to_approval $test_x $test_y approved
uploads=$(value uploads_started)
retry_until_state "uploads_started>$uploads" "the upload starting" click $upload_x $upload_y
wait_past uploads_succeeded 0 "the upload answered with a code" 120
wait_shown 'game_state [0-9]+, sharing' "the code on the sharing panel"
settle 60
shot code-shown
code=$(grep -a 'RESPONSE with tag: 10 is: "success:' "$log" | tail -n 1 | sed -nE 's|.*"success:([a-z2-9]{4})"$|\1|p')
[ -n "$code" ] || fail "no code in the upload's answer"
CODE=$(echo "$code" | tr a-z A-Z)
retry_until_state "$(cond 'alert=Code Copied')" "EMAIL FRIEND's note" click $upload_x $upload_y
shot code-copied
# The game owns the clipboard: xclip asks it for the text, which the game hands over while
# it runs its ticks.
xclip -o -selection clipboard >"$data/clipboard.txt" 2>"$data/xclip.err" &
clip_pid=$!
read_back() {
  rv run 5
  ! kill -0 "$clip_pid" 2>/dev/null
}
bounded_wait 120 "the clipboard read back" read_back
wait "$clip_pid" || fail "xclip could not read the clipboard: $(cat "$data/xclip.err")"
clip_pid=
grep -qi -- "$code" "$data/clipboard.txt" || fail "the clipboard lacks the code $CODE: $(cat "$data/clipboard.txt")"
grep -q -- '^Ride my Rallyvane level! .* DOWNLOAD ' "$data/clipboard.txt" ||
  fail "the clipboard holds the code without its line: $(cat "$data/clipboard.txt")"
retry_until_shown 'game_state [0-9]+(, [a-z]+)*' "the note closed" click $alert_ok_x $alert_ok_y
channel_quit
errors=$(grep -ah '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "player aids: EDITOR card by label and wrench, keys swapped and shown in the tutorial, code $CODE copied; screenshots in $out"
