# The staging step of run_install.sh for "deb" (sourced by it, with its `build`, `root`,
# `data` and `fail`): the build's two Debian packages made by cpack, checked by lintian and
# by what they declare, and installed by dpkg into the staging root, which gets a dpkg
# database of its own. `remove_packages` purges them again at the end.
packages=$data/packages
(cd "$build" && cpack -G DEB -B "$packages") >"$data/cpack.log" 2>&1 ||
  { tail -n 20 "$data/cpack.log"; fail "cpack -G DEB failed"; }
game_deb=$(ls "$packages"/rallyvane_*.deb 2>/dev/null)
server_deb=$(ls "$packages"/rallyvane-levelserver_*.deb 2>/dev/null)
[ -f "$game_deb" ] || fail "no game package: $(ls "$packages")"
[ -f "$server_deb" ] || fail "no level server package: $(ls "$packages")"
for deb in "$game_deb" "$server_deb"; do
  lintian --tag-display-limit 0 "$deb" >"$data/lintian.log" 2>&1
  grep -q '^E:' "$data/lintian.log" && { cat "$data/lintian.log"; fail "lintian finds errors in $(basename "$deb")"; }
done
# The dependencies come from the programs' libraries: the game's name SDL and OpenAL, the
# server's no window system at all.
game_depends=$(dpkg-deb -f "$game_deb" Depends)
server_depends=$(dpkg-deb -f "$server_deb" Depends)
for lib in libsdl2 libopenal libbox2d; do
  grep -q "$lib" <<<"$game_depends" || fail "the game package does not depend on $lib: $game_depends"
done
grep -q libpq <<<"$server_depends" || fail "the server package does not depend on libpq: $server_depends"
grep -qiE 'libsdl|libgl|libegl|libx11|libopenal' <<<"$server_depends" &&
  fail "the server package depends on a window system or sound: $server_depends"

mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The staging root has none of the libraries the packages depend on: dpkg is told to
# install them anyway; the game runs on this machine's libraries.
dpkg --root="$root" --force-depends --force-not-root -i "$game_deb" "$server_deb" >"$data/dpkg.log" 2>&1 ||
  { cat "$data/dpkg.log"; fail "dpkg -i failed"; }
# The server operators install holds no test seam, and no build of the server with seams is
# packaged.
grep -q RV_LEVELSERVER_STALL_SWEEP "$root/usr/bin/rallyvane-levelserver" &&
  fail "the packaged level server holds the tests' sweep-stall seam"
seams=$(find "$root" -name 'rallyvane-levelserver-seams*')
[ -z "$seams" ] || fail "a build of the server with the tests' seams is packaged: $seams"
unit=$root/usr/lib/systemd/system/rallyvane-levelserver.service
[ -f "$unit" ] || unit=$root/lib/systemd/system/rallyvane-levelserver.service
[ -f "$unit" ] || fail "no service file for the level server"
# systemd checks the unit as this machine's systemd would load it (its targets are the
# machine's); the program it starts is the one the package put in the staging root.
units=$data/units
mkdir -p "$units"
sed "s|/usr/bin/rallyvane-levelserver|$root/usr/bin/rallyvane-levelserver|" "$unit" >"$units/$(basename "$unit")"
systemd-analyze verify --man=no "$units/$(basename "$unit")" >"$data/systemd.log" 2>&1 ||
  { cat "$data/systemd.log"; fail "systemd-analyze verify rejects the service file"; }

remove_packages() {
  dpkg --root="$root" --force-not-root --purge rallyvane rallyvane-levelserver >"$data/dpkg-purge.log" 2>&1 ||
    { cat "$data/dpkg-purge.log"; fail "dpkg --purge failed"; }
  left=$(find "$root" -mindepth 1 ! -path "$root/var/lib/dpkg*" ! -type d)
  [ -z "$left" ] || fail "left behind after the packages were purged: $left"
}
