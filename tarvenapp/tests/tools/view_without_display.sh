#!/bin/sh
# tarven-view without a display: exit 1 and exactly one standard-error line naming it,
# before any window, device or output file is made.
# Usage: view_without_display.sh <tarven-view> <scratch folder>
set -u
view="$1"
scratch="$2"
mkdir -p "$scratch"
rm -f "$scratch/out.png"
err=$(env -u DISPLAY "$view" examples/humanoid.xml --play --frames 120 --fixed-dt 0.0166667 \
  --screenshot "$scratch/out.png" 2>&1 >/dev/null)
code=$?
expected="tarven-view: no display: DISPLAY is not set"
[ "$code" -eq 1 ] || { echo "exit code $code, not 1"; exit 1; }
[ "$err" = "$expected" ] || { echo "standard error was: $err"; exit 1; }
[ ! -e "$scratch/out.png" ] || { echo "a screenshot was written"; exit 1; }
