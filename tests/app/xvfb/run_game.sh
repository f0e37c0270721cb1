#!/usr/bin/env bash
# Runs the real game on the virtual display this script is started on (xvfb-run), through
# its test channel: until it has started, loaded its first level and ticked a second of the
# race, then asks it to close as the desktop does when a session ends (SIGTERM becomes the
# same quit request as closing the window), and checks that it quit cleanly and saved the
# preferences. The game's folders go to a temporary directory.
set -u
game=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
log=$data/game.log

pid=
fail() {
  echo "FAIL: $*"
  echo "---- game log (without model lines) ----"
  grep -v '^\[MODEL\]' "$log" | tail -n 80
  kill -KILL "$pid" 2>/dev/null
  exit 1
}

# The channel, count, wait_state and wait_shown.
source "$(dirname "$0")/log_waits.sh"

channel_start "$log" env XDG_DATA_HOME="$data" "$game"
wait_state loaded=1 "the start-up"
wait_state "level_loads=1" "the first level loaded"
wait_shown 'game_state 5' "the first level's race on the window"
rv run 30
# The desktop's close request arrives while the game waits for the channel: it is taken as
# soon as the game runs on.
kill -TERM "$pid"
rv_send run 100000
game_ended "the close request"

grep -q '^GL_RENDERER: .*, GL_VERSION: ' "$log" || fail "no GL renderer and version line"
stencil=$(sed -n 's/.*GL surface: .*stencil \([0-9]*\),.*/\1/p' "$log")
[ -n "$stencil" ] && [ "$stencil" -ge 8 ] || fail "stencil buffer of '${stencil}' bits"
grep -q '^applicationWillTerminate' "$log" || fail "the quit path did not run"
ticks=$(sed -n 's/.*Quit after \([0-9]*\) ticks.*/\1/p' "$log")
[ -n "$ticks" ] && [ "$ticks" -ge 30 ] || fail "only '${ticks}' ticks after the first level loaded"
prefs=$data/qd.games.mac.Rallyvane/Data/user_prefs.dat
[ -s "$prefs" ] || fail "no preferences saved at $prefs"
echo "game started, ran $ticks ticks, quit cleanly and saved"
grep -E '^GL_RENDERER|GL surface' "$log"
