#!/usr/bin/env bash
# Checks the game as a distribution takes it: configured with the preset "package" (Release,
# no tests, no benchmark) in a fresh folder, built without a warning, installed with
# `cmake --install`, made into a .deb that lintian passes with no error or warning and no
# hardening remark, its desktop entry and metainfo valid, and its contents as listed below.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package-check
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$build"
cmake --preset package -B "$build" >"$work/configure.log" || fail "configuring: $(cat "$work/configure.log")"
# Configuring without the tests looks for nothing the game does not build with.
! grep -E '^(GTest_DIR|X11_Xtst_LIB|X11_Xdamage_LIB|CLANG_FORMAT|XDOTOOL)[:=]' "$build/CMakeCache.txt" ||
  fail "configuring the game alone looked for the tests' or the benchmark's tools"
extra=$(cmake --build "$build" --target help | grep -Eo '[a-z_]*(bench|test|testkit|soak|crash_injector)[a-z_]*' || true)
[ -z "$extra" ] || fail "the game-only build has test or benchmark targets: $extra"
cmake --build "$build" -j"$(nproc)" >"$work/build.log" 2>&1 || fail "building: $(tail -n 20 "$work/build.log")"
! grep -i 'warning' "$work/build.log" || fail "the release build warns"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in games/pimlet share/doc/pimlet/copyright share/man/man6/pimlet.6.gz share/pimlet/pimlet.log; do
  [ -e "$work/prefix/$f" ] || fail "cmake --install did not install $f"
done

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  fail "cpack: $(tail -n 20 "$work/cpack.log")"
deb=$(ls "$work"/out/pimlet_*.deb)

# Every tag, with the pedantic and informational ones: errors and warnings fail, and so does
# any remark about hardening.
lintian --pedantic -I --fail-on error,warning "$deb" 2>"$work/lintian.err" | tee "$work/lintian.log" ||
  fail "lintian found errors or warnings $(grep -v 'with root privileges' "$work/lintian.err")"
! grep -q 'hardening' "$work/lintian.log" || fail "lintian finds the program not hardened"

desktop_output=$(desktop-file-validate packaging/org.pimlet.Pimlet.desktop 2>&1)
[ -z "$desktop_output" ] || fail "desktop-file-validate: $desktop_output"
appstreamcli validate --no-net packaging/org.pimlet.Pimlet.metainfo.xml >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli: $(cat "$work/appstream.log")"

# The contents: the program in /usr/games, its data, the documents and the desktop files,
# and nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/contents"
{
  echo ./usr/games/pimlet
  for size in 16 24 32 48 64 128 256; do echo "./usr/share/icons/hicolor/${size}x${size}/apps/pimlet.png"; done
  echo ./usr/share/icons/hicolor/scalable/apps/pimlet.svg
  echo ./usr/share/applications/org.pimlet.Pimlet.desktop
  echo ./usr/share/dbus-1/services/org.pimlet.Pimlet.service
  echo ./usr/share/metainfo/org.pimlet.Pimlet.metainfo.xml
  echo ./usr/share/doc/pimlet/changelog.gz
  echo ./usr/share/doc/pimlet/copyright
  echo ./usr/share/man/man6/pimlet.6.gz
  for picture in assets/pic*.gif; do echo "./usr/share/pimlet/${picture#assets/}"; done
  echo ./usr/share/pimlet/pimlet.log
} | sort >"$work/expected"
diff -u "$work/expected" "$work/contents" || fail "the package's contents differ from the list"

# The session bus starts the installed program for a launcher while no game runs.
service=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/dbus-1/services/org.pimlet.Pimlet.service)
grep -qx 'Name=org.pimlet.Pimlet' <<<"$service" && grep -qx 'Exec=/usr/games/pimlet' <<<"$service" ||
  fail "the D-Bus service file does not start /usr/games/pimlet as org.pimlet.Pimlet: $service"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] || fail "Section is $(field Section)"
case "$(field Maintainer)" in *@pimlet.org\>) ;; *) fail "Maintainer is $(field Maintainer)" ;; esac
for dependency in libqt6widgets6 qt6-qpa-plugins fonts-ipafont-gothic; do
  field Depends | grep -q "$dependency" || fail "Depends lacks $dependency: $(field Depends)"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/pimlet/copyright | cmp -s - packaging/copyright ||
  fail "the installed copyright file is not packaging/copyright"
echo "PASS: $(basename "$deb"): lintian clean, $(wc -l <"$work/contents") files as listed, Depends: $(field Depends)"
