#!/usr/bin/env bash
# A level built in the real game's editor with real pointer events sent to the X display
# (xdotool), so they come in through SDL's own input like a player's, each waited for on the
# game's test channel until a tick has seen it:
#
#   a fresh save -> the level list -> the user levels -> CREATE: a new level, snap on ->
#   a ramp dragged in from the palette strip, moved down onto the ground, turned on its ring
#   -> its texture changed -> a box dragged in, moved and deleted -> the strip scrolled, a
#   checkpoint dragged in and moved -> the camera zoomed out, the ramp moved past the finish
#   (where the ground snap sets it on the ground) -> zoomed in close, then back to the first
#   view -> TEST: the level ridden to its finish with accelerate held -> EDIT: back in the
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
input=x
source "$(dirname "$0")/journey_kit.sh"

# ---- What the game says about the selection ----
# After every release in the editor the game logs the selected element (index, kind, where
# in metres, angle, the height of its lowest outline point) and where it lies on the screen
# (its placing point, the point it turns about, its ring's right end, the points a metre
# spans); the screen line again whenever the camera comes to rest. Every press below is aimed
# at what it last said, never at where an element is expected to have landed: a loaded
# machine samples a fast drag at other points.
sel_lines='^\[INFO\] Editor selection: '
screen_lines='^\[INFO\] Editor selection on the screen: '

# The numbers of the last line matching $1, one a line.
numbers_of() { grep -- "$1" "$log" | tail -n 1 | sed 's/^[^:]*://' | grep -oE -- '-?[0-9]+(\.[0-9]+)?'; }

