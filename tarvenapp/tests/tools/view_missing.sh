#!/bin/sh
# tarven-view on a machine that lacks what its window needs: exit 1 and exactly one
# standard-error line naming it (starting with <expected>), before any output file is made.
# Runs in <scratch folder>.
# Usage: view_missing.sh <tarven-view> <scratch folder> <model> <expected> [environment changes...]
# e.g. view_missing.sh build/tarvenapp/tarven-view /tmp/view examples/humanoid.xml "tarven-view: no display:" -u DISPLAY
set -u
view="$1"
scratch="$2"
model="$3"
expected="$4"
shift 4
mkdir -p "$scratch"
cd "$scratch" || exit 1
rm -f "$scratch/out.png"
err=$(env "$@" "$view" "$model" --play --frames 120 --fixed-dt 0.0166667 \
  --screenshot "$scratch/out.png" 2>&1 >/dev/null)
code=$?
[ "$code" -eq 1 ] || { echo "exit code $code, not 1"; exit 1; }
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "standard error was not one line: $err"; exit 1; }
case "$err" in
  "$expected"*) ;;
  *) echo "standard error was: $err"; exit 1 ;;
esac
[ ! -e "$scratch/out.png" ] || { echo "a screenshot was written"; exit 1; }
