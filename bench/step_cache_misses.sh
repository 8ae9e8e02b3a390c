#!/usr/bin/env bash
# Cache misses per step of one world under callgrind's cache model, counted over the
# stepper only (as bench/step_instructions.sh counts instructions): instruction and data
# L1 misses and last-level misses, instruction and data apart.
#
#   bench/step_cache_misses.sh MODEL.xml STEPS [MODULE_DIR]
#   L1_KIB=64 LL_KIB=768 LL_WAYS=12 bench/step_cache_misses.sh MODEL.xml STEPS
#
# The caches default to 32 KiB 8-way L1s and a 512 KiB 8-way last level (a core's L2 on
# the machines here), 64-byte lines; valgrind wants sets (size / ways / 64) a power of two.
# The last-level figures move between runs of the same module with where the heap and the
# stack fall; the L1 figures barely. The callgrind output is kept and its path printed,
# for callgrind_annotate (--show=D1mr,D1mw,DLmr,DLmw).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/stepper_callgrind.sh" "$@"
l1="$((${L1_KIB:-32} * 1024)),${L1_WAYS:-8},64"
ll="$((${LL_KIB:-512} * 1024)),${LL_WAYS:-8},64"
work="$(stepper_callgrind --cache-sim=yes --I1="$l1" --D1="$l1" --LL="$ll")"
# events: Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw
awk -v steps="$steps" -v name="$(basename "$model")" -v out="$work/callgrind.out" -v l1="$l1" -v ll="$ll" '
  /^(summary|totals):/ {
    printf "%s, %d steps (L1 %s, LL %s): per step %d instructions; L1 misses %d instruction, %d data; last-level misses %d instruction, %d data (%s)\n",
      name, steps, l1, ll, $2 / steps, $5 / steps, ($6 + $7) / steps, $8 / steps, ($9 + $10) / steps, out
    exit
  }' "$work/callgrind.out"
