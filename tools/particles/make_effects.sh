#!/usr/bin/env bash
# Writes the sample effect data into data/Common/Effects/: the sparkle sheet and the grid model
# (make_effects.py) and the sparkle and burst parameter blocks (tavtool particles encode, from
# sparkles.txt and burst.txt). Needs a built tavtool: pass its path, or build/release's is used. The outputs
# are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tavtool="${1:-$root/build/release/tools/tavtool/tavtool}"
out="$root/data/Common/Effects"
python3 "$root/tools/particles/make_effects.py" "$out"
"$tavtool" particles encode "$root/tools/particles/sparkles.txt" "$out/sparkles.psi"
"$tavtool" particles encode "$root/tools/particles/burst.txt" "$out/burst.psi"
