#!/usr/bin/env bash
# Typing as fast as X can carry it (xdotool with no delay between keys: a fast typist, a
# keyboard's rollover, a key held down to repeat), through SDL into the text fields: every
# key typed is the key typed, in order, with the case and the layout it was typed with.
#
#   a fresh save -> a new level in the editor -> the game started again in its level menu
#   -> a name typed in one burst -> ten letters in one burst -> ten Backspaces in one burst
#   -> shortcuts (Alt+b, Super+d, Ctrl+c; on the US keyboard the right Alt, which is Alt
#   there) and a letter after them in one burst: only the letter is typed -> QUIT, DOWNLOAD:
#   a code typed in one burst (on the German keyboard then AltGr+Q, whose "@" reaches the
#   field and is refused as no code's), then two Backspaces, two letters and shortcuts in
#   another.
#
# With the layout "us" the keys are named as xdotool types them ("Dune Run", "AB4V"). With
# "de" the display's keyboard is German before the game starts, and the keys are pressed by
# where they are on the keyboard (X key codes): the key a US keyboard has Y on types "z",
# the one with Z types "y", and Shift with the key right of 0 types "?". Each field must
# hold exactly what the keys typed. Run on a 1280 x 800 virtual display that keeps its
# keyboard map between clients, with auto-repeat off as for the menu journey (xvfb-run -s
# "-screen 0 1280x800x24 -r -noreset"); the positions are the user levels journey's.
# Arguments: the game, the output folder, the layout ("us" or "de").
set -u
game=$1
out=$2
layout=${3:-us}
shots=typing-$layout
input=x
source "$(dirname "$0")/journey_kit.sh"

name_x=640 name_y=125         # the level menu's name field
quit_x=400 buttons_y=650      # the level menu's QUIT
download_x=512 download_y=392 # the menu card's DOWNLOAD, once the row has settled

# Waits until the field `$1` holds exactly `$2`, for at most 20 seconds of game time: the
# keys have all reached the X server when xdotool returns, and the game reads them within a
# frame or two. A field left with anything else fails, naming what it holds.
field_is() {
  local want=$2
  [ -z "$want" ] && want='%00'
  wait_state "$(cond "$1=$want")" "$1 holding exactly '$2'" 20 try && return 0
  fail "$1 holds '$(value "$1")' where '$2' was typed"
}

# One burst of keys, none waiting for another: xdotool's key names, or X key codes.
burst() { xdotool key --delay 0 "$@"; }
# The same key N times in one burst.
burst_of() {
  local keys=() i
  for ((i = 0; i < $2; i++)); do keys+=("$1"); done
  burst "${keys[@]}"
}

if [ "$layout" = de ]; then
  setxkbmap -layout de || fail "no German keyboard map"
  # The key a US keyboard has Y on (<AD06>) types z.
  xkbcomp -w 0 "$DISPLAY" - 2>/dev/null | grep -A2 'key <AD06>' | grep -q 'symbols\[Group1\]= \[ *z,' ||
    fail "the display's keyboard is not German"
fi

# ---- A fresh save: a new level; the game started again opens its level menu ----
start_game
open_new_level
channel_quit
start_game
grep -q 'Start-up finished: .* game_state 10\.' "$log" || fail "the game started again is not in the level menu"
wait_shown 'game_state 10' "the level menu on the window"
click $name_x $name_y

# ---- The name: cleared, typed, ten letters more and ten Backspaces, each in one burst ----
# A new level's name starts empty; one that has a name is cleared in one burst.
name=$(value levelName)
if [ -n "$name" ]; then
  burst_of BackSpace "${#name}"
  field_is levelName ""
fi
if [ "$layout" = de ]; then
  # Shift+Y, U, G, space, Y, Z, Shift+(the key right of 0), by their places: "Zug zy?".
  burst shift+29 30 42 65 29 52 shift+20
  typed="Zug zy?"
else
  xdotool type --delay 0 "Dune Run"
  typed="Dune Run"
fi
field_is levelName "$typed"
xdotool type --delay 0 XXXXXXXXXX
field_is levelName "${typed}XXXXXXXXXX"
burst_of BackSpace 10
field_is levelName "$typed"

# Shortcuts type nothing, though X makes text of them; the letter after them is typed. On
# a US keyboard the right Alt (X key code 108) is Alt; on the German one it is AltGr.
shortcuts=(alt+b super+d ctrl+c)
[ "$layout" = us ] && shortcuts+=(108+56)
burst "${shortcuts[@]}" x
field_is levelName "${typed}x"
burst BackSpace
field_is levelName "$typed"
settle 10
shot named

# ---- The code field: a code in one burst, then Backspaces and letters in another ----
retry_until_shown 'game_state 12' "the user levels" click $quit_x $buttons_y
settle 180
retry_until_state le_download_menu_on=1 "DOWNLOAD opening the code panel" click $download_x $download_y
if [ "$layout" = de ]; then
  # Y, Z, 4, Shift+V by their places: "yz4V".
  burst 52 29 13 shift+55
  code=yz4V
else
  xdotool type --delay 0 AB4V
  code=AB4V
fi
field_is levelCodeDownload "$code"
if [ "$layout" = de ]; then
  # AltGr+Q types "@": it reaches the field, which is full and takes no sign, and says so.
  burst 108+24
  wait_state "$(cond level_code_refusal=2)" "the code field refusing the @ of AltGr+Q" 20 try ||
    fail "AltGr+Q typed nothing (refusal '$(value level_code_refusal)')"
  field_is levelCodeDownload "$code"
fi
# Shortcuts between the letters: the field, two short of a whole code, takes only c and d.
burst BackSpace BackSpace alt+b c super+e ctrl+f d
field_is levelCodeDownload "${code:0:2}cd"
settle 10
shot code-typed
channel_quit
grep -q '^\[ERROR\]' "$log" && fail "an error line in the game's log"
echo "PASS: every key typed in bursts reached the fields as typed ($layout keyboard)"
