#!/usr/bin/env bash
# Makes the memory and jigsaw games' sample pictures (make_minigames.py), then cuts the jigsaw's
# picture into 3 by 3 pieces with the jigsaw cutter (tools/jigsaw, built here with libpng):
# data/PuzzleMG_levels/lighthouse/mask.png and pieces.json. The outputs are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$root/tools/minigames/make_minigames.py" "$root/data"
g++ -std=c++17 -O2 -Wall -Wextra -I"$root" $(pkg-config --cflags libpng) \
  "$root/tools/jigsaw/main.cpp" "$root/tools/jigsaw/JigsawCut.cpp" $(pkg-config --libs libpng) -o "$out/jigsaw_cut"
level="$root/data/PuzzleMG_levels/lighthouse"
"$out/jigsaw_cut" "$level/picture.png" 3 3 "$level/mask.png" "$level/pieces.json" 1
