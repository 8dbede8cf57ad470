#!/usr/bin/env bash
# Installs the Windows installer under wine's msiexec as a player without administrator
# rights would, and uninstalls it: the program in %LOCALAPPDATA%\Programs\Pimlet, the same
# files as the zip's, a Start menu entry and an entry among the installed programs; after the
# uninstall none of them is left, and the ranking and the history in %APPDATA%\pimlet are
# as they were.
#   wine_msi.sh MSI ZIP WINEPREFIX
source "$(dirname "$0")/lib.sh"
msi=$1 zip=$2
export WINEPREFIX=$3 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" USER=山田
[ -f "$msi" ] || fail "no $msi: tools/build-windows.sh makes it"
make_wine_prefix
at_exit "wineserver -k"
user="$WINEPREFIX/drive_c/users/山田"
program="$user/AppData/Local/Programs/Pimlet"
shortcut="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pimlet.lnk"
data="$user/AppData/Roaming/pimlet"
listed() { wine uninstaller --list 2>/dev/null | grep -c '|||Pimlet' || true; }
# What an earlier run may have left.
wine msiexec /x "$(winepath -w "$msi")" /qn >/dev/null 2>&1 || true
rm -rf "$data"
mkdir -p "$data"
printf '0123 00:12:03 005 24 abc\r\n' >"$data/pimlet.log"
printf 'SQLite format 3\0' >"$data/pimlet.sqlite"
before=$(cd "$data" && md5sum pimlet.log pimlet.sqlite)

wine msiexec /i "$(winepath -w "$msi")" /qn || fail "msiexec /i failed ($?)"
[ -f "$program/pimlet.exe" ] || fail "no pimlet.exe in %LOCALAPPDATA%\\Programs\\Pimlet"
# The same files as the zip.
folder=$(mktemp -d)
at_exit "rm -rf '$folder'"
unzip -q "$zip" -d "$folder"
differ=$(diff -r "$folder"/pimlet-* "$program" 2>&1) || fail "installed files differ from the zip's: $differ"
[ -f "$shortcut" ] || fail "no Start menu entry"
[ "$(listed)" -eq 1 ] || fail "Pimlet is not among the installed programs"

wine msiexec /x "$(winepath -w "$msi")" /qn || fail "msiexec /x failed ($?)"
[ -e "$program" ] && fail "the uninstall left $(find "$program")"
[ -e "$shortcut" ] && fail "the uninstall left the Start menu entry"
[ "$(listed)" -eq 0 ] || fail "Pimlet is still among the installed programs"
after=$(cd "$data" && md5sum pimlet.log pimlet.sqlite) || fail "the uninstall took the player's files"
[ "$before" == "$after" ] || fail "the uninstall changed the player's files"
echo "PASS: installed without administrator rights, uninstalled, the player's files kept"
