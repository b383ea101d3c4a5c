#!/usr/bin/env bash
# Builds tools/images/make_images (with libpng, libjpeg and OpenJPEG) and writes the sample
# pictures and the sample atlas into data/Common/Samples/, the sprite pictures into
# data/Common/Sprites/ and the fallback image data/Common/TexNotFound.PNG. The outputs are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -I"$root" $(pkg-config --cflags libpng libopenjp2) \
  "$root/tools/images/make_images.cpp" "$root/tools/images/ImageWriters.cpp" \
  $(pkg-config --libs libpng libopenjp2) -ljpeg -o "$out/make_images"
mkdir -p "$root/data/Common/Samples/Atlas" "$root/data/Common/Sprites/Lantern" "$root/data/Common/Sprites/Atlas"
"$out/make_images" "$root/data"
