#!/usr/bin/env bash
# Instructions of one ordinary Python call into the module on one world of MODEL.xml, for
# each kind: a method taking an array (`data.set_dof_pos(pos, model)`), a method taking a
# str (`model.get_link_index("x")`) and a property read (`model.num_links`); callgrind's
# totals of a run of CALLS calls and of one of 2 × CALLS, differenced, so that loading and
# start-up cancel out.
#
#   bench/binding_call_instructions.sh MODEL.xml CALLS [MODULE_DIR]
#
# MODULE_DIR holds the tarvensim module (default build/python).
set -euo pipefail
count_name=CALLS
source "$(dirname "${BASH_SOURCE[0]}")/callgrind_module.sh" "$@"
calls="$count"
use_stripped_module_copy

total_of() {
  callgrind_python_total "$1.$2" "$model" "$1" "$2" <<'PY'
import sys
import numpy as np
import tarvensim
model = tarvensim._load_model_from_mjcf_urdf_file(sys.argv[1])
data = tarvensim.SceneData(model)
pos = np.array(data.dof_pos, np.float32)
kind, calls = sys.argv[2], range(int(sys.argv[3]))
# A loop of its own for each kind, so that nothing but the call is counted beside the loop.
if kind == "set_dof_pos":
    for _ in calls:
        data.set_dof_pos(pos, model)
elif kind == "get_link_index":
    for _ in calls:
        model.get_link_index("x")
else:
    for _ in calls:
        model.num_links
PY
}

for kind in set_dof_pos get_link_index num_links; do
  once="$(total_of "$kind" "$calls")"
  twice="$(total_of "$kind" $((2 * calls)))"
  echo "$(basename "$model") $kind: $(((twice - once) / calls)) instructions per call"
done
