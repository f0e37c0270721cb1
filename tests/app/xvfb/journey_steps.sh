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
  local finished prefs
  finished=$(count 'level_replay_1.dat')
  xdotool keydown Up
  wait_more 'level_replay_1.dat' "$finished" "level 1 finished with accelerate held"
  xdotool keyup Up
  sleep 3
  prefs=$(count 'Saving user prefs\.')
  key Left
  wait_more 'Saving user prefs\.' "$prefs" "the level list after level 1"
  sleep 2
  click $back_x $back_y
  sleep 2
}
