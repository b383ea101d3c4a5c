#!/usr/bin/env bash
# Makes the three slide sounds of the tile-group collapse game (data/ThoughtMG/Slide1.wav to
# Slide3.wav: short falling swishes at three pitches) with sox. The outputs are committed.
#   tools/minigames/make_slide_sounds.sh   (from anywhere)
set -euo pipefail
cd "$(dirname "$0")/../.."
mkdir -p data/ThoughtMG
pitch=700
for n in 1 2 3; do
  sox -n -r 22050 -c 1 -b 16 "data/ThoughtMG/Slide$n.wav" synth 0.09 sine $pitch-$((pitch / 2)) fade 0.005 0.09 0.05 vol 0.4
  pitch=$((pitch + 120))
done
