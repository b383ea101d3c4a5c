#!/usr/bin/env bash
# cmake/TavCompilerCache.cmake against a fake system: a small project that takes the launcher
# decision as the root CMakeLists.txt does, configured with a PATH that holds the system's tools
# but no ccache, and then a PATH that also holds a fake ccache. A folder keeps the launcher of its
# first configure (ccache installed between two builds must not make the next one compile
# everything again); a new folder takes the ccache it finds. Each case reads the compile rule
# Ninja runs, not a variable.
# Usage: compiler_cache_test.sh CMAKE
set -uo pipefail
cmake=${1:-cmake}
source_root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# The system's tools without ccache; with_ccache holds a fake one that runs the compiler it is given.
mkdir -p "$tmp/without" "$tmp/with_ccache" "$tmp/project/cmake"
# (One ln per folder: a name already linked from an earlier folder stays, as in a search of PATH.)
for dir in /usr/local/bin /usr/bin /bin; do
  [ -d "$dir" ] && ln -s "$dir"/* "$tmp/without/" 2>/dev/null
done
rm -f "$tmp/without/ccache"
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/with_ccache/ccache"
chmod +x "$tmp/with_ccache/ccache"
cp "$source_root/cmake/TavCompilerCache.cmake" "$tmp/project/cmake/"
cat >"$tmp/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(LauncherProbe LANGUAGES CXX)
include(cmake/TavCompilerCache.cmake)
add_library(probe STATIC probe.cpp)
CMAKE
echo 'int probe() { return 1; }' >"$tmp/project/probe.cpp"

# configure FOLDER PATH: configures the project in $tmp/FOLDER; prints the compile command Ninja
# would run for the one source, or the configure's output when it fails.
configure() {
  local out
  if ! out=$(env PATH="$2" "$cmake" -S "$tmp/project" -B "$tmp/$1" -G Ninja 2>&1); then
    echo "configure failed: $out"
    return
  fi
  env PATH="$2" ninja -C "$tmp/$1" -t commands probe | grep probe.cpp
}

# check NAME COMMAND WANT(ccache|none)
check() {
  local got=none
  case $2 in *with_ccache/ccache*) got=ccache ;; *ccache*) got="another ccache" ;; esac
  if [ "$got" != "$3" ]; then
    failures=$((failures + 1))
    printf 'FAILED: %s\n  launcher: %s (want %s)\n  command: %s\n' "$1" "$got" "$3" "$2"
  else
    echo "ok: $1"
  fi
}

plain=$tmp/without
cached=$tmp/with_ccache:$tmp/without
check "a folder configured without ccache compiles without it" "$(configure first "$plain")" none
check "ccache installed later: the folder keeps compiling without it" "$(configure first "$cached")" none
check "a new folder takes the ccache it finds" "$(configure second "$cached")" ccache
check "a folder configured with ccache keeps it" "$(configure second "$cached")" ccache
rm "$tmp/with_ccache/ccache"
check "the kept ccache removed: the folder compiles without it" "$(configure second "$plain")" none

[ "$failures" -eq 0 ]
