"""Exit codes of programs whose main thread ends while two daemon threads loop over calls
that let go of the interpreter lock (step_n on 64 humanoids, a batch forward_kinematic, a
batch inverse-kinematics solve of 64 arms, plans): RUNS runs of each kind of call, each a
process of its own; every one should exit 0:

    PYTHONPATH=build/python /usr/bin/python3 bench/daemon_thread_exit.py [RUNS]
"""

import collections
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PROGRAM = """
import threading, time
import tarvensim
from tarvensim import planner as p
from tarvensim.ik import DlsSolver, IkChain

humanoid = tarvensim._load_model_from_mjcf_urdf_file({root!r} + "/examples/humanoid.xml")
arm = tarvensim._load_model_from_mjcf_urdf_file({root!r} + "/testdata/mjcf/arm7_scene.xml")
chain = IkChain(arm, "hand")
target = chain.get_end_effector_pose(tarvensim.SceneData(arm))
planner = p.MotionPlanner(chain)
request = p.MotionPlanRequest(p.JointGoal([0.6, 1.0, 0, 0, 0, 0, 0]))
started = threading.Barrier(3)

def loop():
    own = {own}
    started.wait()
    while True:
        {call}

for _ in range(2):
    threading.Thread(target=loop, daemon=True).start()
started.wait()
time.sleep(0.05)
"""

CALLS = {
    "step_n on 64 worlds": ("tarvensim.SceneData(humanoid, [64])", "humanoid.step_n(own, 5)"),
    "batch forward_kinematic": ("tarvensim.SceneData(humanoid, [64])", "tarvensim.forward_kinematic(humanoid, own)"),
    "batch inverse kinematics": ("tarvensim.SceneData(arm, [64])", "DlsSolver().solve(chain, own, target)"),
    "plan": ("tarvensim.SceneData(arm)", "planner.plan(own, request)"),
}


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    for kind, (own, call) in CALLS.items():
        code = PROGRAM.format(root=ROOT, own=own, call=call)
        codes = collections.Counter(
            subprocess.run([sys.executable, "-c", code], capture_output=True, timeout=120).returncode
            for _ in range(runs))
        print(f"{kind}: {runs} runs, exit codes {dict(sorted(codes.items()))}", flush=True)


if __name__ == "__main__":
    main()
