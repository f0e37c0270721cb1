#!/usr/bin/env bash
# The settings panel from end to end, on the real game with pointer and key events stamped
# for its ticks on the game's test channel, and what a restart keeps:
#
#   a fresh home rides the tutorial level to the main menu -> the settings panel -> each of
#   the four sliders (effects, music, crowd, controls) dragged to a new place -> both
#   switches (ghost, shadows) turned -> the key set-up page: all five rows bound to other
#   keys -> the statistics page -> the credits -> the progress reset with YES -> the panel
#   closed -> exit -> started again: the panel shows the same sliders, switches and keys,
#   the progress is still reset, and the new accelerate key rides.
#
# What persisted is checked on the pictures: the panel's part with the sliders and
# switches, and the key set-up page, must look the same after the restart as before the
# quit (and unlike the first look), the star count of the main menu as right after the
# reset. Every step writes a screenshot into the output folder; no run may log an error
# line. Run on a 1280 x 800 virtual display with auto-repeat off (xvfb-run -s "-screen 0
# 1280x800x24 -r"). Arguments: the game, the output folder.
set -u
game=$1
out=$2
shots=settings
source "$(dirname "$0")/journey_kit.sh"
source "$(dirname "$0")/journey_steps.sh"

# Where things are at 1280 x 800 (y from the top).
options_x=160 options_y=50    # OPTIONS on the main menu
settings_x=30 settings_y=30    # the panel's and its pages' back
track_left=430 track_len=462   # every slider's track
slider_y=(172 260 348 436)     # effects, music, crowd, controls
keysetup_x=330 keysetup_y=562
ghost_x=684 ghost_y=562
shadows_x=960 shadows_y=562
reset_x=330 reset_y=668
stats_x=684 stats_y=668
about_x=960 about_y=668
confirm_yes_x=500 confirm_yes_y=490
key_row_x=947 key_row_y=(180 280 380 480 580) # accelerate, brake, lean forward, back, restart
new_keys=(w s d a t)

# The picture's part between the given corners, as a file of its own.
crop() { convert "$1" -crop "$2" +repage "$3" || fail "cannot cut $1"; }
# How many pixels differ clearly between two pictures of one size.
differ() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1 | cut -d. -f1; }
last_shot() { ls "$out/$shots"-*.png | tail -n 1; }
# The game's "Screen shown" lines for the main menu alone, and with the settings panel (and
# one of its pages) open over it.
menu='game state 3, tab [^,]*\.$'
panel_open=', settings\.$'

# ---- A fresh home, to the main menu, into the settings ----
start_game
wait_state "level_loads>=1" "a fresh home loading the tutorial level"
wait_screen 'game state 5,' "the tutorial level shown"
ride_level1_to_main_menu
shot main-menu-with-stars
# The panel slides in from the side for a second or two after it is first drawn.
click_to $options_x $options_y "$panel_open" "the settings panel"
settle 60
shot panel-first-look
first_look=$(last_shot)

# The four sliders, each knob from the middle (where a fresh home has it) to a new place:
# effects a quarter, music three quarters, crowd nothing, controls all the way.
targets=(0.25 0.75 0 1)
for i in 0 1 2 3; do
  to=$(awk -v l=$track_left -v n=$track_len -v t="${targets[$i]}" 'BEGIN { printf "%d", l + t * n }')
  from=$((track_left + track_len / 2))
  [ "$i" = 3 ] && from=$((track_left + 10))
  drag_along $from "${slider_y[$i]}" "$to"
done
grep -q '\[INFO\] Music volume 0\.7[0-9]' "$log" || fail "the music slider did not reach the stream: $(grep 'Music volume' "$log" | tail -n 2)"
shot sliders-moved

# Both switches.
click $ghost_x $ghost_y
click $shadows_x $shadows_y
settle 30
shot switches-turned
set_look=$(last_shot)

# The key set-up page: every row bound to another key.
click_to $keysetup_x $keysetup_y ', keys\.$' "the key set-up page"
shot key-setup
for i in 0 1 2 3 4; do
  click $key_row_x "${key_row_y[$i]}"
  key "${new_keys[$i]}"
