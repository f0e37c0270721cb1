#!/usr/bin/env bash
# A level built in the real game's editor with real pointer events sent to the X display
# (xdotool), so they come in through SDL's own input like a player's:
#
#   a fresh save -> the level list -> the user levels -> CREATE: a new level, snap on ->
#   a ramp dragged in from the palette strip, moved down onto the ground, turned on its ring
#   -> its texture changed -> a box dragged in, moved and deleted -> the strip scrolled, a
#   checkpoint dragged in and moved -> the camera zoomed out, the ramp
#   moved past the finish (where the ground snap sets it on the ground) -> zoomed in and out
#   again -> TEST: the level ridden to its finish with accelerate held -> EDIT: back in the
#   editor -> the game quit.
#
# The level file left behind must hold exactly the start, the finish, the ramp and the
# checkpoint, with the snapped positions and angles (checked by edited_level_check, which
# reads it with our own property-list reader). Every step writes a screenshot into the
# output folder. Nothing in any run may log an error line. Run on a 1280 x 800 virtual
# display with auto-repeat off (xvfb-run -s "-screen 0 1280x800x24 -r"); the positions
# below are the editor's at that size, with the camera a new level starts with.
# Arguments: the game, the checker, the resources' data folder, the output folder.
set -u
game=$1
checker=$2
resources=$3
out=$4
shots=editing
source "$(dirname "$0")/journey_kit.sh"

# Runs one edit ($@: a click, drag or from_strip with its arguments) and waits until the
# editor has saved the level after it and its camera is at rest again.
edit_saved() {
  local saved
  saved=$(count '^\[INFO\] Saving level$')
  "$@"
  wait_more '^\[INFO\] Saving level$' "$saved" "the level saved after: $*"
  camera_at_rest
}

# A press on the camera button: the view changes over a few ticks, then rests.
zoom() {
  local rests
  rests=$(count '^\[INFO\] Editor camera at rest')
  click $camera_x $tools_y
  wait_more '^\[INFO\] Editor camera at rest' "$rests" "the camera's change of view"
  camera_at_rest
}

# A palette slot pressed at height $1 and carried straight out of the strip to (150, $2),
# so the strip does not scroll, the element is made at a known point just past its edge
# and, below the top tenth, the camera does not follow; then on to ($3, $4).
from_strip() {
  xdotool mousemove $strip_x "$1"
  sleep 0.5
  xdotool mousedown 1
  sleep 0.6
  xdotool mousemove 150 "$2"
  sleep 0.6
  drag_on 150 "$2" "$3" "$4"
}

# Where things are at 1280 x 800.
strip_x=45                         # the palette strip's middle
box_slot_y=47 ramp_slot_y=705      # the square box (slot 0) and the 45-degree ramp (slot 7)
checkpoint_slot_y=428              # the checkpoint (slot 19), once the strip is scrolled by 1400
texture_x=445 camera_x=753 tools_y=750
delete_x=1228
test_x=945 test_y=45               # the editor's TEST
edit_x=920 edit_y=687              # the finish screen's EDIT

# ---- A fresh save: the level list, the user levels, a new level ----
start_game
open_new_level
shot new-level

# ---- The ramp: dragged in, moved down onto the ground, turned a step ----
edit_saved from_strip $ramp_slot_y $ramp_slot_y 575 540
sleep 1
shot ramp-dragged-in
# Down to 18 cm above the ground, then 5 pixels more: within the ground snap's reach.
edit_saved drag 600 440 600 539 6
edit_saved drag 600 500 600 505 3
sleep 1
shot ramp-on-ground
# Pressed on its ring's right side and carried a third of the way to its top: about 30
# degrees, which the snap turns into one 22.5-degree step.
edit_saved drag 737 512 712 427 6
sleep 1
shot ramp-turned
edit_saved click $texture_x $tools_y
sleep 1
shot ramp-retextured

# ---- The box: dragged in and moved (it takes the last angle and texture) ----
edit_saved from_strip $box_slot_y 100 800 540
sleep 1
shot box-dragged-in
edit_saved drag 800 535 830 545 5
sleep 1
shot box-moved
# Still selected after its move: DELETE takes it out.
edit_saved click $delete_x $tools_y
sleep 1
shot box-deleted

# ---- The checkpoint: the strip scrolled by two lengths, the gate dragged in and moved ----
click 640 150 # the sky: nothing selected
drag $strip_x 760 $strip_x 60 10
drag $strip_x 760 $strip_x 60 10
sleep 1
shot strip-scrolled
edit_saved from_strip $checkpoint_slot_y $checkpoint_slot_y 1000 480
sleep 1
shot checkpoint-dragged-in
edit_saved drag 995 420 995 468 6
sleep 1
shot checkpoint-moved

# ---- Zoomed out; the ramp moved past the finish, where the ride never reaches it, and
# lifted until its lowest corner is within the ground snap's reach ----
zoom
shot zoomed-out
edit_saved drag 612 625 1120 625 10
edit_saved drag 1120 625 1120 615 4
sleep 1
shot ramp-past-finish
zoom
shot zoomed-far
zoom
shot zoomed-back

# ---- The test ride: to the finish with accelerate held, then back to the editor ----
# A press the game missed (a frame held up on a loaded machine) is made again.
pressed_until() {
  local x=$1 y=$2 sign=$3 what=$4 seen try
  seen=$(count "$sign")
  for try in 1 2 3; do
    click "$x" "$y"
    wait_more "$sign" "$seen" "$what" 60 try && return 0
  done
  fail "no sign after three presses of: $what"
}
pressed_until $test_x $test_y 'saveLevelState for propCount' "TEST starting the test ride"
sleep 4
shot test-ride
prefs=$(count 'Saving user prefs\.')
xdotool keydown Up
wait_more 'Saving user prefs\.' "$prefs" "the test ride reaching the finish" 240
xdotool keyup Up
sleep 4
shot finished
cams=$(count '^\[INFO\] Editor camera ')
pressed_until $edit_x $edit_y 'restoreLevelState' "EDIT going back to the editor"
camera_at_rest "$cams"
sleep 1
shot back-in-editor
kill -TERM "$pid"
wait "$pid"
pid=

level_file=$(ls "$data"/qd.games.mac.Rallyvane/Documents/level_save_*.dat 2>/dev/null | head -n 1)
[ -n "$level_file" ] || fail "no level file saved"
"$checker" "$level_file" "$resources" 47 1 || fail "the saved level is not the one built"
errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "editing session done; screenshots in $out"
