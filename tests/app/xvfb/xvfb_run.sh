#!/usr/bin/env bash
# Runs a command on a virtual display of its own, taking xvfb-run's arguments (-a, and the
# server's own after -s). xvfb-run -a picks the display by looking for lock files, so two
# tests starting at once can pick the same number and one of them fails; with -displayfd
# the server itself takes the first free number and tells us which, once it is ready.
# The whole-game tests therefore run side by side.
set -uo pipefail
server_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -a) shift ;;
    -s) read -ra server_args <<<"$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: xvfb_run.sh [-a] [-s 'server args'] command..." >&2; exit 2; }

dir=$(mktemp -d)
xvfb=
stop() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT

# The server writes its display's number once it is ready; a server that fails closes the
# pipe, and the read ends there. Generous: a loaded machine can take a while to start it.
mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp "${server_args[@]}" 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
display=
read -r -t 120 display <"$dir/display"
if [ -z "$display" ]; then
  echo "xvfb_run.sh: the virtual display did not start" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
DISPLAY=:$display "$@"