# Reads the selection into sel_* (the element) and at_* (on the screen); answers 1, with
# sel_type "none", when nothing is selected.
read_selection() {
  local -a w s
  mapfile -t w < <(numbers_of "$sel_lines")
  mapfile -t s < <(numbers_of "$screen_lines")
  if [ ${#w[@]} -ne 6 ] || [ ${#s[@]} -ne 8 ]; then
    sel_type=none sel_index=
    return 1
  fi
  sel_index=${w[0]} sel_type=${w[1]} sel_x=${w[2]} sel_y=${w[3]} sel_angle=${w[4]} sel_lowest=${w[5]}
  at_x=${s[0]} at_y=${s[1]} turn_x=${s[2]} turn_y=${s[3]} ring_x=${s[4]} ring_y=${s[5]} metre_x=${s[6]} metre_y=${s[7]}
}

# Fails unless the selection last read is of kind $1.
expect_selected() {
  [ "$sel_type" = "$1" ] || fail "the selection is of kind $sel_type, not $1: $2"
}

# Whole points for xdotool.
round() { awk -v v="$1" 'BEGIN { printf "%d", (v < 0 ? v - 0.5 : v + 0.5) }'; }

# Runs one edit ($@: a click, drag or from_strip with its arguments) and waits until the game
# has logged the selection after its release and saved the level, and the editor's camera is
# at rest again; then reads the selection.
edit_saved() {
  local saved selections
  saved=$(value levels_saved)
  selections=$(value editor_selection_logs)
  "$@"
  wait_past editor_selection_logs "$selections" "the selection logged after: $*"
  wait_past levels_saved "$saved" "the level saved after: $*"
  camera_at_rest
  read_selection || true
  echo "after $1: selected $sel_type${sel_index:+ (element $sel_index at ($sel_x, $sel_y) m, angle $sel_angle, lowest point" \
    "at $sel_lowest m; on the screen at ($at_x, $at_y), $metre_x x $metre_y points a metre)}"
}

# A press on the camera button: the view changes over a few ticks, then rests.
# A click in the editor, made again while the game logs no release for it (on a loaded
# machine a short click can fall between two frames): every release it sees logs the
# selection.
click_seen() {
  local try seen
  for try in 1 2 3; do
    seen=$(value editor_selection_logs)
    click "$1" "$2"
    wait_past editor_selection_logs "$seen" "the click at ($1, $2) seen" 10 try && return 0
  done
  fail "the editor never saw a click at ($1, $2)"
}

# A press on the camera button: the view changes over a few ticks, then rests in view $1
# (the button cycles 1, 2, 3: the new level's, the widest, the closest). A press the game
# missed (on a loaded machine a short click can fall between two frames) starts no move: it
# is made again.
zoom() {
  local rests moves try
  rests=$(value editor_camera_rests)
  for try in 1 2 3; do
    moves=$(value editor_camera_moves)
    click $camera_x $tools_y
    wait_past editor_camera_moves "$moves" "the camera's change of view begun" 10 try && break
    [ "$try" = 3 ] && fail "the camera button never changed the view"
  done
  wait_past editor_camera_rests "$rests" "the camera's change of view"
  camera_at_rest
  view=$(value le_cam_type)
  [ "$view" = "$1" ] || fail "the camera button led to view $view, not $1"
}

# A palette slot pressed at height $1 and carried straight out of the strip to (150, $2),
# so the strip does not scroll, the element is made just past its edge and, below the top
# tenth, the camera does not follow; then on to ($3, $4). The pointer moves on only once the
# game has taken the press as the strip's: a press the editor never saw (a loaded machine
# still fading it in) would pan the camera instead. Such a press is let go and made again.
from_strip() {
  local try begun
  for try in 1 2 3; do
    begun=$(value palette_drags)
    x_down $strip_x "$1"
    wait_past palette_drags "$begun" "the palette strip pressed" 10 try && break
    x_up
    [ "$try" = 3 ] && fail "the palette strip never took a press"
  done
  x_move_to 150 "$2"
  drag_on 150 "$2" "$3" "$4"
}

# Carries the selection (pressed on its placing point) until that point is within a few
# centimetres of ($1, $2) metres. Each drag stays inside the middle of the screen, where the
# camera does not follow the pointer, so a long way takes several; the game's word after
# each says where the element got to (a snap on the release may set it a little aside).
move_selection_to() {
  local tx=$1 ty=$2 try px py
  for try in 1 2 3 4 5 6; do
    awk -v x="$sel_x" -v y="$sel_y" -v tx="$tx" -v ty="$ty" -v mx="$metre_x" -v my="$metre_y" \
      'BEGIN { d = 1.5 / (mx < my ? mx : my); if (d < 0.08) d = 0.08
               exit !((x - tx)^2 < d * d && (y - ty)^2 < d * d) }' && return 0
    px=$(awk -v a="$at_x" -v x="$sel_x" -v tx="$tx" -v m="$metre_x" \
      'BEGIN { p = a + (tx - x) * m; if (p < 150) p = 150; if (p > 1130) p = 1130; print p }')
    py=$(awk -v a="$at_y" -v y="$sel_y" -v ty="$ty" -v m="$metre_y" \
      'BEGIN { p = a - (ty - y) * m; if (p < 100) p = 100; if (p > 700) p = 700; print p }')
    edit_saved drag "$(round "$at_x")" "$(round "$at_y")" "$(round "$px")" "$(round "$py")" 6
  done
  fail "the selection never reached ($tx, $ty) m; it is at ($sel_x, $sel_y) m"
}

# Carries the selection until its lowest outline point is 5 cm above the ground line, within
# the ground snap's reach (15 cm), its placing point at $1 metres across (default: where it
# is): the release sets it on the ground.
onto_ground() {
  move_selection_to "${1:-$sel_x}" "$(awk -v y="$sel_y" -v l="$sel_lowest" 'BEGIN { print y - l + 0.05 }')"
}

# Turns the selection by about $1 degrees (counter-clockwise on the screen): pressed on its
# ring's right end and carried round the point it turns about in six steps.
turn_selection() {
  local deg=$1 i points=()
  mapfile -t points < <(awk -v cx="$turn_x" -v cy="$turn_y" -v px="$ring_x" -v py="$ring_y" -v deg="$deg" 'BEGIN {
      vx = px - cx; vy = py - cy
      for (i = 1; i <= 6; i++) {
        t = deg * i / 6 * 3.14159265 / 180
        x = cx + vx * cos(t) + vy * sin(t); y = cy - vx * sin(t) + vy * cos(t)
        printf "%d %d\n", (x < 0 ? x - 0.5 : x + 0.5), (y < 0 ? y - 0.5 : y + 0.5)
      }
    }')
  turn_along() {
    x_down "$(round "$ring_x")" "$(round "$ring_y")"
    for i in "${points[@]}"; do
      # shellcheck disable=SC2086
      x_move_to $i
    done
    rv run 4
    x_up
  }
  edit_saved turn_along
}

# Where things are at 1280 x 800.
strip_x=45                         # the palette strip's middle
box_slot=0 ramp_slot=7             # the square box and the 45-degree ramp
checkpoint_slot=19                 # the checkpoint, down the strip
texture_x=445 camera_x=753 tools_y=750
delete_x=1228
test_x=945 test_y=45               # the editor's TEST
edit_x=920 edit_y=687              # the finish screen's EDIT

# The middle of palette slot $1's picture, the strip scrolled by $2 and $3 pixels a slot (the
# slot under a press at height d is the first whose lower edge lies at or below it).
slot_y() { round "$(awk -v n="$1" -v off="$2" -v pitch="$3" 'BEGIN { print off + (n + 0.5) * pitch }')"; }
pitch=$(awk 'BEGIN { print 90 * 800 / 768 }')

# ---- A fresh save: the level list, the user levels, a new level ----
start_game
open_new_level
shot new-level
mapfile -t gates < <(numbers_of '^\[INFO\] New level: ')
[ ${#gates[@]} -eq 4 ] || fail "the new level's start and finish were not logged"
finish_x=${gates[2]}

# ---- The ramp: dragged in, set on the ground, turned a step ----
ramp_y=$(slot_y $ramp_slot 0 "$pitch")
edit_saved from_strip "$ramp_y" "$ramp_y" 575 540
expect_selected 47 "the ramp dragged in"
settle 30
shot ramp-dragged-in
onto_ground
expect_selected 47 "the ramp moved"
awk -v l="$sel_lowest" 'BEGIN { exit !(l * l < 1e-6) }' || fail "the ramp was not set on the ground: its lowest point is at $sel_lowest m"
settle 30
shot ramp-on-ground
# About a third of a right angle, which the snap turns into one 22.5-degree step.
turn_selection 33
expect_selected 47 "the ramp turned"
[ "$sel_angle" = 22.50 ] || fail "the ramp's angle is $sel_angle, not one snapped step"
settle 30
shot ramp-turned
edit_saved click_seen $texture_x $tools_y
settle 30
shot ramp-retextured
ramp_points=("$(round "$turn_x")" "$(round "$turn_y")" "$(round "$at_x")" "$(round "$at_y")")
ramp_camera=$(value editor_camera_moves)

# ---- The box: dragged in and moved (it takes the last angle and texture), then deleted ----
edit_saved from_strip "$(slot_y $box_slot 0 "$pitch")" 100 850 400
[ "$sel_type" != none ] && [ "$sel_type" != 47 ] || fail "the box dragged in is not selected"
box_type=$sel_type
settle 30
shot box-dragged-in
move_selection_to "$(awk -v x="$sel_x" 'BEGIN { print x + 0.5 }')" "$(awk -v y="$sel_y" 'BEGIN { print y + 0.3 }')"
expect_selected "$box_type" "the box moved"
settle 30
shot box-moved
# Still selected after its move: DELETE takes it out.
edit_saved click_seen $delete_x $tools_y
[ "$sel_type" = none ] || fail "the box is still selected"
settle 30
shot box-deleted

# ---- The checkpoint: the strip scrolled by two lengths, the gate dragged in and moved ----
click_seen 640 150 # the sky: nothing selected
scroll_strip() {
  local scrolls
  scrolls=$(value palette_scrolls)
  drag $strip_x 760 $strip_x 60 10
  wait_past palette_scrolls "$scrolls" "the palette strip scrolled"
}
scroll_strip
scroll_strip
mapfile -t strip < <(numbers_of '^\[INFO\] Editor palette strip scrolled to ')
[ ${#strip[@]} -eq 2 ] || fail "the strip's scroll was not logged"
settle 30
shot strip-scrolled
checkpoint_y=$(slot_y $checkpoint_slot "${strip[0]}" "${strip[1]}")
edit_saved from_strip "$checkpoint_y" "$checkpoint_y" 1000 480
expect_selected 11 "the checkpoint dragged in"
settle 30
shot checkpoint-dragged-in
move_selection_to "$sel_x" "$(awk -v y="$sel_y" 'BEGIN { print y - 0.6 }')"
expect_selected 11 "the checkpoint moved"
settle 30
shot checkpoint-moved

# ---- The ramp picked again, zoomed out and moved past the finish, where the ride never
# reaches it, set on the ground there ----
click_seen 640 150 # the sky: the checkpoint let go, so a press near it picks rather than moves it
[ "$(value editor_camera_moves)" = "$ramp_camera" ] || fail "the camera moved since the ramp was last seen"
# A press picks the element under it and starts moving it: saved on the release. Tried on
# the point the ramp turns about (inside its shape), then on its placing point.
for p in 0 2; do
  selections=$(value editor_selection_logs)
  click "${ramp_points[p]}" "${ramp_points[p + 1]}"
  wait_past editor_selection_logs "$selections" "the selection logged after a press on the ramp"
  camera_at_rest
  read_selection && [ "$sel_type" = 47 ] && break
done
expect_selected 47 "the ramp picked again"
zoom 2
read_selection
shot zoomed-out
onto_ground "$(awk -v f="$finish_x" 'BEGIN { print f + 5 }')"
expect_selected 47 "the ramp moved past the finish"
awk -v l="$sel_lowest" 'BEGIN { exit !(l * l < 1e-6) }' || fail "the ramp past the finish is not on the ground: its lowest point is at $sel_lowest m"
settle 30
shot ramp-past-finish
# The closest view keeps the height the widest one rested at (7 m up, its floor), so it
# looks at the sky over the hills; the third press is back in the new level's view.
zoom 3
shot zoomed-in-on-the-sky
zoom 1
shot zoomed-back

# ---- The test ride: to the finish with accelerate held, then back to the editor ----
# The ride's own counts say how it goes: `rides_under_way` once its first key has started it
# (the throttle open from that same tick), `rides_crashed` when the rider comes off short of
# the finish, and the window's `shown` is "game_state 5, finished." once the finish screen
# stands still. A
# loaded machine may run the ride at a frame a second: each wait is on the next of those,
# never on a time the ride should take. A press the ride never took (a frame held up) is let
# go and made again; a crash before the finish is let go, the next press restarts the race
# (any new key does, once the wreck has fallen), and the ride is made again.
ride_to_finish() {
  local try rides crashes ticks resets
  rides=$(value rides_under_way)
  crashes=$(value rides_crashed)
  for try in 1 2 3 4 5 6; do
    hold_accelerate
    # A ride that took its key late is under way all the same: held again, it rides on.
    if ! wait_past rides_under_way "$rides" "the ride taking accelerate" 10 try; then
      let_go_accelerate
      continue
    fi
    # The ride is a few seconds of game time; ten minutes of it is plenty. It ends at the
    # finish screen standing still, or at a crash short of the finish: looked for every
    # fifteen ticks.
    ticks=0
    while :; do
      if rv_try wait "$(cond 'shown=game_state 5, finished.')" within 15; then
        let_go_accelerate
        return 0
      fi
      [ "$(value rides_crashed)" -gt "$crashes" ] && break
      [ "$ticks" -lt 18000 ] || fail "the test ride did not reach the finish within ten minutes of game time"
      ticks=$((ticks + 15))
    done
    echo "the test ride crashed before the finish (try $try): ridden again"
    let_go_accelerate
    settle 60
    rides=$(value rides_under_way)
    crashes=$(value rides_crashed)
    resets=$(value game_resets)
    retry_until_state "game_resets>$resets" "the crashed ride restarted" key Up
  done
  fail "the test ride never reached the finish in $try tries"
}
# A press the game missed (a frame held up on a loaded machine) is made again.
# $3 names the count the game keeps of what the press does.
pressed_until() {
  local x=$1 y=$2 count=$3 what=$4 seen try
  seen=$(value "$count")
  for try in 1 2 3; do
    click "$x" "$y"
    wait_past "$count" "$seen" "$what" 20 try && return 0
  done
  fail "no sign after three presses of: $what"
}
pressed_until $test_x $test_y level_state_saves "TEST starting the test ride"
# The ride's first key both starts it and opens the throttle, so it goes in only once the
# ride is on the window with its fade over.
wait_shown 'game_state 5' "the test ride shown"
shot test-ride
ride_to_finish
settle 30
shot finished
cams=$(value editor_camera_rests)
pressed_until $edit_x $edit_y level_state_restores "EDIT going back to the editor"
camera_at_rest "$cams"
settle 30
shot back-in-editor
channel_quit

level_file=$(ls "$data"/qd.games.mac.Rallyvane/Documents/level_save_*.dat 2>/dev/null | head -n 1)
[ -n "$level_file" ] || fail "no level file saved"
"$checker" "$level_file" "$resources" 47 1 || fail "the saved level is not the one built"
errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
echo "editing session done; screenshots in $out"
