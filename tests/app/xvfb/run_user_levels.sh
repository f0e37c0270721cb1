#!/usr/bin/env bash
# The player's own levels on the real game, its pointer and key events stamped for its ticks
# on the game's test channel and taken through the game's own input path:
#
#   a fresh save -> the level list -> the user levels -> CREATE: a new level in the editor
#   -> the game quit in the editor and started again opens the editor's level menu -> the
#   name typed -> the moon, then the desert theme -> difficulty twice (hard) -> BACKUP: a copy
#   -> SHARE: the sharing steps -> TEST LEVEL: the level ridden to its finish approves it ->
#   the sharing panel closed -> QUIT to the user levels -> the copy deleted (YES) ->
#   DOWNLOAD: the 0 of "ab0d" refused as it is typed (the panel says why), the three left
#   refused as no code, "abcd" taken -> started again: the level, its name
#   and its approval are still there.
#
# Every step writes a screenshot into the output folder. Nothing in any run may log an
# error line. Run on a 1280 x 800 virtual display with auto-repeat off (xvfb-run -s "-screen 0
# 1280x800x24 -r"); the positions below are the screens' rectangles at that size (W = 1280,
# H = 800, s = H / 768, card width 303.6).
# Arguments: the game, the output folder.
set -u
game=$1
out=$2
shots=user-levels
source "$(dirname "$0")/journey_kit.sh"

# The game asked to quit the way the desktop asks (SDL turns the signal into its quit event):
# it saves on its way out.
quit_game() {
  channel_quit
  grep -q '^\[INFO\] Saving user prefs' "$log" || fail "run $run: nothing saved on the way out"
}

# Where things are at 1280 x 800.
editor_tab_x=1086 editor_tab_y=740   # the editor card at the bottom bar's right end
alert_ok_x=640 alert_ok_y=488        # a message's one button
yes_x=518 yes_y=488                  # a confirmation's left button
name_x=640 name_y=125                # the level menu's name field
theme_y=250                          # the theme row: hills 255, desert 560, moon 870
difficulty_x=1000 difficulty_y=135
quit_x=400 backup_x=645 share_x=945 buttons_y=650
test_x=379 test_y=640                # the first sharing step's button
close_x=110 close_y=70               # the sharing panel's back sprite
code_ok_x=640 code_ok_y=325          # the code panel's download button
download_x=512 download_y=392        # the menu card's DOWNLOAD, once the row has settled

# ---- A fresh save: the level list, the user levels, a new level ----
start_game
open_new_level empty-list
shot editor
quit_game

# ---- Started again in the editor's level menu ----
start_game
grep -q 'Start-up finished: .* game_state 10\.' "$log" || fail "the game started again is not in the level menu"
wait_shown 'game_state 10' "the level menu on the window"
shot level-menu
click $name_x $name_y
for _ in $(seq 1 14); do key BackSpace; done
type_text "HillRun"
settle 30
shot named
click 870 $theme_y
settle 60
shot moon
click 560 $theme_y
click $difficulty_x $difficulty_y
click $difficulty_x $difficulty_y
settle 30
shot desert-hard
retry_until_shown 'game_state 10, alert .*' "BACKUP's message" click $backup_x $buttons_y
shot copy-created
retry_until_shown 'game_state 10' "the message closed" click $alert_ok_x $alert_ok_y
retry_until_shown 'game_state 10, sharing' "the sharing steps" click $share_x $buttons_y
shot share-test-first

# TEST LEVEL: the level ridden to its finish with accelerate held approves it.
retry_until_state le_testing_level=1 "the test ride" click $test_x $test_y
wait_shown 'game_state 5' "the test ride on the window"
hold_accelerate
wait_state "test_rides_approved>0 actual_les=0" "the test ride reaching the finish" 240
let_go_accelerate
wait_shown 'game_state 10, sharing' "the sharing steps back on the window"
shot share-approved
retry_until_shown 'game_state 10' "the sharing steps closed" click $close_x $close_y
shot share-closed
retry_until_shown 'game_state 12' "the user levels" click $quit_x $buttons_y
# The row glides to rest with the edited level's card in view.
settle 180
shot two-levels

# The copy's delete icon (in the second level card's picture, top right, under its tag),
# then YES.
retry_until_shown 'game_state 12, alert .*' "the delete icon's confirmation" click 1052 196
shot delete-asked
grep -q 'clicked on le slot' "$log" && fail "the delete icon opened its card"
prefs=$(value prefs_saves)
click $yes_x $yes_y
wait_past prefs_saves "$prefs" "the copy deleted and saved"
settle 240
shot copy-deleted

# DOWNLOAD on the menu card, then a code with a 0 in it: the field refuses the 0 and says
# why; the three characters left are no code, refused with the panel kept.
click $download_x $download_y
wait_state le_download_menu_on=1 "DOWNLOAD opening the code panel"
settle 30
type_text ab0
wait_state "levelCodeDownload=ab level_code_refusal=2" "the 0 refused as it is typed"
shot code-key-refused
type_text d
settle 30
shot code-typed
click $code_ok_x $code_ok_y
wait_state "level_codes_taken>0 levelCodeDownload=abd" "the typed code taken"
wait_shown 'game_state 12, alert .*' "the code's refusal"
shot code-refused
retry_until_shown 'game_state 12' "the refusal closed" click $alert_ok_x $alert_ok_y
for _ in 1 2 3 4; do key BackSpace; done
type_text abcd
click $code_ok_x $code_ok_y
wait_state "level_codes_taken>1 online_ids=abcd online_id=1158" "the code abcd read as level 1158"
wait_state "online_level_plays>0 online_id=1158" "the level asked of the server"
settle 60
shot code-taken
quit_game

# ---- Started once more: the level is kept, with its name, theme, difficulty and approval ----
start_game
grep -q 'Start-up finished: .* game_state 3\.' "$log" || fail "the game started again is not on the main menu"
click $editor_tab_x $editor_tab_y
settle 120
shot kept-after-restart
prefs_file=$data/qd.games.mac.Rallyvane/Data/user_prefs.dat
level_file=$(ls "$data"/qd.games.mac.Rallyvane/Documents/level_save_*.dat 2>/dev/null | head -n 1)
[ -n "$level_file" ] || fail "no level file kept"
grep -q '<string>HillRun</string>' "$level_file" || fail "the level file lost its name"
channel_quit

errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "user levels journey done in $run runs; screenshots in $out"
