#!/usr/bin/env bash
# The source archive beside the Windows zip and installer: Debian's source packages of Qt's
# base and SQLite exactly as Debian ships them (every file a .dsc names, with its SHA-256),
# the options Qt was configured with (those of the build's own stamp), the game's source with
# the build script, and a README that the zip's licences\SOURCES.txt repeats.
#   check_sources.sh SOURCES.TAR ZIP QT_STAMP
set -euo pipefail
tar=$1 zip=$2 stamp=$3
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xf "$tar" -C "$work"
top=$(echo "$work"/*-sources)
[ -d "$top" ] || fail "no folder *-sources in $tar"
for package in qt6-base sqlite3; do
  dsc=$(echo "$top/debian/${package}"_*.dsc)
  [ -f "$dsc" ] || fail "no .dsc of $package"
  # Each file of the source package, by the checksums its .dsc gives.
  listed=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/{s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p}' "$dsc")
  [ "$(echo "$listed" | wc -l)" -ge 2 ] || fail "$dsc lists no tarballs"
  (cd "$top/debian" && echo "$listed" | sha256sum --quiet -c -) || fail "$package's files differ from its .dsc"
  grep -q "$(basename "$dsc" .dsc)" "$top/README.txt" || fail "the README does not name $(basename "$dsc")"
done
ls "$top"/debian/qt6-base_*.debian.tar.xz >/dev/null || fail "no Debian patches of Qt"
read -ra options <"$stamp"
for option in "${options[@]}"; do
  grep -qxF -- "$option" "$top/qt-configure-options.txt" || fail "Qt's option $option is not listed"
done
game=$(tar -tzf "$(echo "$top"/pimlet-*.tar.gz)")
for file in tools/build-windows.sh cmake/mingw-w64-x86_64.cmake CMakeLists.txt src/app/main.cpp; do
  grep -qx "pimlet-[0-9.]*/$file" <<<"$game" || fail "the game's source has no $file"
done
# The zip says where the sources are and how to rebuild, in the archive's own words.
unzip -p "$zip" '*/licences/SOURCES.txt' >"$work/SOURCES.txt"
cmp -s "$work/SOURCES.txt" "$top/README.txt" || fail "licences\\SOURCES.txt is not the archive's README"
grep -q "$(basename "$tar")" "$work/SOURCES.txt" || fail "licences\\SOURCES.txt does not name $(basename "$tar")"
readme=$(unzip -p "$zip" '*/README.txt')
grep -q "$(basename "$tar")" <<<"$readme" || fail "README.txt does not name the sources"
echo "PASS: $(basename "$tar"): Debian's sources of Qt and SQLite, Qt's options, the game and its build script"
