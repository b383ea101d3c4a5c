#!/usr/bin/env bash
# Builds tools/images/make_images (with libpng, libjpeg and OpenJPEG) and writes the sample
# pictures and the sample atlas into data/Common/Samples/. The outputs are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
g++ -std=c++17 -O2 -Wall -Wextra -I"$root" $(pkg-config --cflags libpng libopenjp2) \
  "$root/tools/images/make_images.cpp" "$root/tools/images/ImageWriters.cpp" \
  $(pkg-config --libs libpng libopenjp2) -ljpeg -o "$out/make_images"
mkdir -p "$root/data/Common/Samples/Atlas"
"$out/make_images" "$root/data"
