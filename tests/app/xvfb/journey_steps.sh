# Steps several whole-game journeys take, for scripts that have sourced journey_kit.sh.
# Positions are the menus' rectangles on a 1280 x 800 display (H = 800, s = H / 768).

back_x=150 back_y=50 # the level list's back button, top left
exit_x=1150 exit_y=80 # exit, the top-right corner
yes_x=518 yes_y=488   # the confirmation's left button

# The game must leave by itself and save on its way out.
wait_quit() {
  wait_exit "run $run: the quit"
  grep -q '^applicationWillTerminate' "$log" || fail "run $run: the shell's quit path did not run"
  grep -q '^\[INFO\] Saving user prefs' "$log" || fail "run $run: nothing saved on the way out"
}

# The main menu's exit button, its confirmation shown, and the confirmation's YES; the game
# then leaves by itself.
leave_by_exit_button() {
  click_to $exit_x $exit_y 'game state 3,.*, alert' "the quit confirmation"
  if [ "${input:-}" = x ]; then
    xdotool mousemove $yes_x $yes_y
    xdotool mousedown 1
    rv wait mouse_click_count=1 "pointer=$yes_x,$yes_y"
    xdotool mouseup 1
  else
    rv at +1 down $yes_x $yes_y
    rv at +3 up $yes_x $yes_y
  fi
  wait_quit
}

# A fresh save starts on level 1: ridden to its finish with accelerate held, then the level
# list (the lean-back key).
ride_level1_to_level_list() {
  local finished prefs
  finished=$(value replays_saved)
  hold_accelerate
  wait_state "replays_saved>$finished replay_saved_luid=1" "level 1 finished with accelerate held"
  let_go_accelerate
  wait_shown 'game_state 5, finished' "the finish screen at rest"
  prefs=$(value prefs_saves)
  # The finish screen takes keys once it has been up a while: an early press is made again.
  for _ in 1 2 3 4; do
    key Left
    wait_past prefs_saves "$prefs" "the level list after level 1" 5 try && break
  done
  wait_past prefs_saves "$prefs" "the level list after level 1" 1
  wait_screen 'game state 4,' "the level list after level 1"
}

# ... and the level list's back button leads to the main menu.
ride_level1_to_main_menu() {
  local menus
  ride_level1_to_level_list
  menus=$(value menu_scene_loads)
  click_to $back_x $back_y 'game state 3,' "the main menu after the level list"
  wait_past menu_scene_loads "$menus" "the main menu's pictures"
  wait_shown 'game_state 3' "the main menu at rest"
}

# A drag along y = $2 from x = $1 to x = $3, held still at its end before the release, so
# that a row or a knob follows the pointer and does not fly on.
drag_along() { drag "$1" "$2" "$3" "$2" 10; }

# From a race to the level list: P pauses, the lean-back key leaves. A key lost on its way
# in (the race's first key only starts it) is pressed again, until the list shows. With an
# argument, the first pause is photographed under that name.
race_to_level_list() {
  local attempt prefs
  for attempt in 1 2 3 4; do
    # A race resumed after a restart is shown paused already: P would let it go on.
    case $(screen_now) in
      *'game state 6,'*) ;;
      *) key p ;;
    esac
    if [ "$attempt" = 1 ] && [ -n "${1:-}" ]; then
      wait_screen 'game state 6,' "the pause" 10 try
      shot "$1"
    fi
    prefs=$(value prefs_saves)
    key Left
    wait_past prefs_saves "$prefs" "the level list after the pause" 10 try && return 0
  done
  fail "P and the lean-back key never led to the level list"
}
