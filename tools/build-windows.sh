#!/usr/bin/env bash
# Builds Pimlet for 64-bit Windows on Debian 12 and packs it as
# build/windows/pimlet-<version>-windows-x86_64.zip and, the same files in an installer,
# build/windows/pimlet-<version>-windows-x86_64.msi.
#
# Everything comes from Debian's archive: the mingw-w64 compilers, wine (for the tests), and
# the sources of Qt's base (qt6-base) and SQLite (sqlite3), which are cross-built here once.
# They are kept under build/windows/deps, so a second run starts with the game.
#
#   tools/build-windows.sh          the dependencies, the game, the zip and the installer
#   tools/build-windows.sh --deps   the dependencies only (Qt, SQLite, GoogleTest)
#
# With PIMLET_DEBIAN_SOURCES set to a folder of Debian's source packages (their .dsc files and
# tarballs, as the source archive that this script writes holds them), Qt's and SQLite's
# sources are unpacked from there instead of fetched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

only_deps=false
case "${1:-}" in
  "") ;;
  --deps) only_deps=true ;;
  *)
    echo "usage: $0 [--deps]" >&2
    exit 2
    ;;
esac

tools/install-deps.sh windows

out=$root/build/windows
deps=$out/deps
prefix=$deps/prefix
sources=$deps/sources
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${PIMLET_JOBS:-$(nproc)}
mkdir -p "$sources" "$prefix"

