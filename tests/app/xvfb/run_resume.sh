#!/usr/bin/env bash
# Quit in the middle of a race, start the real game again, and the race goes on where it
# was. The resume driver (the game's shell with a test hook) starts a race, rides it to a
# pose of its own and quits as closing the window does; it writes the line the game logs
# when it resumes that race. Then the real game is started twice on the same folders: each
# time it must resume the paused race at that pose, and each quit must keep it again. A third
# start finds its save unwritable at the quit (a folder where the file goes): the game says
# so in its alert box over the paused race and stays, and a second quit leaves.
# Run on a virtual display (xvfb-run); arguments: the resume driver, the game.
set -u
driver=$1
game=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
expected=$data/expected.txt

fail() {
  echo "FAIL: $*"
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
  for f in "$data"/*.log; do
    [ -f "$f" ] || continue
    echo "---- $(basename "$f") (without model lines) ----"
    grep -v '^\[MODEL\]' "$f" | tail -n 60
  done
  exit 1
}

XDG_DATA_HOME=$data "$driver" "$expected" >"$data/driver.log" 2>&1 || fail "the driver could not quit mid-race"
grep -q '^\[INFO\] Resumed level' "$expected" || fail "the driver wrote no expected resume line"
want=$(cat "$expected")

# The channel, count, wait_state and wait_shown, on the game's log and process below.
pid=
log=
source "$(dirname "$0")/log_waits.sh"

for run in 1 2; do
  log=$data/game$run.log
  channel_start "$log" env XDG_DATA_HOME="$data" "$game"
  wait_state loaded=1 "run $run: the start-up"
  # The paused race on the window, and a second of it ticked on before the quit.
  wait_shown 'game_state 6' "run $run: the paused race on the window"
  rv run 30
  channel_quit
  grep -qF "$want" "$log" || fail "run $run: the race was not resumed as '$want'"
  grep -q 'Start-up finished: .* game_state 6\.' "$log" || fail "run $run: start-up did not end in the paused race"
  grep -q '^\[INFO\] Saving game state\.' "$log" || fail "run $run: the quit did not keep the race"
  echo "run $run: $want"
done

log=$data/game3.log
channel_start "$log" env XDG_DATA_HOME="$data" "$game"
wait_state loaded=1 "run 3: the start-up"
wait_shown 'game_state 6' "run 3: the paused race on the window"
defaults=$data/qd.games.mac.Rallyvane/defaults.plist
[ -f "$defaults" ] || fail "run 3: no user defaults at $defaults"
rm -f "$defaults" && mkdir -p "$defaults/in-the-way"
# Ctrl+Q through X, as a player quits; the pointer over the window, which takes the keys.
xdotool mousemove 640 400
xdotool key ctrl+q
wait_shown 'game_state 6, alert Game Not Saved' "run 3: the failed save told over the paused race"
grep -q '^\[ERROR\] The game state could not be written' "$log" || fail "run 3: the failed write was not logged"
xdotool key ctrl+q
wait_exit "run 3: the second quit"
# The quit path is told the game was not kept, and the log says so (not that it was saved).
grep -q '^\[ERROR\] The game quits without being kept' "$log" || fail "run 3: the quit did not say the game was not kept"
echo "run 3: a save that could not be written was told, and the second quit left"
echo "the race went on where it was left, across two restarts of the game"
