# Steps several whole-game journeys take, for scripts that have sourced journey_kit.sh.
# Positions are the menus' rectangles on a 1280 x 800 display (H = 800, s = H / 768).

back_x=150 back_y=50 # the level list's back button, top left
exit_x=1150 exit_y=80 # exit, the top-right corner
yes_x=518 yes_y=488   # the confirmation's left button

# A key held for a while, as a player presses it (auto-repeat is off on the display).
key() {
  xdotool keydown "$1"
  sleep 1.2
  xdotool keyup "$1"
  sleep 1
}

# The game must leave by itself and save on its way out.
wait_quit() {
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "run $run: the game did not end"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" -eq 0 ] || fail "run $run: exit status $rc on the way out"
  grep -q '^applicationWillTerminate' "$log" || fail "run $run: the shell's quit path did not run"
  grep -q '^\[INFO\] Saving user prefs' "$log" || fail "run $run: nothing saved on the way out"
}

# The main menu's exit button and its confirmation's YES.
leave_by_exit_button() {
  click $exit_x $exit_y
  click $yes_x $yes_y
  wait_quit
}

# A fresh save starts on level 1: ridden to its finish with accelerate held, then the level
# list (the lean-back key) and its back button lead to the main menu.
ride_level1_to_main_menu() {
  local finished prefs menus
  finished=$(count 'level_replay_1.dat')
  xdotool keydown Up
  wait_more 'level_replay_1.dat' "$finished" "level 1 finished with accelerate held"
  xdotool keyup Up
  sleep 3
  prefs=$(count 'Saving user prefs\.')
  key Left
  wait_more 'Saving user prefs\.' "$prefs" "the level list after level 1"
  sleep 2
  menus=$(count 'Loading main menu atlas')
  click $back_x $back_y
  wait_more 'Loading main menu atlas' "$menus" "the main menu after the level list"
  sleep 2
}

# A drag along y = $2 from x = $1 to x = $3, held still at its end before the release, so
# that a row or a knob follows the pointer and does not fly on.
drag() {
  local x=$1 y=$2 to=$3 i
  xdotool mousemove "$x" "$y"
  sleep 0.5
  xdotool mousedown 1
  sleep 0.8
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((x + (to - x) * i / 10)) "$y"
    sleep 0.15
  done
  sleep 1.5
  xdotool mouseup 1
  sleep 1
}

# From a race to the level list: P pauses, the lean-back key leaves. A key lost on its way
# in (the race's first key only starts it) is pressed again, until the list shows. With an
# argument, the first pause is photographed under that name.
race_to_level_list() {
  local attempt prefs
  for attempt in 1 2 3 4; do
    key p
    sleep 1
    [ "$attempt" = 1 ] && [ -n "${1:-}" ] && shot "$1"
    prefs=$(count 'Saving user prefs\.')
    key Left
    wait_more 'Saving user prefs\.' "$prefs" "the level list after the pause" 30 try && return 0
  done
  fail "P and the lean-back key never led to the level list"
}