# apt-get source needs deb-src lines. Where the machine has none, the same archives as its deb
# lines are named for sources too, in a file of their own.
apt_source_lines() {
  local f=/etc/apt/sources.list.d/pimlet-deb-src.sources
  if grep -Eqs '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' \
    /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    return
  fi
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  local one_line stanzas
  one_line=$(grep -Ehs '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
    sed -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/' || true)
  stanzas=$(for s in /etc/apt/sources.list.d/*.sources; do
    [ -e "$s" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$s"
    echo
  done)
  if [ -n "$one_line" ]; then
    echo "$one_line" | $sudo tee /etc/apt/sources.list.d/pimlet-deb-src.list >/dev/null
  fi
  if [ -n "$stanzas" ]; then
    echo "$stanzas" | $sudo tee "$f" >/dev/null
  fi
  $sudo apt-get update -qq
}

# Unpacks Debian's source of a package (its patches applied) into $sources/NAME and prints the
# folder.
debian_source() {
  local name=$1 dir
  dir=$(find "$sources/$name" -mindepth 1 -maxdepth 1 -type d -print -quit 2>/dev/null || true)
  if [ -z "$dir" ]; then
    [ -n "${PIMLET_DEBIAN_SOURCES:-}" ] || apt_source_lines
    rm -rf "$sources/$name"
    mkdir -p "$sources/$name"
    # What it says (warnings of dpkg-source about the patches among it) goes to a log.
    if [ -n "${PIMLET_DEBIAN_SOURCES:-}" ]; then
      # The source archive's own copies of Debian's source packages, kept beside what they
      # unpack to as apt-get source keeps them, for the next source archive.
      cp "$PIMLET_DEBIAN_SOURCES/${name}"_*.dsc "$PIMLET_DEBIAN_SOURCES/${name}"_*.tar.* "$sources/$name/"
      (cd "$sources/$name" && logged "$sources/$name.log" dpkg-source -x "$(echo "${name}"_*.dsc)")
    else
      (cd "$sources/$name" && logged "$sources/$name.log" apt-get source "$name")
    fi
    dir=$(find "$sources/$name" -mindepth 1 -maxdepth 1 -type d -print -quit)
  fi
  echo "$dir"
}

cross_cmake=(-G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix")

# Runs a step with its output in a log of its own, which is shown when the step fails.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || {
    tail -40 "$log" >&2
    echo "$0: failed; the whole output is in ${log#"$root"/}" >&2
    exit 1
  }
}

# SQLite: Debian's source makes the one-file form of the library (its generator runs on this
# machine, with tclsh), which is compiled for Windows as a static library.
if [ ! -e "$prefix/.sqlite-built" ]; then
  sqlite_src=$(debian_source sqlite3)
  echo "Building SQLite for Windows from $(basename "$sqlite_src")"
  rm -rf "$deps/sqlite-build"
  mkdir -p "$deps/sqlite-build" "$prefix/include" "$prefix/lib"
  (
    cd "$deps/sqlite-build"
    logged "$deps/sqlite-amalgamation.log" "$sqlite_src/configure" --disable-tcl
    logged "$deps/sqlite-amalgamation.log" make sqlite3.c sqlite3.h
    logged "$deps/sqlite-build.log" x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 \
      -fstack-protector-strong -c sqlite3.c -o sqlite3.obj
    rm -f libsqlite3.a
    x86_64-w64-mingw32-ar rcs libsqlite3.a sqlite3.obj
  )
  cp "$deps/sqlite-build/sqlite3.h" "$prefix/include/"
  cp "$deps/sqlite-build/libsqlite3.a" "$prefix/lib/"
  touch "$prefix/.sqlite-built"
fi

# GoogleTest for the tests, from the source Debian's libgtest-dev ships.
if [ ! -e "$prefix/.gtest-built" ]; then
  echo "Building GoogleTest for Windows"
  rm -rf "$deps/gtest-build"
  logged "$deps/gtest-build.log" cmake -S /usr/src/googletest -B "$deps/gtest-build" "${cross_cmake[@]}" \
    -DBUILD_SHARED_LIBS=OFF
  logged "$deps/gtest-build.log" cmake --build "$deps/gtest-build" -j"$jobs"
  logged "$deps/gtest-build.log" cmake --install "$deps/gtest-build"
  touch "$prefix/.gtest-built"
fi

# Qt's base: core, gui, widgets, network (for the local socket a second start hands over
# through), the windows platform plugin and the gif and ico image plugins (the Direct2D one
# comes along: without it the windows plugin does not link in this version), built with Debian's
# own moc, rcc and uic (which are of the same version). The stamp holds the configuration: a
# changed one is built anew, a build cut short goes on where it stopped.
qt_options=(
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_tabletevent=OFF # Debian's source has no wintab.h
  -DFEATURE_network=ON
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_jpeg=OFF -DFEATURE_gif=ON -DFEATURE_ico=ON
)
qt_stamp=$prefix/.qt-built
if [ "$(cat "$qt_stamp" 2>/dev/null)" != "${qt_options[*]}" ]; then
  [ -e "$qt_stamp" ] && rm -rf "$deps/qt-build"
  qt_src=$(debian_source qt6-base)
  echo "Building Qt for Windows from $(basename "$qt_src") (once; kept in build/windows/deps)"
  logged "$deps/qt-configure.log" cmake -S "$qt_src" -B "$deps/qt-build" "${cross_cmake[@]}" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}"
  logged "$deps/qt-build.log" cmake --build "$deps/qt-build" -j"$jobs"
  logged "$deps/qt-install.log" cmake --install "$deps/qt-build"
  echo "${qt_options[*]}" >"$qt_stamp"
  # The game's build read the Qt before: it is configured anew.
  rm -f "$out/game/CMakeCache.txt"
fi

$only_deps && exit 0

# The game and its tests.
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"

# The zip: the program, the DLLs it loads that Windows does not ship, Qt's plugins, the
# pictures and a first ranking file, the licences and a README.
version=$(sed -n 's/^project(Pimlet VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=pimlet-$version-windows-x86_64
stage=$out/stage/$name
rm -rf "$out/stage"
mkdir -p "$stage"
cmake --install build/windows/game --prefix "$stage" >/dev/null
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qgif.dll \
  imageformats/qico.dll; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$prefix/plugins/$plugin" "$stage/$plugin"
done

# Every DLL the program and the plugins import, and those they import in turn, from Qt's
# folder and the mingw-w64 runtime; the rest are Windows' own.
dll_folders=("$prefix/bin" /usr/x86_64-w64-mingw32/lib
  "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")")
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }
queue=("$stage/pimlet.exe" "$stage"/*/*.dll)
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $(imports "$file"); do
    [ -e "$stage/$dll" ] && continue
    for folder in "${dll_folders[@]}"; do
      if [ -e "$folder/$dll" ]; then
        cp "$folder/$dll" "$stage/$dll"
        queue+=("$stage/$dll")
        break
      fi
    done
  done
done

# The README names the version it came with.
readme_title=$(head -n 1 "$stage/README.txt" | tr -d '\r')
[ "$readme_title" == "Pimlet $version for Windows (64-bit)" ] || {
  echo "$0: README.txt begins '$readme_title'" >&2
  exit 1
}

# Debugging symbols are not shipped: they are most of the DLLs' size.
find "$stage" \( -name '*.dll' -o -name '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# The terms of what the folder holds: Qt's (with the third-party code it bundles), the GCC
# runtime's and winpthreads', SQLite's; the game's own comes with its install.
qt_src=$(debian_source qt6-base)
sqlite_src=$(debian_source sqlite3)
mkdir -p "$stage/licences/Qt" "$stage/licences/mingw-w64"
cp "$qt_src/LICENSES/LGPL-3.0-only.txt" "$qt_src/LICENSES/GPL-3.0-only.txt" "$stage/licences/Qt/"
cp "$qt_src/debian/copyright" "$stage/licences/Qt/copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/mingw-w64/gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64/mingw-w64.txt"
cp "$sqlite_src/debian/copyright" "$stage/licences/SQLite.txt"
# Where the sources of Qt and SQLite are, and how to build it all again.
qt_source=$(basename "$(echo "$sources"/qt6-base/*.dsc)" .dsc)
sqlite_source=$(basename "$(echo "$sources"/sqlite3/*.dsc)" .dsc)
sed "s/@VERSION@/$version/g; s/@NAME@/$name/g; s/@QT_SOURCE@/$qt_source/g" packaging/windows/SOURCES.txt |
  sed "s/@SQLITE_SOURCE@/$sqlite_source/g; s/\$/\r/" >"$stage/licences/SOURCES.txt"

rm -f "$out/$name.zip"
(cd "$out/stage" && zip -qr9 "$out/$name.zip" "$name")
echo "Made build/windows/$name.zip"

# The installer of the same folder: for the player alone, without administrator rights
# (packaging/windows/pimlet.wxs), built by wixl.
python3 tools/msi_files.py "$stage" >"$out/stage/files.wxs"
rm -f "$out/$name.msi"
# wixl finds the files by paths relative to where it runs.
(cd "$out/stage" && logged wixl.log wixl -a x64 -D Version="$version" -D Stage="$name" \
  -D Icon=../game/src/pimlet.ico -o "../$name.msi" "$root/packaging/windows/pimlet.wxs" files.wxs)
echo "Made build/windows/$name.msi"

# The source of what the zip and the installer hold, published beside them: Debian's source
# packages of Qt's base and SQLite, as fetched (each .debian.tar.xz holds Debian's patches,
# which dpkg-source applies), the options Qt was configured with, and the game's own source
# with this script, as built.
archive=$name-sources
archive_stage=$out/stage/$archive
rm -rf "$archive_stage"
mkdir -p "$archive_stage/debian"
for package in qt6-base sqlite3; do
  cp "$sources/$package"/*.dsc "$sources/$package"/*.tar.* "$archive_stage/debian/"
done
{
  echo "# The options Qt's base was configured with, beside those of every cross build"
  echo "# (tools/build-windows.sh: cross_cmake and qt_options)."
  printf '%s\n' "${cross_cmake[@]}" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "${qt_options[@]}" |
    sed "s|$root/|<source>/|g"
} >"$archive_stage/qt-configure-options.txt"
# The game's files as they are in this folder: those git keeps, or in a folder unpacked from
# such an archive, all of it but the builds.
game_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z
  else
    find . -path ./build -prune -o -type f -printf '%P\0'
  fi
}
game_files | tar --null -T - --transform "s|^|pimlet-$version/|" -czf "$archive_stage/pimlet-$version.tar.gz"
cp "$stage/licences/SOURCES.txt" "$archive_stage/README.txt"
rm -f "$out/$archive.tar"
tar -cf "$out/$archive.tar" -C "$out/stage" "$archive"
echo "Made build/windows/$archive.tar"
