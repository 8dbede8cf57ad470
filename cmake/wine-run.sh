#!/usr/bin/env bash
# Runs a Windows program of the build under wine:  wine-run.sh DEPS WINEPREFIX PROGRAM [ARG...]
# The DLLs it loads come from DEPS/bin (Qt) and the mingw-w64 runtime, found through WINEPATH;
# the wine prefix is the build's own, made once.
set -euo pipefail
deps=$1 prefix=$2
shift 2

windows_path() { echo "Z:${1//\//\\}"; }
runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
export WINEPATH="$(windows_path "$deps/bin");$(windows_path /usr/x86_64-w64-mingw32/lib);$(windows_path "$runtime")"
export WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
# Wine keeps a Windows file name on the Linux disk in the locale's encoding: under C or POSIX a
# name such as 山田 cannot be made there at all, as it can on Windows.
export LC_ALL=C.UTF-8

# The first use makes the prefix; programs started at the same time wait for it.
if [ ! -e "$prefix/.made" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -e "$prefix/.made" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.made"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
