#!/usr/bin/env bash
# Instructions of one Python `model.step(data)` call on one world, the interpreter's loop and
# the binding's path included: callgrind's totals of a run of CALLS calls and of one of
# 2 × CALLS, differenced, so that loading and start-up cancel out.
#
#   bench/step_call_instructions.sh MODEL.xml CALLS [MODULE_DIR]
#
# MODULE_DIR holds the tarvensim module (default build/python). Under callgrind a step runs
# long enough for a call to let the interpreter lock go, which a real one of a small model
# does not: compare figures of this script with each other, not with the stepper's.
set -euo pipefail
count_name=CALLS
source "$(dirname "${BASH_SOURCE[0]}")/callgrind_module.sh" "$@"
calls="$count"
use_stripped_module_copy

total_of() {
  callgrind_python_total "$1" "$model" "$1" <<'PY'
import sys
import tarvensim
model = tarvensim._load_model_from_mjcf_urdf_file(sys.argv[1])
data = tarvensim.SceneData(model)
for _ in range(int(sys.argv[2])):
    model.step(data)
PY
}

once="$(total_of "$calls")"
twice="$(total_of $((2 * calls)))"
echo "$(basename "$model"): $(((twice - once) / calls)) instructions per step(data) call"
