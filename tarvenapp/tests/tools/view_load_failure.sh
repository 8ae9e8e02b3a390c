#!/bin/sh
# tarven-view on a model that does not load: exit 1, and standard error holds the failure
# record and, on the line after it, the loader's own error naming the file at fault.
# Runs in <scratch folder>, where simulation.log goes too.
# Usage: view_load_failure.sh <tarven-view> <scratch folder> <model> <file at fault>
set -u
view="$1"
scratch="$2"
model="$3"
missing="$4"
mkdir -p "$scratch"
cd "$scratch" || exit 1
export TARVEN_SIMULATION_LOG="$scratch/simulation.log"
err=$("$view" "$model" --play --frames 120 --fixed-dt 0.0166667 2>&1 >/dev/null)
code=$?
[ "$code" -eq 1 ] || { echo "exit code $code, not 1; standard error: $err"; exit 1; }
cause=$(printf '%s\n' "$err" | grep -A1 -F "[VSD-ERROR] Scene loading failed" | sed -n 2p)
[ -n "$cause" ] || { echo "no failure record followed by its cause on standard error: $err"; exit 1; }
case "$cause" in
  *"$missing"*) ;;
  *) echo "the cause does not name $missing: $cause"; exit 1 ;;
esac
