#!/usr/bin/env bash
# Plays one whole game of the Windows build under wine, as a player of the zip would: the zip
# unpacked, pimlet.exe started from its folder (so the ranking goes to %APPDATA%\pimlet, begun
# from the first ranking in share\pimlet), on an X server of the test's own under Openbox. The
# letters are read off the keyboard window and typed, a name of kanji, half-width katakana and
# Latin letters goes into the name entry, and the ranking file must then hold 101 lines in code
# page 932 with CR LF ends, the name first. A second start then hands over to the game.
# The Windows user is 山田 and the zip is unpacked in a folder of kana and a space, so that
# every path the game takes from Windows holds letters of no Western code page.
#   wine_game.sh ZIP WINEPREFIX
source "$(dirname "$0")/lib.sh"
zip=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" USER=山田
# Wine keeps Windows file names on the Linux disk in the locale's encoding: the user's folder
# 山田 needs a UTF-8 one.
export LC_ALL=C.UTF-8
[ -f "$zip" ] || fail "no $zip: tools/build-windows.sh makes it"
here=$(dirname "$0")

start_x_server
start_window_manager openbox

folder=$(mktemp -d)
at_exit "rm -rf '$folder'"
mkdir "$folder/ゲーム フォルダ"
unzip -q "$zip" -d "$folder/ゲーム フォルダ"
game=$(echo "$folder/ゲーム フォルダ"/pimlet-*)
# A prefix of the build's own, made once; the game's data folder in it starts empty.
make_wine_prefix
data="$WINEPREFIX/drive_c/users/山田/AppData/Roaming/pimlet"
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/pimlet

(cd "$game" && exec wine pimlet.exe >"$folder/stdout.txt" 2>"$folder/stderr.txt") &
at_exit "wineserver -k"
main_window=$(find_window 60 --onlyvisible --name '^Form1$') ||
  fail "the main window did not open under wine"
[ -f "$data/pimlet.log" ] || fail "no first ranking in %APPDATA%\\pimlet: $(ls -R "$WINEPREFIX/drive_c/users")"
# Wine takes the focus when the window manager activates the window, not when the X server
# moves the focus alone, and a moment later: then a key may follow.
focus_main_under_wine() {
  xdotool windowactivate --sync "$main_window" 2>/dev/null
  sleep 0.5
}
start_play_with_keyboard focus_main_under_wine

typed=$(/usr/bin/python3 "$here/play_game.py" "$keyboard" "$main_window" 51) || fail "$typed"
[ ${#typed} -eq 51 ] || fail "typed ${#typed} letters"
find_window 5 --onlyvisible --name '^成績$' >/dev/null ||
  fail "no results window after the 51st letter"

# The first result is the best: the name entry has the keys. Its title is empty, as the
# design has it, not the program's name.
sleep 0.5
xdotool search --onlyvisible --name '^pimlet$' >/dev/null && fail "a window is titled pimlet"
# Wine types no character beyond Latin-1 from a key: the katakana come through the clipboard,
# as from a player's input method or another program.
printf '山田ﾀﾛｳ' | xclip -selection clipboard -loops 1 &
sleep 0.3
xdotool key ctrl+v
xdotool type --delay 40 "Tester"
xdotool key Return
for _ in $(seq 50); do
  grep -q 'Tester' "$data/pimlet.log" 2>/dev/null && break
  sleep 0.1
done
log=$data/pimlet.log
lines=$(wc -l <"$log")
[ "$lines" -eq 101 ] || fail "the ranking file has $lines lines"
# The history and the ranking's lock beside it, and no folder of another name.
for file in pimlet.sqlite .pimlet.log.lock; do
  [ -f "$data/$file" ] || fail "no $file in %APPDATA%\\pimlet: $(ls -A "$data")"
done
made=$(find "$WINEPREFIX/drive_c/users" -type d -name pimlet)
[ "$made" == "$data" ] || fail "the game's folders are: $made"
crlf=$(grep -c $'\r$' "$log")
[ "$crlf" -eq 101 ] || fail "only $crlf lines end CR LF"
# 山田 is 8E 52 93 63 and ﾀﾛｳ C0 DB B3 in code page 932.
first=$(head -n 1 "$log" | tr -d '\r')
name=$'\x8E\x52\x93\x63\xC0\xDB\xB3Tester'
# Byte by byte: the name is no UTF-8.
stored=$(printf '%s' "$first" | LC_ALL=C sed -nE 's/^[0-9]{4} [0-9]{2}:[0-9]{2}:0[0-9] [0-9]{3} [0-9]{2} //p')
[ "$stored" == "$name" ] || fail "first ranking line is '$(printf '%s' "$first" | od -An -tx1)'"
read_back=$(head -n 1 "$log" | iconv -f CP932 -t UTF-8 | tr -d '\r')
[[ $read_back == *" 山田ﾀﾛｳTester" ]] || fail "read back as '$read_back'"
# A second start in the same folder hands over to the running game, without a session bus,
# and ends.
(cd "$game" && timeout 20 wine pimlet.exe >"$folder/second.txt" 2>&1) ||
  fail "the second start did not end: $(cat "$folder/second.txt")"
[ -s "$folder/second.txt" ] && fail "the second start said: $(cat "$folder/second.txt")"
copies=$(xdotool search --onlyvisible --name '^Form1$' | wc -l)
[ "$copies" -eq 1 ] || fail "$copies strips after the second start"
echo "PASS: typed $typed; stored '$read_back'; a second start handed over"
