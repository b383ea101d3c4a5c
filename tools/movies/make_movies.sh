#!/usr/bin/env bash
# Builds tools/movies/make_movies (with xvidcore's encoder) and writes the sample movies into
# data/Common/Samples/Movies/. The outputs are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -I"$root" \
  "$root/tools/movies/make_movies.cpp" "$root/tools/movies/MovieWriter.cpp" -lxvidcore -lm -o "$out/make_movies"
mkdir -p "$root/data/Common/Samples/Movies" "$root/data/Effects/MainMenu"
"$out/make_movies" "$root/data"
