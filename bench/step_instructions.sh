#!/usr/bin/env bash
# Instructions per step of one world, counted by callgrind over the stepper only
# (model loading and Python are not counted): a figure that host load does not move,
# for comparing a speed change before and after.
#
#   bench/step_instructions.sh MODEL.xml STEPS [MODULE_DIR]
#   TARVEN_BENCH_SOLVER=Newton bench/step_instructions.sh MODEL.xml STEPS
#   TARVEN_BENCH_NUDGE=0:1e-7 bench/step_instructions.sh MODEL.xml STEPS
#
# MODULE_DIR holds the tarvensim module (default build/python); TARVEN_BENCH_SOLVER
# names a solver type to use instead of the model's own; TARVEN_BENCH_NUDGE=DOF:CHANGE adds
# CHANGE to one starting velocity (a chaotic model is measured over a few such starts). The
# callgrind output is kept and its path printed, for callgrind_annotate.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/stepper_callgrind.sh" "$@"
work="$(stepper_callgrind)"
total="$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.out")"
echo "$(basename "$model")${TARVEN_BENCH_SOLVER:+ (${TARVEN_BENCH_SOLVER})}${TARVEN_BENCH_NUDGE:+ (nudged ${TARVEN_BENCH_NUDGE})}, $steps steps: $((total / steps)) instructions per step ($work/callgrind.out)"