done
shot keys-bound
keys_look=$(last_shot)
click_to $settings_x $settings_y "$panel_open" "the panel from the key set-up page"

# The statistics page and the credits.
click_to $stats_x $stats_y ', statistics\.$' "the statistics page"
shot statistics
click_to $settings_x $settings_y "$panel_open" "the panel from the statistics"
click_to $about_x $about_y ', credits\.$' "the credits"
settle 30
shot credits
click_to $settings_x $settings_y "$panel_open" "the panel from the credits"

# The progress reset, confirmed.
click_to $reset_x $reset_y ', alert\.$' "the progress reset's confirmation"
shot reset-asked
# Counted first: a fresh save's start-up resets the progress too. A press the game missed
# (a loaded machine draws a frame now and then) leaves the box up, and is made again.
resets=$(value progress_resets)
retry_until_state "progress_resets>$resets" "the progress reset" click $confirm_yes_x $confirm_yes_y
click_to $settings_x $settings_y "$menu" "the main menu from the panel"
settle 30
shot main-menu-after-reset
reset_look=$(last_shot)
leave_by_exit_button

# ---- Started again: what must persist did ----
start_game
grep -q 'Start-up finished: .* game_state 3\.' "$log" || fail "the game started again is not on the main menu"
shot main-menu-after-restart
# The star count of the main menu, its white lettering only: the scene behind it moves, and at
# the far end of its drift the CHOOSE PLAYER board stands just right of the count.
for f in "$reset_look:reset" "$(last_shot):restart" "$out/$shots-01-main-menu-with-stars.png:before"; do
  convert "${f%:*}" -crop 140x50+40+265 +repage -colorspace Gray -threshold 80% "$data/stars-${f##*:}.png" ||
    fail "cannot cut ${f%:*}"
done
[ "$(differ "$data/stars-reset.png" "$data/stars-restart.png")" -lt 50 ] ||
  fail "the star count after the restart is not the one right after the reset"
[ "$(differ "$data/stars-before.png" "$data/stars-restart.png")" -gt 100 ] ||
  fail "the star count looks as before the reset"
# The main menu may still be settling after the start: OPTIONS is clicked again until the
# panel's title shows where it showed the first time.
click_to $options_x $options_y "$panel_open" "the settings panel after the restart"
settle 60
shot panel-after-restart
panel=600x520+340+120
crop "$first_look" $panel "$data/panel-first.png"
crop "$set_look" $panel "$data/panel-set.png"
crop "$(last_shot)" $panel "$data/panel-restart.png"
[ "$(differ "$data/panel-first.png" "$data/panel-set.png")" -gt 200 ] || fail "the sliders and switches did not move"
[ "$(differ "$data/panel-set.png" "$data/panel-restart.png")" -lt 200 ] ||
  fail "the sliders and switches after the restart are not where they were set"
click_to $keysetup_x $keysetup_y ', keys\.$' "the key set-up page after the restart"
shot key-setup-after-restart
crop "$keys_look" 500x520+640+60 "$data/keys-set.png"
crop "$(last_shot)" 500x520+640+60 "$data/keys-restart.png"
[ "$(differ "$data/keys-set.png" "$data/keys-restart.png")" -lt 200 ] || fail "the key bindings were not kept"
click_to $settings_x $settings_y "$panel_open" "the panel from the key set-up page"
click_to $settings_x $settings_y "$menu" "the main menu from the panel"

# The new accelerate key rides level 1 from the easy list.
click_to 250 760 'game state 4,' "the easy list"
settle 30
loads=$(value level_loads)
click 170 350
wait_past level_loads "$loads" "level 1 loaded from the easy list"
wait_screen 'game state 5,' "level 1 shown"
finished=$(value replays_saved)
rv at +1 keydown w
wait_state "replays_saved>$finished replay_saved_luid=1" "level 1 finished with the new accelerate key"
rv at +1 keyup w
settle 60
shot finished-with-w
channel_quit
errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "settings journey done in $run runs: sliders, switches, keys, pages, reset, all kept; screenshots in $out"
