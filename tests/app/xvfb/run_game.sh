#!/usr/bin/env bash
# Runs the real game on the virtual display this script is started on (xvfb-run), waits
# until it has started and ticks, asks it to close as the desktop does when a session ends
# (SIGTERM becomes the same quit request as closing the window), and checks that it quit
# cleanly and saved the preferences. The game's folders go to a temporary directory.
set -u
game=$1
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
log=$data/game.log

XDG_DATA_HOME=$data "$game" >"$log" 2>&1 &
pid=$!

fail() {
  echo "FAIL: $*"
  echo "---- game log (without model lines) ----"
  grep -v '^\[MODEL\]' "$log" | tail -n 80
  kill -KILL "$pid" 2>/dev/null
  exit 1
}

# count, wait_more and wait_shown.
source "$(dirname "$0")/log_waits.sh"

wait_more '\[INFO\] Start-up finished' 0 "the start-up"
# The first level loads on the first ticks; on a loaded machine that alone can take seconds,
# so the close request waits for it, and for the race on the window at rest, rather than for
# a fixed time.
wait_more '\[INFO\] loadLevel::: finished' 0 "the first level loaded"
wait_shown 'game_state 5' "the first level's race on the window"
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "exit status $rc after the close request"

grep -q '^GL_RENDERER: .*, GL_VERSION: ' "$log" || fail "no GL renderer and version line"
stencil=$(sed -n 's/.*GL surface: .*stencil \([0-9]*\),.*/\1/p' "$log")
[ -n "$stencil" ] && [ "$stencil" -ge 8 ] || fail "stencil buffer of '${stencil}' bits"
grep -q '^applicationWillTerminate' "$log" || fail "the quit path did not run"
ticks=$(sed -n 's/.*Quit after \([0-9]*\) ticks.*/\1/p' "$log")
# How many ticks fit before the close request depends on the machine's load; that it went on
# ticking past its start-up does not.
[ -n "$ticks" ] && [ "$ticks" -ge 2 ] || fail "only '${ticks}' ticks after the first level loaded"
prefs=$data/qd.games.mac.Rallyvane/Data/user_prefs.dat
[ -s "$prefs" ] || fail "no preferences saved at $prefs"
echo "game started, ran $ticks ticks, quit cleanly and saved"
grep -E '^GL_RENDERER|GL surface' "$log"
