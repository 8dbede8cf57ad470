#!/usr/bin/env bash
# Installs the .deb, starts the installed game from an empty working directory, and sees it
# open its strip and keep its ranking file in the user's data folder, not in the home folder.
source "$(dirname "$0")/lib.sh"
build_dir=$(dirname "$(dirname "$1")") # <build>/src/pimlet

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "SKIP: installing a .deb needs root and apt-get"
  exit 77
fi

(cd "$build_dir" && cpack -G DEB >/dev/null) || fail "cpack made no package"
deb=$(ls "$build_dir"/pimlet_*.deb | head -n 1)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null || fail "the .deb did not install"

home=$(mktemp -d)
empty=$(mktemp -d)
cleanup() {
  kill "${game_pid:-}" 2>/dev/null || true
  dpkg -r pimlet >/dev/null 2>&1 || true
  rm -rf "$home" "$empty"
}
at_exit cleanup
start_x_server
[ -x /usr/bin/pimlet ] || fail "/usr/bin/pimlet is not installed"
for f in /usr/share/pimlet/pic1.gif /usr/share/pimlet/pimlet.log \
  /usr/share/applications/org.pimlet.Pimlet.desktop /usr/share/icons/hicolor/48x48/apps/pimlet.png; do
  [ -f "$f" ] || fail "$f is not installed"
done

(cd "$empty" && HOME=$home XDG_DATA_HOME= exec /usr/bin/pimlet >/dev/null 2>&1) &
game_pid=$!
main_window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1) ||
  fail "the installed game did not open its strip"
[ -f "$home/.local/share/pimlet/pimlet.log" ] || fail "no ranking file in the data folder"
[ "$(wc -l <"$home/.local/share/pimlet/pimlet.log")" -eq 101 ] || fail "the ranking file has not 101 lines"
[ -z "$(ls -A "$empty")" ] || fail "the game wrote into its working directory: $(ls -A "$empty")"
[ "$(ls -A "$home")" = ".local" ] || fail "the game wrote into the home folder: $(ls -A "$home")"
echo "PASS: the installed game opened and keeps its ranking in ~/.local/share/pimlet"
