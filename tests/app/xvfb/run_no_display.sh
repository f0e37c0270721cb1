#!/usr/bin/env bash
# The game started where there is no display (over ssh without X forwarding, from a service):
# it says so on its standard error, which is its log, and ends with status 1, rather than
# running unseen on one of SDL's drivers that draw into memory. Likewise where DISPLAY names
# a display nobody answers on. And `scripts/play` says so before it sets anything up or
# builds anything.
# Arguments: the game, the source tree.
set -u
game=$1
tree=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

fail() {
  echo "FAIL: $*"
  echo "---- standard error ----"
  tail -n 20 "$data/err"
  exit 1
}

# Runs the command (its output in $data/out and $data/err); it must end with status 1 within
# a generous bound and say "$2" on its standard error. $1 says what is tried.
expect_refusal() {
  local what=$1 said=$2 rc
  shift 2
  timeout 300 "$@" >"$data/out" 2>"$data/err"
  rc=$?
  [ "$rc" -eq 1 ] || fail "$what: exit status $rc, not 1"
  grep -q "$said" "$data/err" || fail "$what: nothing on standard error says '$said'"
}

no_desktop=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME="$data/home" XDG_RUNTIME_DIR="$data")
expect_refusal "no DISPLAY and no WAYLAND_DISPLAY" '^\[ERROR\] No display: ' "${no_desktop[@]}" "$game"

# A display number no server has taken.
n=4000
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
expect_refusal "DISPLAY=:$n with no server there" '^\[ERROR\] No display: .*"offscreen"' \
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$n" XDG_DATA_HOME="$data/home" XDG_RUNTIME_DIR="$data" "$game"

# The player's way in: nothing set up or built first.
expect_refusal "scripts/play without a display" '^play: no display' "${no_desktop[@]}" BUILD_DIR="$data/build" \
  bash "$tree/scripts/play"
[ ! -e "$data/build" ] || fail "scripts/play began a build without a display to show the game on"
echo "PASS: no display, no game: said so and ended with status 1"
