#!/usr/bin/env bash
# Makes the sample sounds of data/Sound/ and the test sounds of tests/audio/fixtures/ with sox
# and oggenc (fixed Ogg serial numbers, so the outputs are the same on every run), and the
# broken variants the decoders must refuse with tools/sounds/break_sounds.py.
#   tools/sounds/make_sounds.sh        (from anywhere; the outputs are committed)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ogg() {  # ogg IN.wav OUT.ogg: Vorbis at quality 2, serial 1
  oggenc -Q -q 2 --serial 1 -o "$2" "$1"
}

# ---- sample sounds of the game data ----
mkdir -p data/Sound
sox -n -r 22050 -c 1 -b 16 data/Sound/Click_Negative1.wav synth 0.12 sine 880-440 fade 0.005 0.12 0.04 vol 0.6
sox -n -r 22050 -c 1 -b 16 data/Sound/Click_Negative2.wav synth 0.12 sine 830-415 fade 0.005 0.12 0.04 vol 0.6
sox -n -r 22050 -c 1 -b 16 data/Sound/Click_Negative3.wav synth 0.14 sine 784-392 fade 0.005 0.14 0.05 vol 0.6
# The five click sounds a screen plays for a press nothing handled: short ticks at five pitches.
pitch=1200
for n in 1 2 3 4 5; do
  sox -n -r 22050 -c 1 -b 16 "data/Sound/Click$n.wav" synth 0.04 sine $pitch fade 0.002 0.04 0.03 vol 0.6
  pitch=$((pitch + 150))
done
# The main menu's page turns (five rustles of filtered noise) and its ink-blotch fade-in.
for n in 1 2 3 4 5; do
  sox -n -r 22050 -c 1 -b 16 "data/Sound/Turn_Page$n.wav" synth 0.$((30 + n * 4)) brownnoise fade q 0.05 0.$((30 + n * 4)) 0.2 \
    highpass $((600 + n * 150)) vol 0.7
done
sox -n -r 22050 -c 1 -b 16 data/Sound/Fade_In.wav synth 0.6 sine 330-660 sine 495-990 remix 1,2 fade q 0.2 0.6 0.3 vol 0.4
sox -n -r 22050 -c 2 -b 16 "$work/theme.wav" synth 2.0 sine 220 sine 330 remix 1 2 tremolo 2 40 fade 0.2 2.0 0.2 vol 0.5
ogg "$work/theme.wav" data/Sound/Theme.ogg

# ---- test sounds: tones at every rate and channel count the tests decode against libvorbisfile ----
fixtures=tests/audio/fixtures
mkdir -p "$fixtures"
for rate in 11025 22050 44100; do
  sox -n -r $rate -c 1 -b 16 "$work/m$rate.wav" synth 0.4 sine 300-1200 vol 0.7
  ogg "$work/m$rate.wav" "$fixtures/tone_mono_$rate.ogg"
  sox -n -r $rate -c 2 -b 16 "$work/s$rate.wav" synth 0.4 sine 300-1200 sine 500 vol 0.7
  ogg "$work/s$rate.wav" "$fixtures/tone_stereo_$rate.ogg"
done
# A longer stereo sound of several pages (the damaged variant spoils one of them).
sox -n -r 22050 -c 2 -b 16 "$work/long.wav" synth 6.0 sine 200-900 sine 650 vol 0.6
ogg "$work/long.wav" "$fixtures/long_stereo_22050.ogg"
# A full-scale square wave: the decoded signal overshoots +-1.0 and must clamp.
sox -n -r 22050 -c 1 -b 16 "$work/square.wav" synth 0.3 square 150 norm 0 2>/dev/null
ogg "$work/square.wav" "$fixtures/full_scale.ogg"
# A 16-bit mono WAVE at 11025 Hz (2000 frames of a ramp pattern come from the tests themselves).
sox -n -r 11025 -c 1 -b 16 "$fixtures/mono_11025.wav" synth 0.2 sine 440 vol 0.5
# Formats the WAVE reader refuses: 8-bit, float, 3 channels.
sox -n -r 22050 -c 1 -b 8 "$fixtures/broken_8bit.wav" synth 0.05 sine 440
sox -n -r 22050 -c 1 -e floating-point -b 32 "$fixtures/broken_float.wav" synth 0.05 sine 440
sox -n -r 22050 -c 3 -b 16 "$fixtures/broken_3ch.wav" synth 0.05 sine 440
# An Ogg stream of 3 channels.
sox -n -r 22050 -c 3 -b 16 "$work/three.wav" synth 0.1 sine 440
ogg "$work/three.wav" "$fixtures/broken_3ch.ogg"

python3 tools/sounds/break_sounds.py "$fixtures"
echo "made data/Sound and $fixtures"
