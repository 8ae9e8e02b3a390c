# One world's steps run under callgrind, collected over the stepper only (model loading
# and Python are not counted), for the bench scripts that source this file with their
# arguments MODEL.xml STEPS [MODULE_DIR]:
#
#   source bench/stepper_callgrind.sh "$@"
#   work="$(stepper_callgrind [VALGRIND_OPTION...])"
#
# MODULE_DIR holds the tarvensim module (default build/python); TARVEN_BENCH_SOLVER names
# a solver type to use instead of the model's own; TARVEN_BENCH_NUDGE=DOF:CHANGE adds CHANGE
# to that DOF's starting velocity, for a chaotic model's figures over several nearby starts.
# `stepper_callgrind` prints the folder that holds callgrind.out. The pool has one worker, so
# that the step's every part runs on the calling thread, which alone is collected: on a pool
# of several, a world's islands may be solved on workers, and their solve would go uncounted
# (as it did for a module from before a pool of one worker kept them on the caller).
count_name=STEPS
source "$(dirname "${BASH_SOURCE[0]}")/callgrind_module.sh" "$@"
steps="$count"

stepper_callgrind() {
  local work
  work="$(mktemp -d)"
  copy_stripped_module "$work"
  PYTHONPATH="$work" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    --toggle-collect='tarvensim::simulator::Stepper::step*' "$@" \
    /usr/bin/python3 - "$model" "$steps" >/dev/null 2>"$work/valgrind.log" <<'PY' || { tail "$work/valgrind.log" >&2; return 1; }
import sys
import os
import numpy as np
import tarvensim
from tarvensim import vsd
tarvensim.init_thread_pool(1)
solver = os.environ.get("TARVEN_BENCH_SOLVER")
if solver:
    world = vsd._from_mjcf_urdf_file(sys.argv[1])
    world.simulate_option.solver_type = getattr(vsd.SolverType, solver)
    model = vsd.build(world)
else:
    model = tarvensim._load_model_from_mjcf_urdf_file(sys.argv[1])
data = tarvensim.SceneData(model)
nudge = os.environ.get("TARVEN_BENCH_NUDGE")
if nudge:
    dof, change = nudge.split(":")
    velocities = np.array(data.dof_vel, dtype=np.float32).reshape(-1)
    velocities[int(dof)] += np.float32(change)
    data.set_dof_vel(velocities)
model.step_n(data, int(sys.argv[2]))
PY
  echo "$work"
}
