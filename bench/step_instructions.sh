#!/usr/bin/env bash
# Instructions per step of one world, counted by callgrind over the stepper only
# (model loading and Python are not counted): a figure that host load does not move,
# for comparing a speed change before and after.
#
#   bench/step_instructions.sh MODEL.xml STEPS [MODULE_DIR]
#   TARVEN_BENCH_SOLVER=Newton bench/step_instructions.sh MODEL.xml STEPS
#
# MODULE_DIR holds the tarvensim module (default build/python); TARVEN_BENCH_SOLVER
# names a solver type to use instead of the model's own. valgrind cannot read
# the build's split debug information, so a copy of the module without it is counted;
# the callgrind output is kept and its path printed, for callgrind_annotate.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 MODEL.xml STEPS [MODULE_DIR]" >&2
  exit 2
fi
model="$(realpath "$1")"
steps="$2"
module_dir="${3:-build/python}"
work="$(mktemp -d)"
cp "$module_dir"/tarvensim*.so "$work"/
strip --strip-debug "$work"/tarvensim*.so
PYTHONPATH="$work" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
  --toggle-collect='tarvensim::simulator::Stepper::step*' \
  /usr/bin/python3 - "$model" "$steps" >/dev/null 2>"$work/valgrind.log" <<'PY' || { tail "$work/valgrind.log"; exit 1; }
import sys
import os
import tarvensim
from tarvensim import vsd
solver = os.environ.get("TARVEN_BENCH_SOLVER")
if solver:
    world = vsd._from_mjcf_urdf_file(sys.argv[1])
    world.simulate_option.solver_type = getattr(vsd.SolverType, solver)
    model = vsd.build(world)
else:
    model = tarvensim._load_model_from_mjcf_urdf_file(sys.argv[1])
model.step_n(tarvensim.SceneData(model), int(sys.argv[2]))
PY
total="$(awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind.out")"
echo "$(basename "$model")${TARVEN_BENCH_SOLVER:+ (${TARVEN_BENCH_SOLVER})}, $steps steps: $((total / steps)) instructions per step ($work/callgrind.out)"
