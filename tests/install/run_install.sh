#!/usr/bin/env bash
# The game as a packager installs it: `cmake --install` of this build into a staging root
# (DESTDIR) under the prefix /usr, the layout checked where the FHS and the freedesktop
# conventions put things, the menu entry and the AppStream file validated with the
# desktop's own tools, and the installed game started from an unrelated folder, through
# the "rallyvane" on its PATH, on a fresh home, until it shows its main menu (a screenshot
# of each step goes to the output folder). Run on a 1280 x 800 virtual display with
# auto-repeat off (xvfb-run -s "-screen 0 1280x800x24 -r").
# With "deb" as a third argument the same tree comes from the build's Debian packages
# instead (cpack), installed by dpkg into the staging root: lintian reports no error, the
# level server's service file passes systemd's own check, and both packages remove to the
# last file (run_package.sh).
# Arguments: the build folder, the output folder[, deb].
set -u
build=$1
out=$2
mode=${3:-cmake}
shots=install-$mode
game=rallyvane
source "$(dirname "$0")/../app/xvfb/journey_kit.sh"
source "$(dirname "$0")/../app/xvfb/journey_steps.sh"

root=$data/root
usr=$root/usr
id=org.rallyvane.rallyvane
if [ "$mode" = deb ]; then
  source "$(dirname "$0")/run_package.sh"
else
  DESTDIR=$root cmake --install "$build" --prefix /usr >"$data/install.log" 2>&1 ||
    { tail -n 20 "$data/install.log"; fail "cmake --install failed"; }
fi

# Where everything went.
[ -x "$usr/libexec/rallyvane/rallyvane" ] || fail "no program in libexec/rallyvane"
[ -L "$usr/bin/rallyvane" ] || fail "bin/rallyvane is not a link"
[ "$(readlink "$usr/bin/rallyvane")" = ../libexec/rallyvane/rallyvane ] ||
  fail "bin/rallyvane points at $(readlink "$usr/bin/rallyvane"), not relatively at the program"
[ -L "$usr/libexec/rallyvane/Resources" ] || fail "no link to the resources beside the program"
[ -d "$usr/share/rallyvane/Resources/myResources/Levels" ] || fail "no levels in share/rallyvane/Resources"
[ -f "$usr/libexec/rallyvane/Resources/myResources/Levels/easy_01.dat" ] ||
  fail "the resources are not reached through the program's folder"
[ -x "$usr/bin/rallyvane-levelserver" ] || fail "no level server in bin"
desktop=$usr/share/applications/$id.desktop
metainfo=$usr/share/metainfo/$id.metainfo.xml
[ -f "$desktop" ] || fail "no menu entry in share/applications"
[ -f "$metainfo" ] || fail "no AppStream file in share/metainfo"
for size in 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$icon" ] || fail "no ${size} pixel icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size} pixel icon is $(identify -format '%wx%h' "$icon")"
done
# What the menu entry names is there: the command on the PATH and the icon in the theme.
[ "$(sed -n 's/^Exec=//p' "$desktop")" = rallyvane ] || fail "the menu entry does not start 'rallyvane'"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || fail "the menu entry names another icon"
# Nothing outside the prefix.
strays=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr ! -path "$root/var")
[ -z "$strays" ] || fail "installed outside the prefix: $strays"

# The desktop's own checks, every warning counted.
desktop-file-validate "$desktop" >"$data/desktop.log" 2>&1 || { cat "$data/desktop.log"; fail "desktop-file-validate"; }
[ ! -s "$data/desktop.log" ] || { cat "$data/desktop.log"; fail "desktop-file-validate has remarks"; }
appstreamcli validate --no-net --pedantic "$metainfo" >"$data/appstream.log" 2>&1 ||
  { cat "$data/appstream.log"; fail "appstreamcli validate"; }
grep -q '^[EWIP]:' "$data/appstream.log" && { cat "$data/appstream.log"; fail "appstreamcli validate has remarks"; }
appstreamcli validate-tree --no-net "$usr/.." >"$data/appstream-tree.log" 2>&1 ||
  { cat "$data/appstream-tree.log"; fail "appstreamcli validate-tree"; }

# The installed game, from a folder that has nothing of the game in it, on its PATH.
elsewhere=$data/elsewhere
mkdir -p "$elsewhere"
cd "$elsewhere" || fail "no folder to start from"
export PATH=$usr/bin:$PATH
[ "$(command -v rallyvane)" = "$usr/bin/rallyvane" ] || fail "the PATH does not find the installed game"
start_game
grep -q '^\[ERROR\]' "$log" && fail "error lines at start-up"
wait_state "level_loads>=1" "a fresh save loading level 1"
wait_shown 'game_state 5' "level 1's race on the window"
shot level1
ride_level1_to_main_menu
shot main-menu
leave_by_exit_button
[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into the folder it was started from: $(ls -A "$elsewhere")"
errors=$(grep -h '\[ERROR\]' "$data"/game*.log)
[ -z "$errors" ] || fail "error lines in the game's log: $errors"
[ "$mode" = deb ] && remove_packages
echo "installed under $usr, validated, and started from $elsewhere to its main menu; screenshots in $out"
