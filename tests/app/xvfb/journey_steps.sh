# Steps several whole-game journeys take, for scripts that have sourced journey_kit.sh.
# Positions are the menus' rectangles on a 1280 x 800 display (H = 800, s = H / 768).

back_x=150 back_y=50 # the level list's back button, top left
exit_x=1150 exit_y=80 # exit, the top-right corner
yes_x=518 yes_y=488   # the confirmation's left button

# A key held for a while, as a player presses it (auto-repeat is off on the display). The
# game queues every press it is sent, so the hold need not outlast a frame.
key() {
  xdotool keydown "$1"
  sleep 0.5
  xdotool keyup "$1"
  sleep 0.4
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

# The main menu's exit button, its confirmation shown, and the confirmation's YES: pressed
# again while the confirmation is still up (a frame longer than the press swallows it).
leave_by_exit_button() {
  click_to $exit_x $exit_y 'game state 3,.*, alert' "the quit confirmation"
  local _ i
  for _ in 1 2 3 4; do
    click $yes_x $yes_y
    for i in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break 2
      sleep 0.2
    done
    case $(screen_now) in *', alert.') ;; *) break ;; esac
  done
  wait_quit
}

# A fresh save starts on level 1: ridden to its finish with accelerate held, then the level
# list (the lean-back key) and its back button lead to the main menu.
ride_level1_to_main_menu() {
  local finished prefs menus lists
  finished=$(count 'level_replay_1.dat')
  xdotool keydown Up
  wait_more 'level_replay_1.dat' "$finished" "level 1 finished with accelerate held"
  xdotool keyup Up
  sleep 1
  lists=$(screens 'game state 4,')
  prefs=$(count 'Saving user prefs\.')
  # The finish screen takes keys once it has been up a while: an early press is made again.
  for _ in 1 2 3 4; do
    key Left
    wait_more 'Saving user prefs\.' "$prefs" "the level list after level 1" 20 try && break
  done
  wait_more 'Saving user prefs\.' "$prefs" "the level list after level 1" 1
  wait_screen 'game state 4,' "$lists" "the level list after level 1"
  menus=$(count 'Loading main menu atlas')
  click_to $back_x $back_y 'game state 3,' "the main menu after the level list"
  wait_more 'Loading main menu atlas' "$menus" "the main menu's pictures"
  sleep 1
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
  local attempt prefs pauses
  for attempt in 1 2 3 4; do
    pauses=$(screens 'game state 6,')
    # A race resumed after a restart is shown paused already: P would let it go on.
    case $(screen_now) in
      *'game state 6,'*) pauses=$((pauses - 1)) ;;
      *) key p ;;
    esac
    if [ "$attempt" = 1 ] && [ -n "${1:-}" ]; then
      wait_screen 'game state 6,' "$pauses" "the pause" 30 try
      shot "$1"
    fi
    prefs=$(count 'Saving user prefs\.')
    key Left
    wait_more 'Saving user prefs\.' "$prefs" "the level list after the pause" 30 try && return 0
  done
  fail "P and the lean-back key never led to the level list"
}
