#!/usr/bin/env bash
# Writes the hidden-object scene's flight effects into data/UI_IngameCommon/Effects/ (the package
# every scene loads): hintTrace.psi, hintFound.psi, hintSmoke.psi and hintSpark.psi, encoded by
# tavtool from tools/particles/hints/*.txt. They draw cells of Common/Effects/sparkles.png. Needs
# a built tavtool: pass its path, or build/release's is used. The outputs are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
tavtool="${1:-$root/build/release/tools/tavtool/tavtool}"
out="$root/data/UI_IngameCommon/Effects"
mkdir -p "$out"
for name in Trace Found Smoke Spark; do
  lower=$(echo "$name" | tr '[:upper:]' '[:lower:]')
  "$tavtool" particles encode "$root/tools/particles/hints/hint$lower.txt" "$out/hint$name.psi"
done
