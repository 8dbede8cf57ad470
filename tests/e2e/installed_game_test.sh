#!/usr/bin/env bash
# Makes the .deb, unpacks it into a root of its own and starts the game from there, from an
# empty working directory: it opens its strip and keeps its ranking file in the user's data
# folder, not in the home folder. The machine's packages are never touched: apt-get only
# simulates the installation, to see that every dependency of the package can be met. Runs as
# any user.
source "$(dirname "$0")/lib.sh"
build_dir=$(dirname "$(dirname "$1")") # <build>/src/pimlet

work=$(mktemp -d)
at_exit "rm -rf '$work'"
(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  fail "cpack made no package: $(tail -n 5 "$work/cpack.log")"
deb=$(ls "$work"/out/pimlet_*.deb)

if command -v apt-get >/dev/null; then
  apt-get install -s "$deb" >"$work/apt.log" 2>&1 ||
    fail "the package's dependencies cannot be met: $(tail -n 5 "$work/apt.log")"
  grep -q '^Inst pimlet ' "$work/apt.log" || fail "apt-get would not install the package"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "the .deb did not unpack"
for f in usr/games/pimlet usr/share/pimlet/pic1.gif usr/share/pimlet/pimlet.log \
  usr/share/applications/org.pimlet.Pimlet.desktop usr/share/icons/hicolor/48x48/apps/pimlet.png \
  usr/share/man/man6/pimlet.6.gz usr/share/doc/pimlet/copyright; do
  [ -e "$root/$f" ] || fail "/$f is not in the package"
done

start_x_server
home="$work/home"
empty="$work/empty"
runtime="$work/runtime"
mkdir "$home" "$empty"
mkdir -m 700 "$runtime"
# A runtime folder as a desktop session has one: without it the sound library links its own
# runtime folder from ~/.config/pulse.
(cd "$empty" && HOME=$home XDG_DATA_HOME= XDG_RUNTIME_DIR=$runtime exec "$root/usr/games/pimlet" >/dev/null 2>&1) &
game_pid=$!
at_exit "kill $game_pid"
find_window 10 --all --onlyvisible --pid "$game_pid" --name '^Form1$' >/dev/null ||
  fail "the installed game did not open its strip"
ranking="$home/.local/share/pimlet/pimlet.log"
[ -f "$ranking" ] || fail "no ranking file in the data folder"
cmp -s "$ranking" "$root/usr/share/pimlet/pimlet.log" ||
  fail "the ranking file is not the installed first one"
[ -z "$(ls -A "$empty")" ] || fail "the game wrote into its working directory: $(ls -A "$empty")"
[ "$(ls -A "$home")" = ".local" ] || fail "the game wrote into the home folder: $(ls -A "$home")"
echo "PASS: the unpacked package's game opened and keeps its ranking in ~/.local/share/pimlet"
